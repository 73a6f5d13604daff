import { useEffect, useState } from "react";
import { isInShell } from "@/shell/in-shell";
import { invoke, rejectionText } from "@/shell/invoke";
import type { AchievementSummary, AppInfo, ScanProfile } from "@/types/records";
import { readGigs, type UpcomingGig } from "@/views/dashboard/dashboard-figures";

/** What the dashboard shows, each part its fallback when its call failed. */
export interface DashboardInputs {
  appInfo: AppInfo | null;
  profiles: ScanProfile[];
  gigs: UpcomingGig[];
  achievements: AchievementSummary | null;
  quarantined: number;
}

const UPCOMING_DAYS = 7;

const FALLBACK: DashboardInputs = { appInfo: null, profiles: [], gigs: [], achievements: null, quarantined: 0 };

/** The call's answer, or `fallback` (with a note in the developer console) when it failed. */
async function orFallback<T>(name: string, call: () => Promise<T>, fallback: T): Promise<T> {
  try {
    return await call();
  } catch (reason) {
    console.warn(`${name}: ${rejectionText(reason)}`);
    return fallback;
  }
}

/**
 * The dashboard's five inputs, asked all at once when the view is shown and
 * kept while it stays; null while any is still on its way. Outside the shell
 * nothing is asked and every input takes its fallback.
 */
export function useDashboardInputs(): DashboardInputs | null {
  const [inputs, setInputs] = useState<DashboardInputs | null>(null);

  useEffect(() => {
    if (!isInShell()) {
      setInputs(FALLBACK);
      return;
    }
    let live = true;
    void Promise.all([
      orFallback("get_app_info", () => invoke("get_app_info", {}), null),
      orFallback("list_profiles", () => invoke("list_profiles", {}), []),
      orFallback("get_upcoming_gigs", async () => readGigs(await invoke("get_upcoming_gigs", { days: UPCOMING_DAYS })), []),
      orFallback("get_achievements", () => invoke("get_achievements", {}), null),
      orFallback("list_quarantined", async () => (await invoke("list_quarantined", {})).length, 0),
    ]).then(([appInfo, profiles, gigs, achievements, quarantined]) => {
      if (live) setInputs({ appInfo, profiles, gigs, achievements, quarantined });
    });
    return () => {
      live = false;
    };
  }, []);

  return inputs;
}
