// Pure helpers of the Automation view's rules tab: the rule form's condition,
// the texts of rules and matches.
import { formatCount, formatSize } from "@/lib/format";
import { wholeNumberField } from "@/lib/form-fields";
import type { QuarantineRule, RuleAction, RuleCondition, ScanProfile } from "@/types/records";

export type ConditionKind = "ZeroByte" | "FileSizeBelow" | "ExtensionMatch" | "FilenameContains" | "MediaTypeMatch";

export const CONDITION_OPTIONS: readonly { kind: ConditionKind; label: string }[] = [
  { kind: "ZeroByte", label: "Zero-byte files" },
  { kind: "FileSizeBelow", label: "File size below" },
  { kind: "ExtensionMatch", label: "Extension match" },
  { kind: "FilenameContains", label: "Filename contains" },
  { kind: "MediaTypeMatch", label: "Media type + size" },
];

export const ACTION_OPTIONS: readonly { action: RuleAction; label: string }[] = [
  { action: "Quarantine", label: "Quarantine" },
  { action: "Flag", label: "Flag" },
  { action: "Log", label: "Log only" },
];

const DEFAULT_SIZE = 1024;
const DEFAULT_MEDIA_TYPE = "audio";

/** The size field as an integer; 1024 when it is not a number or is 0. */
export function parseSize(text: string): number {
  const size = Number.parseInt(text, 10);
  return Number.isNaN(size) || size === 0 ? DEFAULT_SIZE : size;
}

/**
 * The extensions field: split at commas, each trimmed, one leading dot
 * dropped (a scanned file's extension has none, so ".part" must be saved as
 * "part" to match), empty entries left out.
 */
export function parseExtensions(text: string): string[] {
  return text
    .split(",")
    .map((entry) => {
      const trimmed = entry.trim();
      return trimmed.startsWith(".") ? trimmed.slice(1) : trimmed;
    })
    .filter((entry) => entry !== "");
}

export interface RuleFormFields {
  kind: ConditionKind;
  sizeText: string;
  extensionsText: string;
  /** The pattern, or the media type for MediaTypeMatch. */
  patternText: string;
}

/** True for the conditions that read the size field. */
export function takesSize(kind: ConditionKind): boolean {
  return kind === "FileSizeBelow" || kind === "MediaTypeMatch";
}

/**
 * What is wrong with the size field, when the condition reads it: a size
 * given must be a whole number of bytes (an empty field, like 0, saves the
 * 1024 of parseSize). Undefined when the field is fine.
 */
export function sizeMessage({ kind, sizeText }: Pick<RuleFormFields, "kind" | "sizeText">): string | undefined {
  if (!takesSize(kind) || sizeText.trim() === "") return undefined;
  const check = wholeNumberField(sizeText, { name: "Size (bytes)", min: 0 });
  return check.ok ? undefined : check.message;
}

/** The condition the form describes. */
export function buildCondition({ kind, sizeText, extensionsText, patternText }: RuleFormFields): RuleCondition {
  switch (kind) {
    case "ZeroByte":
      return "ZeroByte";
    case "FileSizeBelow":
      return { FileSizeBelow: { bytes: parseSize(sizeText), exclude_extensions: [] } };
    case "ExtensionMatch":
      return { ExtensionMatch: { extensions: parseExtensions(extensionsText) } };
    case "FilenameContains":
      return { FilenameContains: { pattern: patternText } };
    case "MediaTypeMatch":
      return {
        MediaTypeMatch: { media_type: patternText === "" ? DEFAULT_MEDIA_TYPE : patternText, size_below: parseSize(sizeText) },
      };
  }
}

/** A new enabled rule, never triggered, created `now`. */
export function newRule(
  id: string,
  name: string,
  condition: RuleCondition,
  action: RuleAction,
  now: Date,
): QuarantineRule {
  return {
    id,
    name,
    enabled: true,
    condition,
    action,
    created_at: now.toISOString(),
    last_triggered: null,
    trigger_count: 0,
  };
}

/** How a rule's condition reads in the list; "Unknown" for a shape this page does not know. */
export function conditionText(condition: RuleCondition): string {
  if (condition === "ZeroByte") return "Zero-byte files";
  if (typeof condition !== "object" || condition === null) return "Unknown";
  if ("FileSizeBelow" in condition) return `Files < ${formatSize(condition.FileSizeBelow.bytes)}`;
  if ("ExtensionMatch" in condition) return `Extensions: ${condition.ExtensionMatch.extensions.join(", ")}`;
  if ("FilenameContains" in condition) return `Name contains: "${condition.FilenameContains.pattern}"`;
  if ("MediaTypeMatch" in condition) {
    return `${condition.MediaTypeMatch.media_type} < ${formatSize(condition.MediaTypeMatch.size_below)}`;
  }
  return "Unknown";
}

/** "{n} file matched", "{n} files matched". */
export function matchesHeading(n: number, locale?: string): string {
  return `${formatCount(n, locale)} file${n === 1 ? "" : "s"} matched`;
}

/** The apply choice's option: "{drive} — {count} files". */
export function applyOptionLabel(profile: ScanProfile, locale?: string): string {
  return `${profile.drive_name} — ${formatCount(profile.total_files, locale)} files`;
}

/** The list with the rule at `index` switched on or off. */
export function withToggled(rules: readonly QuarantineRule[], index: number): QuarantineRule[] {
  return rules.map((rule, at) => (at === index ? { ...rule, enabled: !rule.enabled } : rule));
}

/** The list without the rule at `index`. */
export function without(rules: readonly QuarantineRule[], index: number): QuarantineRule[] {
  return rules.filter((_, at) => at !== index);
}
