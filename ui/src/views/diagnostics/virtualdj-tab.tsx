import type { DiagnosticsTabProps } from "@/views/diagnostics/tab-props";

export default function VirtualDjTab(_props: DiagnosticsTabProps) {
  return null;
}
