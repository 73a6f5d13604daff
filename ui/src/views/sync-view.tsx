import { NotAvailable } from "@/components/ui/not-available";
import type { ViewProps } from "@/views/view-props";

export default function SyncView(_props: ViewProps) {
  return <NotAvailable title="Sync Drives" />;
}
