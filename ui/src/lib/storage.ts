// The interface's browser local storage: the eight `velmaris_` keys, all in
// this one module. Storage that is missing, full or refused is ignored: a
// read gives the default, a write is dropped.

export const STORAGE_KEYS = {
  theme: "velmaris_theme",
  sidebarCollapsed: "velmaris_sidebar_collapsed",
  onboardingComplete: "velmaris_onboarding_complete",
  lastScanPath: "velmaris_last_scan_path",
  lastScanResult: "velmaris_last_scan_result",
  quickCompareMaster: "velmaris_quick_compare_master",
  quickCompareTarget: "velmaris_quick_compare_target",
  lastCompare: "velmaris_last_compare",
} as const;

export type StorageKey = (typeof STORAGE_KEYS)[keyof typeof STORAGE_KEYS];

export type Theme = "dark" | "light";

/** Group label to true when that group of the sidebar is collapsed. */
export type CollapsedGroups = Record<string, boolean>;

export function readText(key: StorageKey): string | null {
  try {
    return window.localStorage.getItem(key);
  } catch {
    return null;
  }
}

export function writeText(key: StorageKey, value: string): void {
  tryWriteText(key, value);
}

/** Writes the value; false when storage is full or refused (the value is dropped). */
function tryWriteText(key: StorageKey, value: string): boolean {
  try {
    window.localStorage.setItem(key, value);
    return true;
  } catch {
    return false;
  }
}

export function removeKey(key: StorageKey): void {
  try {
    window.localStorage.removeItem(key);
  } catch {
    // Refused storage: nothing to remove.
  }
}

/** The stored JSON value, or null when missing or not JSON. */
export function readJson(key: StorageKey): unknown {
  const text = readText(key);
  if (text === null) return null;
  try {
    return JSON.parse(text) as unknown;
  } catch {
    return null;
  }
}

export function writeJson(key: StorageKey, value: unknown): void {
  writeText(key, JSON.stringify(value));
}

/** "light" only when stored as such; anything else is "dark". */
export function parseTheme(text: string | null): Theme {
  return text === "light" ? "light" : "dark";
}

export function readTheme(): Theme {
  return parseTheme(readText(STORAGE_KEYS.theme));
}

export function writeTheme(theme: Theme): void {
  writeText(STORAGE_KEYS.theme, theme);
}

export function readOnboardingComplete(): boolean {
  return readText(STORAGE_KEYS.onboardingComplete) === "true";
}

export function writeOnboardingComplete(): void {
  writeText(STORAGE_KEYS.onboardingComplete, "true");
}

/** The stored map of collapsed groups, or null when missing or malformed. */
export function parseCollapsedGroups(value: unknown): CollapsedGroups | null {
  if (value === null || typeof value !== "object" || Array.isArray(value)) return null;
  const groups: CollapsedGroups = {};
  for (const [label, collapsed] of Object.entries(value)) {
    groups[label] = collapsed === true;
  }
  return groups;
}

export function readCollapsedGroups(): CollapsedGroups | null {
  return parseCollapsedGroups(readJson(STORAGE_KEYS.sidebarCollapsed));
}

export function writeCollapsedGroups(groups: CollapsedGroups): void {
  writeJson(STORAGE_KEYS.sidebarCollapsed, groups);
}

/** The path last scanned in the scan view, or null. */
export function readLastScanPath(): string | null {
  const path = readText(STORAGE_KEYS.lastScanPath);
  return path === null || path === "" ? null : path;
}

/** The last scan result as stored JSON (read it with the scan view's parser). */
export function readLastScanResultJson(): unknown {
  return readJson(STORAGE_KEYS.lastScanResult);
}

/** Which form of the last scan's result local storage holds. */
export type KeptForm = "whole" | "shortened" | "none";

/**
 * Keeps the path and result of the last single scan: the whole result, or,
 * when that does not fit (or `tooLarge` says it cannot), its `shortened` form
 * (null: there is none); when neither fits, no result at all, never an older
 * scan's. Says which.
 */
export function writeLastScan(path: string, result: unknown, shortened: () => unknown, tooLarge = false): KeptForm {
  writeText(STORAGE_KEYS.lastScanPath, path);
  // The old result goes first: its room may be what the new one needs.
  removeKey(STORAGE_KEYS.lastScanResult);
  if (!tooLarge && tryWriteText(STORAGE_KEYS.lastScanResult, JSON.stringify(result))) return "whole";
  const smaller = shortened();
  if (smaller !== null && tryWriteText(STORAGE_KEYS.lastScanResult, JSON.stringify(smaller))) return "shortened";
  return "none";
}

/** One side of the quick-compare pair: a drive's profile as `list_profiles` gave it. */
export interface QuickCompareSide {
  scan_id: string;
  drive_name: string;
}

/** The pair the dashboard's quick compare hands to the compare view. */
export interface QuickComparePair {
  master: QuickCompareSide;
  compare: QuickCompareSide;
}

/**
 * Stores the pair chosen on the dashboard: `velmaris_quick_compare_master`
 * and `velmaris_quick_compare_target` each hold one side as JSON
 * {"scan_id", "drive_name"} (a scan id alone cannot tell an imported copy from
 * its original).
 */
export function writeQuickCompare(pair: QuickComparePair): void {
  writeJson(STORAGE_KEYS.quickCompareMaster, pair.master);
  writeJson(STORAGE_KEYS.quickCompareTarget, pair.compare);
}

function parseSide(value: unknown): QuickCompareSide | null {
  if (value === null || typeof value !== "object" || Array.isArray(value)) return null;
  const { scan_id: scanId, drive_name: driveName } = value as Record<string, unknown>;
  if (typeof scanId !== "string" || typeof driveName !== "string") return null;
  return { scan_id: scanId, drive_name: driveName };
}

/** The stored pair from the two keys' JSON values; null unless both sides are whole. */
export function parseQuickCompare(master: unknown, compare: unknown): QuickComparePair | null {
  const masterSide = parseSide(master);
  const compareSide = parseSide(compare);
  return masterSide === null || compareSide === null ? null : { master: masterSide, compare: compareSide };
}

/**
 * The pair the dashboard handed over, read once: both keys are removed
 * whatever they held. Null when there is no whole pair (nothing chosen, only
 * one side, or a value of another form).
 */
export function readQuickCompare(): QuickComparePair | null {
  const pair = parseQuickCompare(readJson(STORAGE_KEYS.quickCompareMaster), readJson(STORAGE_KEYS.quickCompareTarget));
  removeKey(STORAGE_KEYS.quickCompareMaster);
  removeKey(STORAGE_KEYS.quickCompareTarget);
  return pair;
}

/** The last two-drive comparison as stored JSON (read it with the compare view's parser). */
export function readLastCompareJson(): unknown {
  return readJson(STORAGE_KEYS.lastCompare);
}

export function writeLastCompare(result: unknown): void {
  writeJson(STORAGE_KEYS.lastCompare, result);
}
