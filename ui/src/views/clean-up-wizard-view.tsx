import { NotAvailable } from "@/components/ui/not-available";
import type { ViewProps } from "@/views/view-props";

export default function CleanUpWizardView(_props: ViewProps) {
  return <NotAvailable title="Clean Up Wizard" />;
}
