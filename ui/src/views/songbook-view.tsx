import { NotAvailable } from "@/components/ui/not-available";
import type { ViewProps } from "@/views/view-props";

export default function SongbookView(_props: ViewProps) {
  return <NotAvailable title="Songbook" />;
}
