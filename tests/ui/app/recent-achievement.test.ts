import { expect, test } from "vitest";
import { recentAchievementName } from "@/app/recent-achievement";
import type { Achievement } from "@/types/records";

const now = Date.UTC(2026, 5, 10, 12, 0, 0);

function achievement(name: string, unlocked: boolean, unlockedAt: string | null): Achievement {
  return { id: name, name, description: "", icon: "⭐", unlocked, unlocked_at: unlockedAt, category: "Scanning" };
}

test.each([
  { name: "none", list: [], expected: null },
  { name: "locked only", list: [achievement("A", false, null)], expected: null },
  { name: "unlocked just now", list: [achievement("A", true, "2026-06-10T12:00:00+00:00")], expected: "A" },
  {
    name: "the last of several recent ones",
    list: [
      achievement("A", true, "2026-06-10T11:00:00+00:00"),
      achievement("B", false, null),
      achievement("C", true, "2026-06-10T11:59:59.5+00:00"),
    ],
    expected: "C",
  },
  { name: "exactly a day old", list: [achievement("A", true, "2026-06-09T12:00:00+00:00")], expected: null },
  { name: "just under a day old", list: [achievement("A", true, "2026-06-09T12:00:00.001+00:00")], expected: "A" },
  {
    name: "a recent one before an old one",
    list: [achievement("A", true, "2026-06-10T10:00:00+00:00"), achievement("B", true, "2026-06-01T10:00:00+00:00")],
    expected: "A",
  },
  { name: "an unreadable time", list: [achievement("A", true, "soon")], expected: null },
  { name: "unlocked without a time", list: [achievement("A", true, null)], expected: null },
])("$name", ({ list, expected }) => {
  expect(recentAchievementName(list, now)).toBe(expected);
});
