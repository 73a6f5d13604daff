// The Fleet view's own figures: dates shown from time texts, and the tiles.
import type { FleetDrive, FleetOverview } from "@/types/records";

/**
 * The date part of a time text: the text before the first "T", or, without
 * a "T", before the first blank; a plain date stays as it is.
 */
export function datePart(text: string): string {
  const t = text.indexOf("T");
  if (t >= 0) return text.slice(0, t);
  const blank = text.indexOf(" ");
  return blank >= 0 ? text.slice(0, blank) : text;
}

/** Whether a drive of the overview is out with a contractor. */
export function isCheckedOut(drive: FleetDrive): boolean {
  return drive.assigned_to !== null;
}

export interface FleetTiles {
  totalDrives: number;
  contractors: number;
  checkedOut: number;
  /**
   * The listed drives without a holder. Not total minus the open
   * assignments: two assignments may be open for one drive, and the
   * difference would be too small.
   */
  available: number;
}

export function fleetTiles(overview: FleetOverview): FleetTiles {
  return {
    totalDrives: overview.total_drives,
    contractors: overview.contractors.length,
    checkedOut: overview.active_assignments,
    available: overview.drives.filter((drive) => !isCheckedOut(drive)).length,
  };
}
