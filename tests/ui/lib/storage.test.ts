import { describe, expect, test } from "vitest";
import { parseCollapsedGroups, parseQuickCompare, parseTheme, STORAGE_KEYS } from "@/lib/storage";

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

describe("parseQuickCompare", () => {
  const side = { scan_id: "5d0c3e2a-8b7f-4e61-a2c9-7f1e0d9b8a76", drive_name: "GIG DRIVE" };
  const other = { scan_id: "5d0c3e2a-8b7f-4e61-a2c9-7f1e0d9b8a76", drive_name: "GIG DRIVE (imported)" };
  test.each([
    ["two sides, an imported copy sharing the scan id", side, other, { master: side, compare: other }],
    ["extra fields are dropped", { ...side, db_path: "/x" }, other, { master: side, compare: other }],
    ["one side only", side, null, null],
    ["the old form: scan ids alone", side.scan_id, other.scan_id, null],
    ["a side without a drive name", side, { scan_id: "x" }, null],
  ])("%s", (_name, master, compare, pair) => {
    expect(parseQuickCompare(master, compare)).toEqual(pair);
  });
});
