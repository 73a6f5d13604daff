import { DAY_MS, parseTimestamp } from "@/lib/dates";
import type { Achievement } from "@/types/records";

/**
 * The name to announce: of the achievements unlocked less than a day before
 * `now`, the last in list order; null when there is none.
 */
export function recentAchievementName(achievements: readonly Achievement[], now: number): string | null {
  let name: string | null = null;
  for (const achievement of achievements) {
    if (!achievement.unlocked || achievement.unlocked_at === null) continue;
    const at = parseTimestamp(achievement.unlocked_at);
    if (at === null) continue;
    if (now - at < DAY_MS) name = achievement.name;
  }
  return name;
}
