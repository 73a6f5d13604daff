// Texts and figures of the Backup & Clone view, kept pure for table tests.
import type { FailedItem } from "@/lib/failed-items";
import { formatCount, formatSize } from "@/lib/format";
import { wholeNumberField } from "@/lib/form-fields";
import type { BackupSchedule, CloneResult, MergeResult } from "@/types/records";

/**
 * A folder's last path component, as the questions name it; the whole path
 * when it has none ("/", "..", "").
 */
export function lastComponent(path: string): string {
  let end = path.length;
  while (end > 1 && path[end - 1] === "/") end -= 1;
  const trimmed = path.slice(0, end);
  const name = trimmed.slice(trimmed.lastIndexOf("/") + 1);
  return name === "" || name === "." || name === ".." ? path : name;
}

/** The clone's question: three paragraphs. */
export function cloneQuestion(source: string, destination: string, skipExisting: boolean): string {
  return [
    `Clone "${lastComponent(source)}" → "${lastComponent(destination)}"`,
    skipExisting ? "Existing files will be skipped." : "Existing files will be overwritten.",
    "This may take a while for large drives. Continue?",
  ].join("\n\n");
}

/** The merge's question: three paragraphs. */
export function mergeQuestion(sourceCount: number, destination: string, skipDuplicates: boolean): string {
  return [
    `Merge ${sourceCount} source drives into "${lastComponent(destination)}"`,
    skipDuplicates ? "Duplicate filenames will be skipped." : "All files will be copied.",
    "This copies files — originals are not deleted. Continue?",
  ].join("\n\n");
}

/** Milliseconds as seconds with one decimal: 1500 → "1.5". */
export function secondsText(durationMs: number): string {
  return (durationMs / 1000).toFixed(1);
}

export type OutcomeToast = { type: "success" | "warning"; message: string };

export function cloneToast(result: CloneResult): OutcomeToast {
  return {
    type: result.files_failed > 0 ? "warning" : "success",
    message: `Cloned ${formatCount(result.files_copied)} files (${formatSize(result.bytes_copied)}) in ${secondsText(result.duration_ms)}s`,
  };
}

export function mergeToast(result: MergeResult): OutcomeToast {
  return {
    type: result.files_failed > 0 ? "warning" : "success",
    message: `Merged ${formatCount(result.files_copied)} files, ${formatCount(result.files_skipped)} skipped`,
  };
}

const SOURCE_NOT_FOUND = "Source not found: ";
const CANNOT_READ = "Cannot read ";

/** The failed items of a clone or merge, from its `errors` and its failure count. */
export interface CopyFailures {
  items: FailedItem[];
  total: number;
}

/**
 * The items of a clone's or merge's `errors` ("{path}: {reason}", the path
 * relative for the clone and the file's name for the merge; "Cannot read
 * {folder}: {reason}" for a folder the clone could not list; "Source not
 * found: {source}" for a merge's missing source), split at the last ": "
 * (a reason holds none, a name may). `errors` keeps only the first items;
 * the total is the failed files plus the folders and sources named.
 */
export function copyFailures(errors: readonly string[], filesFailed: number): CopyFailures {
  let notFiles = 0;
  const items = errors.map((error): FailedItem => {
    if (error.startsWith(SOURCE_NOT_FOUND)) {
      notFiles += 1;
      return { name: error.slice(SOURCE_NOT_FOUND.length), reason: "Source not found" };
    }
    const split = error.lastIndexOf(": ");
    if (split < 0) return { name: error, reason: "" };
    const path = error.slice(0, split);
    const reason = error.slice(split + 2);
    if (path.startsWith(CANNOT_READ)) {
      notFiles += 1;
      return { name: path.slice(CANNOT_READ.length), reason };
    }
    return { name: path, reason };
  });
  return { items, total: Math.max(items.length, filesFailed + notFiles) };
}

export { mediaTypeName as typeName } from "@/lib/format";

/** The largest value of a schedule's `day` and `hour` (unsigned 32-bit). */
const U32_MAX = 4_294_967_295;

/** A whole number from a form field that a schedule can carry, or null when the text holds none. */
export function numberOrNull(text: string): number | null {
  const check = wholeNumberField(text, { name: "", min: 0, max: U32_MAX });
  return check.ok ? check.value : null;
}

export interface ScheduleForm {
  source: string;
  destination: string;
  frequency: string;
  hour: string;
  day: string;
}

export type ScheduleField = "hour" | "day";

/**
 * What is wrong with the schedule form's number fields, by field; empty when
 * Save may send. The hour is 0 to 23; the day 0 (Sunday) to 6 for a weekly
 * schedule, 1 to 31 for a monthly one; a daily schedule's day field is
 * hidden and not checked.
 */
export function scheduleMessages(form: Pick<ScheduleForm, "frequency" | "hour" | "day">): Partial<Record<ScheduleField, string>> {
  const messages: Partial<Record<ScheduleField, string>> = {};
  const hour = wholeNumberField(form.hour, { name: "Hour", min: 0, max: 23 });
  if (!hour.ok) messages.hour = hour.message;
  const dayRule =
    form.frequency === "weekly"
      ? { name: "Day", min: 0, max: 6 }
      : form.frequency === "monthly"
        ? { name: "Day of Month", min: 1, max: 31 }
        : null;
  const day = dayRule === null ? null : wholeNumberField(form.day, dayRule);
  if (day !== null && !day.ok) messages.day = day.message;
  return messages;
}

/**
 * The record that Save sends: a new id, enabled, never run. A field that
 * holds no number is sent as null (the form checks the shown fields first,
 * see scheduleMessages; a daily schedule keeps its hidden day, or null).
 */
export function scheduleRecord(form: ScheduleForm, id: string, now: Date): BackupSchedule {
  return {
    id,
    source_path: form.source,
    destination_path: form.destination,
    frequency: form.frequency,
    day: numberOrNull(form.day),
    hour: numberOrNull(form.hour),
    enabled: true,
    last_run: null,
    created_at: now.toISOString(),
  };
}

/** The line under a schedule: "weekly at 2:00 | Never run". */
export function scheduleLine(schedule: BackupSchedule): string {
  const last = schedule.last_run === null ? "| Never run" : `| Last: ${schedule.last_run}`;
  return `${schedule.frequency} at ${schedule.hour ?? ""}:00 ${last}`;
}

export type BadgeTone = "blue" | "yellow" | "success" | "muted";

/** The colour of an audit event's badge. */
export function eventTone(eventType: string): BadgeTone {
  switch (eventType) {
    case "compare":
    case "organize":
      return "yellow";
    case "checkout":
    case "checkin":
      return "success";
    case "backup":
      return "muted";
    default:
      return "blue";
  }
}

/** The audit filter's drive names: the distinct non-empty names shown, in order. */
export function auditDriveNames(entries: readonly { drive_name: string }[]): string[] {
  return [...new Set(entries.map((entry) => entry.drive_name).filter((name) => name !== ""))];
}
