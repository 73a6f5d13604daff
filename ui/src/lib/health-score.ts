// The cleanup wizard's drive health score: a figure of the page alone, made
// from the survey and the number of cleanup actions taken since.
import type { WizardScanResult } from "@/types/records";

/** One gibibyte: the free space below which a drive counts as almost full. */
export const LOW_FREE_SPACE_BYTES = 1024 ** 3;

export type HealthAccent = "success" | "yellow" | "danger";

export interface HealthScore {
  /** 0 to 100, a whole number. */
  score: number;
  label: "Excellent" | "Good" | "Needs Work" | "Poor" | "Critical";
  accent: HealthAccent;
}

/**
 * The issue points of a survey in tenths of a point, whole numbers so that
 * the halves the rounding sees are exact (15 outdated files cost 1.5, not
 * 1.5000000000000002). Partial downloads and tiny folders cost nothing.
 */
function issueTenths(survey: WizardScanResult): number {
  const { junk, loose_files: loose, folder_issues: folders, format_report: formats } = survey;
  return (
    (junk.system_folders.length + junk.empty_folders.length) * 10 +
    loose.total_count * 5 +
    folders.similar_folders.length * 20 +
    folders.stale_folders.length * 20 +
    folders.non_dj_folders.length * 10 +
    folders.typo_folders.length * 10 +
    formats.total_outdated_files * 1
  );
}

/** 20 above 95 % used, 10 above 90 %, 5 above 80 %, else 0. */
function spacePenalty(survey: WizardScanResult): number {
  const capacity = survey.total_size_bytes + survey.free_space_bytes;
  const used = capacity > 0 ? 1 - survey.free_space_bytes / capacity : 0;
  if (used > 0.95) return 20;
  if (used > 0.9) return 10;
  if (used > 0.8) return 5;
  return 0;
}

/** 15 for a "Critical" speed rating, 8 for "Slow", else (and without a test) 0. */
function speedPenalty(survey: WizardScanResult): number {
  const rating = survey.speed_test?.rating;
  if (rating === "Critical") return 15;
  if (rating === "Slow") return 8;
  return 0;
}

/**
 * 100 less the issue points and the space and speed penalties, plus 3 for
 * every action taken; kept within 0 and 100 and rounded (halves upward).
 */
export function driveHealthScore(survey: WizardScanResult, actionsTaken: number): HealthScore {
  const rawTenths =
    (100 - spacePenalty(survey) - speedPenalty(survey) + 3 * actionsTaken) * 10 - issueTenths(survey);
  const raw = rawTenths / 10;
  const score = Math.min(100, Math.round(Math.max(0, raw)));
  const accent: HealthAccent = score >= 80 ? "success" : score >= 60 ? "yellow" : "danger";
  const label =
    score >= 90 ? "Excellent" : score >= 80 ? "Good" : score >= 60 ? "Needs Work" : score >= 40 ? "Poor" : "Critical";
  return { score, label, accent };
}
