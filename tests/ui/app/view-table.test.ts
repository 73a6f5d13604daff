import { describe, expect, test } from "vitest";
import { filterPalette, isGroupCollapsed, VIEW_IDS, VIEWS, windowTitleFor, type GroupLabel } from "@/app/view-table";

test("the table lists the eighteen view ids in sidebar order", () => {
  expect(VIEWS.map((view) => view.id)).toEqual([...VIEW_IDS]);
  expect(VIEW_IDS).toHaveLength(18);
});

describe("windowTitleFor", () => {
  test.each([
    ["dashboard", "Velmaris — Dashboard"],
    ["scan", "Velmaris — Scan Drive"],
    ["reorg", "Velmaris — Reorganize Drive"],
    ["filemanager", "Velmaris — Move & Organize"],
    ["drives", "Velmaris — Drive Profiles"],
    ["gigs", "Velmaris — Dashboard"],
    ["", "Velmaris — Dashboard"],
    ["Dashboard", "Velmaris — Dashboard"],
  ])("%j gives %s", (id, title) => {
    expect(windowTitleFor(id)).toBe(title);
  });
});

describe("filterPalette", () => {
  test.each([
    ["", VIEW_IDS.length],
    ["   ", VIEW_IDS.length],
  ])("a blank query %j lists every view", (query, count) => {
    expect(filterPalette(query)).toHaveLength(count);
  });

  test.each([
    ["fleet", ["fleet", "insurance"]],
    ["FLEET", ["fleet", "insurance"]],
    ["tools", ["diagnostics", "organize", "reorg", "corrupt", "songbook", "brandhealth", "filemanager"]],
    ["compare drives", ["compare"]],
    ["rsync", ["sync"]],
    ["quarantine", ["corrupt", "automation", "settings"]],
    [" theme ", ["settings"]],
    ["zzz", []],
  ])("%j lists %j", (query, ids) => {
    expect(filterPalette(query).map((view) => view.id)).toEqual(ids);
  });
});

describe("isGroupCollapsed", () => {
  test.each<{ group: GroupLabel; stored: Record<string, boolean> | null; current: string; collapsed: boolean }>([
    { group: "Core", stored: null, current: "fleet", collapsed: false },
    { group: "Tools", stored: null, current: "dashboard", collapsed: true },
    { group: "System", stored: null, current: "dashboard", collapsed: true },
    { group: "Tools", stored: null, current: "corrupt", collapsed: false },
    { group: "Core", stored: { Core: true }, current: "fleet", collapsed: true },
    { group: "Core", stored: { Core: true }, current: "scan", collapsed: false },
    { group: "Tools", stored: { Core: true }, current: "fleet", collapsed: false },
    { group: "Fleet", stored: { Fleet: false }, current: "dashboard", collapsed: false },
    { group: "Fleet", stored: { Fleet: true }, current: "nowhere", collapsed: true },
  ])("$group with $stored while on $current", ({ group, stored, current, collapsed }) => {
    expect(isGroupCollapsed(group, stored, current)).toBe(collapsed);
  });
});
