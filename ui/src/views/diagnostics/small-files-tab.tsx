import type { DiagnosticsTabProps } from "@/views/diagnostics/tab-props";

export default function SmallFilesTab(_props: DiagnosticsTabProps) {
  return null;
}
