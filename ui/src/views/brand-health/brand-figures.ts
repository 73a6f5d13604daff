// Pure helpers of the brand report: which drives it offers and how a brand's
// figures are shown.
import { formatCount } from "@/lib/format";
import type { ScanProfile } from "@/types/records";

/** Only drives whose latest scan holds karaoke files are offered. */
export function holdsKaraoke(profile: ScanProfile): boolean {
  return profile.karaoke_count > 0;
}

/** The drive choice's option: "{drive} — {count} karaoke files". */
export function karaokeOptionLabel(profile: ScanProfile, locale?: string): string {
  return `${profile.drive_name} — ${formatCount(profile.karaoke_count, locale)} karaoke files`;
}

/** How far the share bar is filled, in percent: the share, at most 100 (and never below 0). */
export function shareBarWidth(percentage: number): number {
  if (!(percentage > 0)) return 0;
  return Math.min(percentage, 100);
}

/** The share as text: one decimal and "%". */
export function formatShare(percentage: number): string {
  return `${percentage.toFixed(1)}%`;
}

const QUALITY_BADGES: Record<string, string> = {
  Excellent: "bg-kelv-success/15 text-kelv-success border-kelv-success/30",
  Good: "bg-kelv-blue/15 text-kelv-blue border-kelv-blue/30",
  Fair: "bg-kelv-yellow/15 text-kelv-yellow border-kelv-yellow/30",
  Weak: "bg-kelv-danger/15 text-kelv-danger border-kelv-danger/30",
};

/** The colours of a quality badge; a rating it does not know looks like "Fair". */
export function qualityBadgeClass(rating: string): string {
  return QUALITY_BADGES[rating] ?? (QUALITY_BADGES.Fair as string);
}

/** The top brand tile's text: the brand, or "—" when there is none. */
export function topBrandText(topBrand: string | null): string {
  return topBrand ?? "\u2014";
}
