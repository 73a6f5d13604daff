import { describe, expect, test } from "vitest";
import type { RuleCondition } from "@/types/records";
import { scanProfile } from "../../support/scan-profile";
import {
  applyOptionLabel,
  buildCondition,
  conditionText,
  matchesHeading,
  newRule,
  parseExtensions,
  parseSize,
  sizeMessage,
  withToggled,
  without,
  type RuleFormFields,
} from "@/views/automation/rule-figures";

describe("the rule form's fields", () => {
  test.each([
    ["2048", 2048],
    ["abc", 1024],
    ["0", 1024],
    ["", 1024],
    ["12.7", 12],
  ])("size %j saves %i bytes", (text, bytes) => {
    expect(parseSize(text)).toBe(bytes);
  });

  const whole = "Size (bytes) must be a whole number of 0 or more";
  test.each<[RuleFormFields["kind"], string, string | undefined]>([
    ["FileSizeBelow", "2048", undefined],
    ["FileSizeBelow", "0", undefined],
    // Empty saves the 1024 default.
    ["FileSizeBelow", "", undefined],
    ["FileSizeBelow", "-5", whole],
    ["MediaTypeMatch", "12.7", whole],
    ["MediaTypeMatch", "99999999999999999999", "Size (bytes) is too large"],
    // The size field is not shown for these: nothing to check.
    ["ZeroByte", "-5", undefined],
    ["ExtensionMatch", "abc", undefined],
  ])("%s with size %j: %j", (kind, sizeText, message) => {
    expect(sizeMessage({ kind, sizeText })).toBe(message);
  });

  test.each([
    [".crdownload, .part, .tmp", ["crdownload", "part", "tmp"]],
    ["mp3,, ,MP4 ", ["mp3", "MP4"]],
    ["..x", [".x"]],
    ["", []],
  ])("extensions %j save as %j", (text, extensions) => {
    expect(parseExtensions(text)).toEqual(extensions);
  });

  const fields = { sizeText: "abc", extensionsText: ".part, tmp", patternText: "" };
  test.each<[RuleFormFields, RuleCondition]>([
    [{ ...fields, kind: "ZeroByte" }, "ZeroByte"],
    [{ ...fields, kind: "FileSizeBelow", sizeText: "500" }, { FileSizeBelow: { bytes: 500, exclude_extensions: [] } }],
    [{ ...fields, kind: "ExtensionMatch" }, { ExtensionMatch: { extensions: ["part", "tmp"] } }],
    [{ ...fields, kind: "FilenameContains", patternText: "(copy)" }, { FilenameContains: { pattern: "(copy)" } }],
    [{ ...fields, kind: "MediaTypeMatch" }, { MediaTypeMatch: { media_type: "audio", size_below: 1024 } }],
    [
      { ...fields, kind: "MediaTypeMatch", patternText: "karaoke", sizeText: "99" },
      { MediaTypeMatch: { media_type: "karaoke", size_below: 99 } },
    ],
  ])("%j writes %j", (form, condition) => {
    expect(buildCondition(form)).toEqual(condition);
  });
});

describe("the rules' texts", () => {
  test.each<[RuleCondition, string]>([
    ["ZeroByte", "Zero-byte files"],
    [{ FileSizeBelow: { bytes: 1024, exclude_extensions: ["cdg"] } }, "Files < 1.0 KB"],
    [{ ExtensionMatch: { extensions: ["crdownload", "part"] } }, "Extensions: crdownload, part"],
    [{ FilenameContains: { pattern: "demo" } }, 'Name contains: "demo"'],
    [{ MediaTypeMatch: { media_type: "audio", size_below: 512 } }, "audio < 512 B"],
    [{ Huge: {} } as unknown as RuleCondition, "Unknown"],
  ])("%j reads %j", (condition, text) => {
    expect(conditionText(condition)).toBe(text);
  });

  test.each([
    [0, "0 files matched"],
    [1, "1 file matched"],
    [1234, "1,234 files matched"],
  ])("%i matches: %s", (n, heading) => {
    expect(matchesHeading(n, "en-US")).toBe(heading);
  });

  test("the apply choice names the drive and its files", () => {
    expect(applyOptionLabel(scanProfile({ drive_name: "DJ", total_files: 1500 }), "en-US")).toBe("DJ — 1,500 files");
  });
});

describe("the list's changes", () => {
  const rule = (id: string, enabled = true) => ({
    ...newRule(id, `Rule ${id}`, "ZeroByte", "Flag", new Date(Date.UTC(2025, 4, 1))),
    enabled,
  });
  const rules = [rule("a"), rule("b", false), rule("c")];

  test("a new rule is enabled, untriggered and stamped in UTC", () => {
    expect(rule("a")).toEqual({
      id: "a",
      name: "Rule a",
      enabled: true,
      condition: "ZeroByte",
      action: "Flag",
      created_at: "2025-05-01T00:00:00.000Z",
      last_triggered: null,
      trigger_count: 0,
    });
  });

  test("switching and removing touch only the rule at that place", () => {
    expect(withToggled(rules, 1).map((shown) => shown.enabled)).toEqual([true, true, true]);
    expect(without(rules, 0).map((shown) => shown.id)).toEqual(["b", "c"]);
    expect(rules.map((shown) => shown.enabled)).toEqual([true, false, true]);
  });
});
