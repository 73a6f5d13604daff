// The Clean Up Wizard's pure figures and texts: steps and progress, the
// arguments its actions send, and the two downloads made in the page (the
// outdated-format CSV and the report).
import { batchToast, failedLines, type FailedItem } from "@/lib/failed-items";
import { formatCount, formatSize } from "@/lib/format";
import { LOW_FREE_SPACE_BYTES } from "@/lib/health-score";
import type { SimilarFolderGroup, WizardActionResult, WizardScanResult } from "@/types/records";

export type WizardStep = "select" | "scanning" | "junk" | "loose" | "folders" | "formats" | "speed" | "done";
export type ReviewStep = "junk" | "loose" | "folders" | "formats" | "speed";
/** The steps whose actions are recorded among the actions taken. */
export type ActionStep = "junk" | "loose" | "folders";

/** An action's reply with the step it was taken on. */
export type TakenAction = WizardActionResult & { step: ActionStep };

export const TOTAL_STEPS = 6;

const STEP_NUMBERS: Record<WizardStep, number> = {
  select: 0,
  scanning: 0,
  junk: 1,
  loose: 2,
  folders: 3,
  formats: 4,
  speed: 5,
  done: 6,
};

const STEP_ORDER: readonly WizardStep[] = ["junk", "loose", "folders", "formats", "speed", "done"];

export function stepNumber(step: WizardStep): number {
  return STEP_NUMBERS[step];
}

/** The progress line's percentage: n / 6 × 100, rounded. */
export function stepPercent(step: WizardStep): number {
  return Math.round((stepNumber(step) / TOTAL_STEPS) * 100);
}

/** The step after `step` in the review order; the same step at the ends. */
export function nextStep(step: WizardStep): WizardStep {
  const at = STEP_ORDER.indexOf(step);
  return at < 0 || at === STEP_ORDER.length - 1 ? step : (STEP_ORDER[at + 1] as WizardStep);
}

/** The step before `step`; Back on the first review step stays there. */
export function previousStep(step: WizardStep): WizardStep {
  const at = STEP_ORDER.indexOf(step);
  return at <= 0 ? step : (STEP_ORDER[at - 1] as WizardStep);
}

/** The last component of a path; "" when it has none ("/"). */
export function lastComponent(path: string): string {
  const parts = path.split("/").filter((part) => part !== "" && part !== ".");
  const last = parts.at(-1) ?? "";
  return last === ".." ? "" : last;
}

/** A row's name: the last component, or the whole path when that is empty. */
export function itemName(path: string): string {
  const last = lastComponent(path);
  return last === "" ? path : last;
}

/** Everything the junk step removes: system folders, partial downloads, all empty folders. */
export function junkPaths(survey: WizardScanResult): string[] {
  const { junk } = survey;
  return [
    ...junk.system_folders.map((item) => item.path),
    ...junk.partial_downloads.map((item) => item.path),
    ...junk.empty_folders,
  ];
}

/** The name a similar-folder group merges into: its first folder's, or its category. */
export function mergeTargetName(group: SimilarFolderGroup): string {
  const first = lastComponent(group.folders[0] ?? "");
  return first === "" ? group.category : first;
}

/** The folders of a similar group that merge into `target`: those not already named so. */
export function mergedFolders(group: SimilarFolderGroup, target: string): string[] {
  return group.folders.filter((folder) => lastComponent(folder) !== target);
}

/** What an action shows once its command answered: a toast, and the items it could not do. */
export interface ActionReport {
  type: "success" | "warning";
  message: string;
  failures: FailedItem[];
}

/** A batch action's report: its text, with ", {n} failed" and a warning when any item failed, and the failed lines. */
export function batchReport(text: string, result: WizardActionResult): ActionReport {
  return { ...batchToast(text, result.errors.length), failures: failedLines(result.errors) };
}

/**
 * What a trash action says it did: the items and their bytes went to the
 * drive's trash, where they stay (taking their space) until it is deleted.
 */
export function trashedToast(result: WizardActionResult, what: string): string {
  return `Trashed ${result.items_processed} ${what} (${formatSize(result.bytes_freed)} moved to the drive's trash, .kelv_trash)`;
}

/** The summary's one word on the drive's trash, shown with "Undo Last Action". */
export const TRASH_NOTE =
  "Trashed items stay on the drive in .kelv_trash: their space comes free only when you delete that folder. Until then, Undo Last Action brings them back.";

/** A question asked before a batch action: its dialog title and text. */
export interface BatchQuestion {
  title: string;
  text: string;
}

const ONE_AT_A_TIME = "Undo Last Action brings them back one at a time.";

function totalBytes(items: readonly { size_bytes: number }[]): number {
  return items.reduce((sum, item) => sum + item.size_bytes, 0);
}

/** The question before a section's folders go to the drive's trash, naming their count and total size. */
export function trashQuestion(kind: string, folders: readonly { size_bytes: number }[]): string {
  const count = folders.length;
  return (
    `Move ${formatCount(count)} ${kind} folder${count === 1 ? "" : "s"} (${formatSize(totalBytes(folders))}) to .kelv_trash?\n\n` +
    `They stay on the drive; ${ONE_AT_A_TIME}`
  );
}

/**
 * The question before the junk step's items go to the drive's trash: every
 * system folder, partial download and empty folder, also those the list
 * leaves out, with the junk's total size.
 */
export function junkQuestion(survey: WizardScanResult): string {
  const count = junkPaths(survey).length;
  return (
    `Move ${formatCount(count)} junk item${count === 1 ? "" : "s"} (${formatSize(survey.junk.total_junk_bytes)}) to .kelv_trash?\n\n` +
    `They stay on the drive; ${ONE_AT_A_TIME}`
  );
}

/** The question before the loose files move into their suggested folders, naming their count and total size. */
export function looseQuestion(survey: WizardScanResult): string {
  const { total_count: count, total_bytes: bytes } = survey.loose_files;
  return (
    `Move ${formatCount(count)} loose file${count === 1 ? "" : "s"} (${formatSize(bytes)}) into their suggested folders?\n\n` +
    ONE_AT_A_TIME
  );
}

/** The summary offers "Undo Last Action" when the drive had something to undo, or an action of this visit made it so. */
export function undoOffered(survey: WizardScanResult, actionsTaken: number): boolean {
  return survey.undo_available || actionsTaken > 0;
}

/** The summary's name of an action's step: its first "_" made a blank. */
export function actionStepLabel(step: string): string {
  return step.replace("_", " ");
}

/** The current UTC date as YYYY-MM-DD. */
function utcDate(now: Date): string {
  return now.toISOString().slice(0, 10);
}

/**
 * The outdated-format export: "Path,Extension,Suggested Format", then one
 * line per path (quoted; a quote inside doubled), no line feed at the end.
 */
export function formatFilesCsv(paths: readonly string[], extension: string, suggestedFormat: string): string {
  const lines = paths.map((path) => `"${path.replaceAll('"', '""')}",${extension},${suggestedFormat}`);
  return ["Path,Extension,Suggested Format", ...lines].join("\n");
}

export function formatFilesCsvName(extension: string, now: Date): string {
  return `outdated-${extension}-files-${utcDate(now)}.csv`;
}

export function reportFileName(driveName: string, now: Date): string {
  return `cleanup-report-${driveName}-${utcDate(now)}.txt`;
}

/** The maker's web address, in the report's footer. */
export const MAKER_WEB_ADDRESS = "https://ostranelabs.com";

const RULE = "\u2500".repeat(50);
const LABEL_WIDTH = 27;

export interface ReportContext {
  /** The local date and time of the report. */
  generatedAt: string;
  /** The application version; null while unknown ("?"). */
  version: string | null;
  /** The locale of counts; the page's when undefined. */
  locale?: string;
}

/** The figures of "Issues Found", in their order, as the summary and the report show them. */
export function issueCounts(survey: WizardScanResult): { label: string; count: number }[] {
  const { junk, loose_files: loose, folder_issues: folders, format_report: formats } = survey;
  return [
    { label: "Junk folders + empties", count: junk.system_folders.length + junk.empty_folders.length },
    { label: "Loose files at root", count: loose.total_count },
    { label: "Similar folder groups", count: folders.similar_folders.length },
    { label: "Stale/dated folders", count: folders.stale_folders.length },
    { label: "Non-DJ content folders", count: folders.non_dj_folders.length },
    { label: "Typos in folder names", count: folders.typo_folders.length },
    { label: "Outdated format files", count: formats.total_outdated_files },
  ];
}

/** The plain-text report; every line ends with a line feed, the last one too. */
export function reportText(survey: WizardScanResult, actions: readonly TakenAction[], context: ReportContext): string {
  const count = (n: number) => formatCount(n, context.locale);
  const formats = survey.format_report;
  const critical = survey.free_space_bytes < LOW_FREE_SPACE_BYTES ? " \u26a0 CRITICAL" : "";
  const issues = issueCounts(survey).map(({ label, count: n }, index, all) => {
    const value = index === all.length - 1 ? `${count(n)} (${formatSize(formats.total_outdated_bytes)})` : `${n}`;
    return `${`${label}:`.padEnd(LABEL_WIDTH, " ")}${value}`;
  });
  const outdated = formats.outdated_formats.map(
    (format) =>
      `  .${format.extension}: ${count(format.file_count)} files (${formatSize(format.total_bytes)}) \u2192 .${format.suggested_format}`,
  );
  const speed = survey.speed_test;
  const speedLines =
    speed === null
      ? [""]
      : [
          "",
          RULE,
          "DRIVE SPEED",
          RULE,
          `Read:  ${speed.read_speed_mbps} MB/s`,
          `Write: ${speed.write_speed_mbps} MB/s`,
          `Rating: ${speed.rating} \u2014 ${speed.protocol}`,
          speed.recommendation,
        ];
  const actionLines =
    actions.length === 0
      ? ["No actions performed \u2014 analysis only."]
      : actions.flatMap((action) => [
          `  - ${action.action}: ${action.items_processed} items (${formatSize(action.bytes_freed)})`,
          ...action.details.map((detail) => `      ${detail}`),
        ]);
  const lines = [
    "Velmaris \u2014 Clean Up Report",
    "=".repeat(50),
    `Drive: ${survey.drive_path}`,
    `Date: ${context.generatedAt}`,
    `Generated by: Velmaris v${context.version ?? "?"} \u2014 Ostrane Labs`,
    "",
    RULE,
    "DRIVE STATS",
    RULE,
    `Files Scanned: ${count(survey.total_files)} (top 3 folder levels)`,
    `Drive Size: ${formatSize(survey.total_size_bytes)}`,
    `Free Space: ${formatSize(survey.free_space_bytes)}${critical}`,
    "",
    RULE,
    "ISSUES FOUND",
    RULE,
    ...issues,
    ...(outdated.length > 0 ? outdated : [""]),
    ...speedLines,
    "",
    RULE,
    `ACTIONS TAKEN (${actions.length})`,
    RULE,
    ...actionLines,
    "",
    RULE,
    `Powered by Velmaris \u2014 ${MAKER_WEB_ADDRESS}`,
  ];
  return lines.map((line) => `${line}\n`).join("");
}
