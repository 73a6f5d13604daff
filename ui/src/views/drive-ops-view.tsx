import { NotAvailable } from "@/components/ui/not-available";
import type { ViewProps } from "@/views/view-props";

export default function DriveOpsView(_props: ViewProps) {
  return <NotAvailable title="Backup & Clone" />;
}
