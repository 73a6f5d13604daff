import { describe, expect, test } from "vitest";
import { parseCollapsedGroups, parseQuickCompareDrive, parseTheme, STORAGE_KEYS } from "@/lib/storage";

test("the interface keeps exactly its eight velmaris_ keys", () => {
  expect(Object.values(STORAGE_KEYS).sort()).toEqual([
    "velmaris_last_compare",
    "velmaris_last_scan_path",
    "velmaris_last_scan_result",
    "velmaris_onboarding_complete",
    "velmaris_quick_compare_master",
    "velmaris_quick_compare_target",
    "velmaris_sidebar_collapsed",
    "velmaris_theme",
  ]);
});

describe("parseTheme", () => {
  test.each([
    [null, "dark"],
    ["dark", "dark"],
    ["light", "light"],
    ["Light", "dark"],
    ["", "dark"],
    ["blue", "dark"],
  ])("%j reads %s", (stored, theme) => {
    expect(parseTheme(stored)).toBe(theme);
  });
});

describe("parseCollapsedGroups", () => {
  test.each([
    [null, null],
    ["Core", null],
    [["Core"], null],
    [42, null],
    [{}, {}],
    [{ Core: true, Tools: false }, { Core: true, Tools: false }],
    [{ Core: "true", Tools: 1 }, { Core: false, Tools: false }],
  ])("%j reads %j", (stored, groups) => {
    expect(parseCollapsedGroups(stored)).toEqual(groups);
  });
});

describe("parseQuickCompareDrive", () => {
  test.each([
    [null, null],
    ["", null],
    ["3f2a-scan", { scan_id: "3f2a-scan", drive_name: null }],
    ['{"scan_id":"s1","drive_name":"KJ (imported)"}', { scan_id: "s1", drive_name: "KJ (imported)" }],
    ['{"scan_id":"s1"}', { scan_id: "s1", drive_name: null }],
    ['{"scan_id":"","drive_name":"KJ"}', null],
    ['{"drive_name":"KJ"}', null],
    ["42", { scan_id: "42", drive_name: null }],
  ])("%j reads %j", (stored, drive) => {
    expect(parseQuickCompareDrive(stored)).toEqual(drive);
  });
});
