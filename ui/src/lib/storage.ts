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
  try {
    window.localStorage.setItem(key, value);
  } catch {
    // Full or refused storage: the value is dropped.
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

/** Keeps the path and result of the last single scan. */
export function writeLastScan(path: string, result: unknown): void {
  writeJson(STORAGE_KEYS.lastScanResult, result);
  writeText(STORAGE_KEYS.lastScanPath, path);
}

/** The two scan ids the dashboard's quick compare hands to the compare view. */
export function writeQuickCompare(masterScanId: string, targetScanId: string): void {
  writeText(STORAGE_KEYS.quickCompareMaster, masterScanId);
  writeText(STORAGE_KEYS.quickCompareTarget, targetScanId);
}

/** A drive the dashboard's quick compare hands to the compare view. */
export interface QuickCompareDrive {
  scan_id: string;
  /** Null when the hand-over names the scan alone. */
  drive_name: string | null;
}

/**
 * A stored hand-over value: JSON {"scan_id", "drive_name"}, or a bare scan
 * id; null for a missing or empty value.
 */
export function parseQuickCompareDrive(text: string | null): QuickCompareDrive | null {
  if (text === null || text === "") return null;
  try {
    const value = JSON.parse(text) as unknown;
    if (value !== null && typeof value === "object" && !Array.isArray(value)) {
      const { scan_id: scanId, drive_name: driveName } = value as Record<string, unknown>;
      if (typeof scanId !== "string" || scanId === "") return null;
      return { scan_id: scanId, drive_name: typeof driveName === "string" ? driveName : null };
    }
  } catch {
    // Not JSON: a bare scan id.
  }
  return { scan_id: text, drive_name: null };
}

/** The quick-compare pair, each key removed as soon as it has been read. */
export function takeQuickCompare(): { master: QuickCompareDrive | null; target: QuickCompareDrive | null } {
  const master = parseQuickCompareDrive(readText(STORAGE_KEYS.quickCompareMaster));
  removeKey(STORAGE_KEYS.quickCompareMaster);
  const target = parseQuickCompareDrive(readText(STORAGE_KEYS.quickCompareTarget));
  removeKey(STORAGE_KEYS.quickCompareTarget);
  return { master, target };
}

/** The last two-drive comparison as stored JSON (read it with the compare view's parser). */
export function readLastCompareJson(): unknown {
  return readJson(STORAGE_KEYS.lastCompare);
}

export function writeLastCompare(result: unknown): void {
  writeJson(STORAGE_KEYS.lastCompare, result);
}
