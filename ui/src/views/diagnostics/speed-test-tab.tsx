import type { DiagnosticsTabProps } from "@/views/diagnostics/tab-props";

export default function SpeedTestTab(_props: DiagnosticsTabProps) {
  return null;
}
