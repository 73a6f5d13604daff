// The eighteen views: ids, sidebar placement, window titles and palette
// entries, in the order the sidebar and the palette list them.

export const VIEW_IDS = [
  "dashboard",
  "scan",
  "compare",
  "sync",
  "wizard",
  "diagnostics",
  "organize",
  "reorg",
  "corrupt",
  "songbook",
  "brandhealth",
  "filemanager",
  "fleet",
  "insurance",
  "driveops",
  "automation",
  "drives",
  "settings",
] as const;

export type ViewId = (typeof VIEW_IDS)[number];

export const GROUPS = ["Core", "Tools", "Fleet", "System"] as const;
export type GroupLabel = (typeof GROUPS)[number];

/** Groups shown open when nothing is stored. */
export const GROUPS_OPEN_BY_DEFAULT: readonly GroupLabel[] = ["Core"];

export interface ViewInfo {
  id: ViewId;
  group: GroupLabel;
  label: string;
  tip: string;
  windowTitle: string;
  paletteLabel: string;
  keywords: string;
}

export const VIEWS: readonly ViewInfo[] = [
  { id: "dashboard", group: "Core", label: "Dashboard", tip: "Stats, upcoming gigs, library value", windowTitle: "Dashboard", paletteLabel: "Dashboard", keywords: "home overview stats" },
  { id: "scan", group: "Core", label: "Scan Drive", tip: "Catalog a drive or folder", windowTitle: "Scan Drive", paletteLabel: "Scan Drive", keywords: "scan folder index catalog" },
  { id: "compare", group: "Core", label: "Compare", tip: "See differences between drives", windowTitle: "Compare", paletteLabel: "Compare Drives", keywords: "compare diff match" },
  { id: "sync", group: "Core", label: "Sync Drives", tip: "Copy files between drives", windowTitle: "Sync Drives", paletteLabel: "Sync Drives", keywords: "sync copy rsync backup package" },
  { id: "wizard", group: "Core", label: "Clean Up Wizard", tip: "Step-by-step drive cleanup with preview", windowTitle: "Clean Up Wizard", paletteLabel: "Clean Up Wizard", keywords: "cleanup wizard clean organize junk remove speed test benchmark" },
  { id: "diagnostics", group: "Tools", label: "Drive Health", tip: "Check drive health, changelog, duplicates", windowTitle: "Drive Health", paletteLabel: "Drive Health", keywords: "health drive changelog duplicates format upgrades disk" },
  { id: "organize", group: "Tools", label: "Clean Up", tip: "Find junk, empty folders, scattered files", windowTitle: "Clean Up", paletteLabel: "Clean Up", keywords: "organize cleanup junk empty folders scattered" },
  { id: "reorg", group: "Tools", label: "Reorganize", tip: "Smart drive reorganization planner", windowTitle: "Reorganize Drive", paletteLabel: "Reorganize", keywords: "reorganize plan simulate move" },
  { id: "corrupt", group: "Tools", label: "Corrupt Files", tip: "Detect and quarantine bad files", windowTitle: "Corrupt Files", paletteLabel: "Corrupt Files", keywords: "corrupt broken zero-byte quarantine" },
  { id: "songbook", group: "Tools", label: "Songbook", tip: "Generate searchable karaoke songbook", windowTitle: "Songbook", paletteLabel: "Songbook", keywords: "songbook karaoke song list generate" },
  { id: "brandhealth", group: "Tools", label: "Brand Report", tip: "Karaoke brand distribution analysis", windowTitle: "Brand Report", paletteLabel: "Brand Report", keywords: "brand karaoke quality distribution" },
  { id: "filemanager", group: "Tools", label: "Move & Organize", tip: "Bulk move, tag, find duplicates across drives", windowTitle: "Move & Organize", paletteLabel: "Move & Organize", keywords: "file move tag duplicate missing template organize bulk" },
  { id: "fleet", group: "Fleet", label: "DJ Fleet", tip: "Manage contractor DJs and drive assignments", windowTitle: "DJ Fleet", paletteLabel: "DJ Fleet", keywords: "fleet contractor checkout checkin assignment" },
  { id: "insurance", group: "Fleet", label: "Insurance", tip: "Replacement value report and hardware recs", windowTitle: "Insurance", paletteLabel: "Insurance", keywords: "insurance value hardware virtual dj replacement" },
  { id: "driveops", group: "System", label: "Backup & Clone", tip: "Clone, backup, merge drives, space analysis", windowTitle: "Backup & Clone", paletteLabel: "Backup & Clone", keywords: "clone backup space merge audit activity log trail" },
  { id: "automation", group: "System", label: "Automation", tip: "Quarantine rules, watch folders, scheduled scans", windowTitle: "Automation", paletteLabel: "Automation", keywords: "automation rules watch folder scheduled scan quarantine" },
  { id: "drives", group: "System", label: "Drive Profiles", tip: "View and export saved drive scans", windowTitle: "Drive Profiles", paletteLabel: "Drive Profiles", keywords: "drives profiles export import" },
  { id: "settings", group: "System", label: "Settings", tip: "App settings, database, quarantine manager", windowTitle: "Settings", paletteLabel: "Settings", keywords: "settings preferences theme database quarantine" },
];

export function isViewId(id: string): id is ViewId {
  return (VIEW_IDS as readonly string[]).includes(id);
}

/** The view's entry; null for an id that is not in the table. */
export function viewInfo(id: string): ViewInfo | null {
  return VIEWS.find((view) => view.id === id) ?? null;
}

/** "Velmaris — " and the view's window title; "Dashboard" for unknown ids. */
export function windowTitleFor(id: string): string {
  return `Velmaris — ${viewInfo(id)?.windowTitle ?? "Dashboard"}`;
}

/** The views whose palette label, keywords or group contain the query. */
export function filterPalette(query: string): readonly ViewInfo[] {
  const needle = query.trim().toLowerCase();
  if (needle === "") return VIEWS;
  return VIEWS.filter(
    (view) =>
      view.paletteLabel.toLowerCase().includes(needle) ||
      view.keywords.toLowerCase().includes(needle) ||
      view.group.toLowerCase().includes(needle),
  );
}

/**
 * Whether a sidebar group shows collapsed: the group of the current view is
 * always open; otherwise the stored map decides, and without one a group is
 * collapsed unless it is open by default.
 */
export function isGroupCollapsed(
  group: GroupLabel,
  stored: Readonly<Record<string, boolean>> | null,
  currentView: string,
): boolean {
  if (viewInfo(currentView)?.group === group) return false;
  if (stored === null) return !GROUPS_OPEN_BY_DEFAULT.includes(group);
  return stored[group] === true;
}
