import { useCallback, useEffect, useRef, useState } from "react";
import { isInShell } from "@/shell/in-shell";
import { invoke, rejectionText } from "@/shell/invoke";
import type { AchievementSummary, AppInfo, ScanProfile } from "@/types/records";
import { readGigs, type UpcomingGig } from "@/views/dashboard/dashboard-figures";

/** What the dashboard shows, each part its fallback when its call failed. */
export interface DashboardInputs {
  appInfo: AppInfo | null;
  profiles: ScanProfile[];
  /** The rejection text when `list_profiles` failed (the list is then empty), else null. */
  profilesError: string | null;
  gigs: UpcomingGig[];
  achievements: AchievementSummary | null;
  quarantined: number;
}

export interface DashboardData {
  /** Null until the first load is complete. */
  inputs: DashboardInputs | null;
  /** Asks all five inputs again; the current ones stay shown until the new ones are in. */
  reload: () => Promise<void>;
}

const UPCOMING_DAYS = 7;

const FALLBACK: DashboardInputs = {
  appInfo: null,
  profiles: [],
  profilesError: null,
  gigs: [],
  achievements: null,
  quarantined: 0,
};

/** The call's answer, or `fallback` (with a note in the developer console) when it failed. */
async function orFallback<T>(name: string, call: () => Promise<T>, fallback: T): Promise<T> {
  try {
    return await call();
  } catch (reason) {
    console.warn(`${name}: ${rejectionText(reason)}`);
    return fallback;
  }
}

async function loadInputs(): Promise<DashboardInputs> {
  let profilesError: string | null = null;
  const [appInfo, profiles, gigs, achievements, quarantined] = await Promise.all([
    orFallback("get_app_info", () => invoke("get_app_info", {}), null),
    invoke("list_profiles", {}).catch((reason: unknown) => {
      profilesError = rejectionText(reason);
      return [] as ScanProfile[];
    }),
    orFallback("get_upcoming_gigs", async () => readGigs(await invoke("get_upcoming_gigs", { days: UPCOMING_DAYS })), []),
    orFallback("get_achievements", () => invoke("get_achievements", {}), null),
    orFallback("list_quarantined", async () => (await invoke("list_quarantined", {})).length, 0),
  ]);
  return { appInfo, profiles, profilesError, gigs, achievements, quarantined };
}

/**
 * The dashboard's five inputs, asked all at once when the view is shown and
 * kept while it stays (or until `reload`); null while the first load is on its
 * way. Outside the shell nothing is asked and every input takes its fallback.
 */
export function useDashboardInputs(): DashboardData {
  const [inputs, setInputs] = useState<DashboardInputs | null>(null);
  const live = useRef(true);
  const round = useRef(0);

  const reload = useCallback(async () => {
    if (!isInShell()) {
      setInputs(FALLBACK);
      return;
    }
    const mine = ++round.current;
    const loaded = await loadInputs();
    if (live.current && mine === round.current) setInputs(loaded);
  }, []);

  useEffect(() => {
    live.current = true;
    void reload();
    return () => {
      live.current = false;
    };
  }, [reload]);

  return { inputs, reload };
}
