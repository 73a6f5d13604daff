// Texts and figures of the Drive Health view's tabs, kept pure for table
// tests. Figures over a whole answer are made in one pass, once per answer,
// never inside a render loop: an answer can hold hundreds of thousands of
// entries.
import { formatCount, formatSize } from "@/lib/format";
import { parseTimestamp } from "@/lib/dates";
import type { ScanListEntry } from "@/types/records";
import type { FormatUpgradeGroup, FormatVariant, ModifiedFile, NameDuplicateGroup } from "@/types/diagnostics";

export type Tone = "yellow" | "blue" | "danger" | "success" | "muted";

/** The part of a long list that is drawn: the first `limit` entries, and how many are left out. */
export function shownRows(total: number, limit: number): { shown: number; more: number } {
  const shown = Math.min(total, limit);
  return { shown, more: total - shown };
}

// Drive Health

/** A drive's used share as the card shows it: a whole number (0 when the drive gave none). */
export function usedPercent(usedPercentage: number | null): number {
  return usedPercentage === null || !Number.isFinite(usedPercentage) ? 0 : Math.round(usedPercentage);
}

/** The usage bar's colour for a whole percentage: danger above 90, yellow above 75, else blue. */
export function usageBarTone(percent: number): "danger" | "yellow" | "blue" {
  if (percent > 90) return "danger";
  if (percent > 75) return "yellow";
  return "blue";
}

/** The status badge: the three known states, any other value read as "Healthy". */
export function healthBadge(status: string): { label: "Healthy" | "Warning" | "Critical"; tone: Tone } {
  if (status === "Warning") return { label: "Warning", tone: "yellow" };
  if (status === "Critical") return { label: "Critical", tone: "danger" };
  return { label: "Healthy", tone: "success" };
}

// Changelog

/** A count with its sign: "+" for 0 and more, the count's own minus sign otherwise. */
export function signedCount(count: number, locale?: string): string {
  return count >= 0 ? `+${formatCount(count, locale)}` : formatCount(count, locale);
}

/** A size change with its sign: "+1.0 KB", "-2.0 KB" ("+0 B" for none). */
export function signedSize(diff: number): string {
  return `${diff >= 0 ? "+" : "-"}${formatSize(Math.abs(diff))}`;
}

/** A modified file's detail: "1.5 KB -> 3.5 KB (+2.0 KB)". */
export function modifiedDetail(file: ModifiedFile): string {
  return `${formatSize(file.old_size)} -> ${formatSize(file.new_size)} (${signedSize(file.size_diff)})`;
}

/**
 * The scans a changelog can be taken against: the drive's other scans,
 * newest first (a time that cannot be read goes last; equal times keep the
 * listed order).
 */
export function previousScans(scans: readonly ScanListEntry[], currentScanId: string): ScanListEntry[] {
  const keyed = scans
    .filter((scan) => scan.id !== currentScanId)
    .map((scan) => ({ scan, time: parseTimestamp(scan.scanned_at) ?? Number.NEGATIVE_INFINITY }));
  keyed.sort((a, b) => (a.time === b.time ? 0 : a.time > b.time ? -1 : 1));
  return keyed.map(({ scan }) => scan);
}

// Format Upgrades

/** The best variant's place: the first with the highest rank; -1 for none. */
export function bestVariantIndex(variants: readonly FormatVariant[]): number {
  let best = -1;
  variants.forEach((variant, index) => {
    const current = variants[best];
    if (current === undefined || variant.quality_rank > current.quality_rank) best = index;
  });
  return best;
}

/** The song's line: the artist, or the base name when the artist is empty. */
export function songName(group: FormatUpgradeGroup): string {
  return group.artist === "" ? group.base_name : group.artist;
}

/** "Total Variants": the sum of the groups' variant counts. */
export function variantTotal(groups: readonly FormatUpgradeGroup[]): number {
  let total = 0;
  for (const group of groups) total += group.variants.length;
  return total;
}

// Duplicates

export interface DuplicateFigures {
  /** The groups, largest waste first (equal waste keeps the answer's order). */
  sorted: NameDuplicateGroup[];
  /** The sum of the groups' location counts. */
  copies: number;
  /** The sum of their wasted bytes. */
  wasted: number;
}

export function duplicateFigures(groups: readonly NameDuplicateGroup[]): DuplicateFigures {
  let copies = 0;
  let wasted = 0;
  for (const group of groups) {
    copies += group.locations.length;
    wasted += group.total_wasted_bytes;
  }
  const sorted = [...groups].sort((a, b) => b.total_wasted_bytes - a.total_wasted_bytes);
  return { sorted, copies, wasted };
}

// Content Dupes

/** A digest as the group's heading: "MD5: " and its first 12 characters, then "...". */
export function hashLabel(hash: string): string {
  return `MD5: ${hash.slice(0, 12)}...`;
}
