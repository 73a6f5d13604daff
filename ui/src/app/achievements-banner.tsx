import { useEffect, useState } from "react";
import { recentAchievementName } from "@/app/recent-achievement";
import { isInShell } from "@/shell/in-shell";
import { invoke, rejectionText } from "@/shell/invoke";

export const BANNER_LIFETIME_MS = 5000;

/** Announces, once per start, the last achievement unlocked within a day. */
export function AchievementsBanner() {
  const [name, setName] = useState<string | null>(null);

  useEffect(() => {
    if (!isInShell()) return;
    let live = true;
    let timer: ReturnType<typeof setTimeout> | undefined;
    invoke("get_achievements", {})
      .then((summary) => {
        const recent = recentAchievementName(summary.achievements, Date.now());
        if (!live || recent === null) return;
        setName(recent);
        timer = setTimeout(() => setName(null), BANNER_LIFETIME_MS);
      })
      .catch((reason: unknown) => console.warn(`get_achievements: ${rejectionText(reason)}`));
    return () => {
      live = false;
      if (timer !== undefined) clearTimeout(timer);
    };
  }, []);

  if (name === null) return null;
  return (
    <div
      role="status"
      className="fixed top-4 right-4 z-50 animate-pulse rounded-lg bg-kelv-yellow/90 px-4 py-2 text-sm font-bold text-kelv-black shadow-lg"
    >
      🏆 Achievement unlocked: {name}
    </div>
  );
}
