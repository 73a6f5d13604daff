import type { ScanProfile } from "@/types/records";

/** What the Drive Health view hands each of its tabs. */
export interface DiagnosticsTabProps {
  /** The `list_profiles` answer; empty until it arrives or when it failed. */
  profiles: ScanProfile[];
}
