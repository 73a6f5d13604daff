// The dashboard's own figures: library value, totals, ages, drive scores and
// their order, the gig rows it reads, and the fleet report download.
import { ageInDays, formatLocalDate, utcDate } from "@/lib/dates";
import { formatCount, formatSize } from "@/lib/format";
import type { ScanProfile } from "@/types/records";

/** The fields of a profile summary that the dashboard reads. */
export type DashboardProfile = Pick<
  ScanProfile,
  | "scan_id"
  | "drive_name"
  | "drive_path"
  | "total_files"
  | "total_size_bytes"
  | "karaoke_count"
  | "music_video_count"
  | "audio_count"
  | "visual_count"
  | "other_count"
  | "corrupt_count"
  | "scanned_at"
>;

// Replacement prices per file in cents, kept whole so that the sum is exact
// and its rounding to dollars never depends on a binary fraction.
const KARAOKE_CENTS = 30;
const MUSIC_VIDEO_CENTS = 150;
const AUDIO_CENTS = 99;
const VISUAL_OR_OTHER_CENTS = 50;

/** The library's replacement value in cents, summed over every profile. */
export function libraryValueCents(profiles: readonly DashboardProfile[]): number {
  let cents = 0;
  for (const profile of profiles) {
    cents +=
      KARAOKE_CENTS * profile.karaoke_count +
      MUSIC_VIDEO_CENTS * profile.music_video_count +
      AUDIO_CENTS * profile.audio_count +
      VISUAL_OR_OTHER_CENTS * (profile.visual_count + profile.other_count);
  }
  return cents;
}

/** Whole dollars of a value in cents, half a dollar rounding up, with digit grouping. */
export function formatDollars(cents: number, locale?: string): string {
  return formatCount(Math.floor((cents + 50) / 100), locale);
}

export interface Totals {
  files: number;
  bytes: number;
}

export function totals(profiles: readonly DashboardProfile[]): Totals {
  let files = 0;
  let bytes = 0;
  for (const profile of profiles) {
    files += profile.total_files;
    bytes += profile.total_size_bytes;
  }
  return { files, bytes };
}

/** The profiles, the most recent `scanned_at` text first; equal texts keep their order. */
export function newestFirst<T extends Pick<ScanProfile, "scanned_at">>(profiles: readonly T[]): T[] {
  return newestFirstOrder(profiles).map((index) => profiles[index] as T);
}

/** The places of `profiles` in newest-first order (equal times keep their order). */
export function newestFirstOrder(profiles: readonly Pick<ScanProfile, "scanned_at">[]): number[] {
  return profiles
    .map((_, index) => index)
    .sort((a, b) => compareText(profiles[b]?.scanned_at ?? "", profiles[a]?.scanned_at ?? ""));
}

function compareText(a: string, b: string): number {
  if (a < b) return -1;
  return a > b ? 1 : 0;
}

/** The profile with the greatest `scanned_at` text (the first of equals), or null. */
export function newestProfile<T extends Pick<ScanProfile, "scanned_at">>(profiles: readonly T[]): T | null {
  return newestFirst(profiles)[0] ?? null;
}

/** Days above which a scan is stale. */
export const STALE_DAYS = 30;

/** Whole days since the profile's scan; null when its time cannot be read. */
export function profileAge(profile: Pick<ScanProfile, "scanned_at">, now: number): number | null {
  return ageInDays(profile.scanned_at, now);
}

export function isStale(age: number | null): boolean {
  return age !== null && age > STALE_DAYS;
}

function staleness(age: number | null): number {
  if (age === null) return 0;
  if (age > 30) return 15;
  if (age > 14) return 8;
  if (age > 7) return 3;
  return 0;
}

/**
 * The leaderboard's score, 0 to 100: 80, plus a point per 5,000 files (at
 * most 20), less two per corrupt file (at most 20), less the staleness of
 * the scan's age.
 */
export function driveScore(profile: DashboardProfile, now: number): number {
  const size = Math.min(20, Math.floor(profile.total_files / 5000));
  const corrupt = Math.min(20, 2 * profile.corrupt_count);
  const score = 80 + size - corrupt - staleness(profileAge(profile, now));
  return Math.max(0, Math.min(100, score));
}

export interface RankedDrive<T> {
  profile: T;
  score: number;
}

/** The profiles by descending score; equal scores keep the list's order. */
export function leaderboard<T extends DashboardProfile>(profiles: readonly T[], now: number): RankedDrive<T>[] {
  return profiles
    .map((profile) => ({ profile, score: driveScore(profile, now) }))
    .sort((a, b) => b.score - a.score);
}

/** The place shown on a leaderboard row (0-based index). */
export function placeLabel(index: number): string {
  const medals = ["🥇", "🥈", "🥉"];
  return medals[index] ?? `#${index + 1}`;
}

export type Tone = "success" | "yellow" | "blue" | "danger" | "muted";

/** The colour of a score: success from 80, yellow from 60, else danger. */
export function scoreTone(score: number): Tone {
  if (score >= 80) return "success";
  if (score >= 60) return "yellow";
  return "danger";
}

/** The Last Scan card's value for the newest profile's age (null: no profiles). */
export function lastScanText(age: number | null, hasProfiles: boolean): string {
  if (!hasProfiles) return "Never";
  if (age === null) return "Unknown";
  return age === 0 ? "Today" : `${age}d ago`;
}

export interface AgeChip {
  text: string;
  tone: Tone;
}

/** A scan timeline chip's age text and colour. */
export function timelineChip(profile: Pick<ScanProfile, "scanned_at">, now: number): AgeChip {
  const age = profileAge(profile, now);
  if (age === null) return { text: profile.scanned_at, tone: "muted" };
  let text = age === 0 ? "Today" : age === 1 ? "Yesterday" : `${age} days ago`;
  if (isStale(age)) text += " (stale!)";
  if (age === 0) return { text, tone: "success" };
  if (age <= 7) return { text, tone: "blue" };
  if (age <= STALE_DAYS) return { text, tone: "yellow" };
  return { text, tone: "danger" };
}

/** A drive activity row's age badge. */
export function activityBadge(profile: Pick<ScanProfile, "scanned_at">, now: number): AgeChip {
  const age = profileAge(profile, now);
  if (age === null) return { text: profile.scanned_at, tone: "muted" };
  if (age === 0) return { text: "Today", tone: "success" };
  return { text: `${age}d ago`, tone: age <= 7 ? "blue" : "yellow" };
}

/** "{F} files across {n} drives" ("drive" for one). */
export function valueCardLine(files: number, drives: number, locale?: string): string {
  return `${formatCount(files, locale)} files across ${drives} ${drives === 1 ? "drive" : "drives"}`;
}

/** "{n} Quarantined File" ("Files" unless n is 1). */
export function quarantineTitle(count: number): string {
  return `${count} Quarantined ${count === 1 ? "File" : "Files"}`;
}

/**
 * The paths that "Re-scan All" scans, in list order: only absolute ones. An
 * imported profile's path ("imported") names no folder of this machine, and
 * scanning it would walk a folder relative to the process's working folder.
 */
export function rescanPaths(profiles: readonly Pick<ScanProfile, "drive_path">[]): string[] {
  return profiles.map((profile) => profile.drive_path).filter((path) => path.startsWith("/"));
}

/** One gig-calendar entry as the dashboard shows it. */
export interface UpcomingGig {
  id: string;
  event_name: string;
  venue: string;
  date: string;
  time_start: string;
  time_end: string;
  drive_name: string;
}

const GIG_FIELDS = ["id", "event_name", "venue", "date", "time_start", "time_end", "drive_name"] as const;

/** The entries of an answer that carry every gig field as text; anything else is left out. */
export function readGigs(answer: unknown): UpcomingGig[] {
  if (!Array.isArray(answer)) return [];
  const gigs: UpcomingGig[] = [];
  for (const entry of answer as unknown[]) {
    if (entry === null || typeof entry !== "object") continue;
    const record = entry as Record<string, unknown>;
    if (!GIG_FIELDS.every((field) => typeof record[field] === "string")) continue;
    const gig = {} as Record<(typeof GIG_FIELDS)[number], string>;
    for (const field of GIG_FIELDS) gig[field] = record[field] as string;
    gigs.push(gig);
  }
  return gigs;
}

/** "{venue} — {start}-{end}". */
export function gigTimeLine(gig: UpcomingGig): string {
  return `${gig.venue} — ${gig.time_start}-${gig.time_end}`;
}

/** The first gig dated `today` (a UTC "YYYY-MM-DD"), or null. */
export function tonightsGig(gigs: readonly UpcomingGig[], today: string): UpcomingGig | null {
  return gigs.find((gig) => gig.date === today) ?? null;
}

const RULE = "─".repeat(50);

export interface FleetReportContext {
  /** The local date and time of the report. */
  generatedAt: string;
  /** The application version; null while unknown ("?"). */
  version: string | null;
  /** The locale of counts and dates; the page's when undefined. */
  locale?: string;
  /** The time zone of the scan dates; the page's when undefined. */
  timeZone?: string;
}

function driveBlock(profile: DashboardProfile, context: FleetReportContext): string[] {
  const count = (n: number) => formatCount(n, context.locale);
  return [
    `DRIVE: ${profile.drive_name}`,
    `Path: ${profile.drive_path}`,
    `Files: ${count(profile.total_files)} | Size: ${formatSize(profile.total_size_bytes)}`,
    `Karaoke: ${count(profile.karaoke_count)} | Videos: ${count(profile.music_video_count)} | Audio: ${count(profile.audio_count)}`,
    `Corrupt: ${profile.corrupt_count} | Scanned: ${formatLocalDate(profile.scanned_at, context.locale, context.timeZone)}`,
    "",
  ];
}

/**
 * The fleet report: a header with the totals, one block per profile in list
 * order (each ending with an empty line, the next after a rule and an empty
 * line), a rule and the footer; lines joined by line feeds, ending with one.
 */
export function fleetReportText(profiles: readonly DashboardProfile[], context: FleetReportContext): string {
  const sum = totals(profiles);
  const lines = [
    "Velmaris — Fleet Report",
    "=".repeat(50),
    `Generated: ${context.generatedAt}`,
    `Drives: ${profiles.length}`,
    `Total Files: ${formatCount(sum.files, context.locale)}`,
    `Total Size: ${formatSize(sum.bytes)}`,
    `Estimated Value: $${formatDollars(libraryValueCents(profiles), context.locale)}`,
    "",
    RULE,
    "",
  ];
  profiles.forEach((profile, index) => {
    if (index > 0) lines.push(RULE, "");
    lines.push(...driveBlock(profile, context));
  });
  lines.push(RULE, `Generated by Velmaris v${context.version ?? "?"} — Ostrane Labs`, "");
  return lines.join("\n");
}

/** "velmaris-fleet-report-{YYYY-MM-DD}.txt" with the UTC date of `now`. */
export function fleetReportFileName(now: Date): string {
  return `velmaris-fleet-report-${utcDate(now)}.txt`;
}
