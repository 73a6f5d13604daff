// The Clean Up view's own figures: which paths an action may send, where
// scattered files go, which folders a merge takes, and the texts it shows.
import type {
  DuplicateFolderGroup,
  FolderInfo,
  OrganizeAnalysis,
  ScatteredFile,
  TypeFolderEntry,
} from "@/types/records";

/** The root without its trailing "/" ("" for "/" itself). */
function trimmedRoot(root: string): string {
  let end = root.length;
  while (end > 0 && root[end - 1] === "/") end -= 1;
  return root.slice(0, end);
}

/**
 * True when `path` names something strictly below the folder `root` (the
 * chosen profile's drive path): it begins with the root and a "/", names
 * more than the root, and no component of the rest is "." or "..". A summary
 * line of the analysis ("… (across all folders)", "... and 3 more") is no
 * such path, and neither is the root itself.
 */
export function isStrictlyBelow(path: string, root: string): boolean {
  if (root === "" || path.includes("\0") || root.includes("\0")) return false;
  const prefix = `${trimmedRoot(root)}/`;
  if (!path.startsWith(prefix)) return false;
  const rest = path.slice(prefix.length).split("/");
  if (rest.some((part) => part === "." || part === "..")) return false;
  return rest.some((part) => part !== "");
}

/** The paths of `paths` strictly below `root`, each once, in their first order. */
export function pathsBelow(paths: readonly string[], root: string): string[] {
  const seen = new Set<string>();
  const kept: string[] = [];
  for (const path of paths) {
    if (seen.has(path) || !isStrictlyBelow(path, root)) continue;
    seen.add(path);
    kept.push(path);
  }
  return kept;
}

/** The folder that holds `path`: the text before its last "/" ("/" for a path directly under "/"). */
export function parentOf(path: string): string {
  const slash = path.lastIndexOf("/");
  if (slash < 0) return "";
  if (slash === 0) return "/";
  return path.slice(0, slash);
}

/** An expected location of the analysis as a bare folder name ("karaoke/" → "karaoke"). */
export function locationName(location: string): string {
  return trimmedRoot(location);
}

/** The names of the drive's top-level folders in a type breakdown, fullest first; the root's own entry left out. */
export function topFolderNames(entries: readonly TypeFolderEntry[], drivePath: string): string[] {
  return entries
    .filter((entry) => entry.folder_name !== "" && entry.folder_path !== drivePath)
    .map((entry) => entry.folder_name);
}

/**
 * The folder that receives a scattered group: the drive path, "/", and the
 * expected location without its trailing "/", spelled as an existing
 * top-level folder of the drive whose name differs only in letter case
 * (the exact name first, else the fullest such folder), so that on a
 * case-sensitive file system the files join that folder instead of a new
 * one beside it.
 */
export function scatteredDestination(drivePath: string, location: string, topFolders: readonly string[]): string {
  const name = locationName(location);
  let chosen = topFolders.find((folder) => folder === name);
  if (chosen === undefined) {
    const lower = name.toLowerCase();
    chosen = topFolders.find((folder) => folder.toLowerCase() === lower) ?? name;
  }
  return `${trimmedRoot(drivePath)}/${chosen}`;
}

/** The scattered files of a group that lie below the drive, as moves into `destination`. */
export function scatteredMoves(
  files: readonly ScatteredFile[],
  drivePath: string,
  destination: string,
): { source_path: string; destination_folder: string }[] {
  return pathsBelow(
    files.map((file) => file.path),
    drivePath,
  ).map((source) => ({ source_path: source, destination_folder: destination }));
}

/** The folder kept by a duplicate group: the one with the most files, the first of them on a tie (-1 for none). */
export function keptFolderIndex(folders: readonly FolderInfo[]): number {
  let kept = -1;
  folders.forEach((folder, index) => {
    if (kept < 0 || folder.file_count > (folders[kept]?.file_count ?? 0)) kept = index;
  });
  return kept;
}

export interface MergePlan {
  /** The kept folder's place in the group, -1 for an empty group. */
  kept: number;
  /**
   * The other folders in the kept folder's own parent, below the drive, in
   * group order: only these merge into it (a rename within their parent).
   * A folder elsewhere would only be renamed where it lies.
   */
  candidates: FolderInfo[];
}

export function mergePlan(group: DuplicateFolderGroup, drivePath: string): MergePlan {
  const kept = keptFolderIndex(group.folders);
  const keptFolder = group.folders[kept];
  if (keptFolder === undefined || !isStrictlyBelow(keptFolder.path, drivePath)) return { kept, candidates: [] };
  const parent = parentOf(keptFolder.path);
  const candidates = group.folders.filter(
    (folder, index) =>
      index !== kept &&
      folder.path !== keptFolder.path &&
      parentOf(folder.path) === parent &&
      isStrictlyBelow(folder.path, drivePath),
  );
  return { kept, candidates };
}

export interface FolderChip {
  folder: string;
  count: number;
}

/** The source folders of scattered files, most files first (ties in first-seen order): the first `limit`, and how many more. */
export function sourceFolderChips(
  files: readonly ScatteredFile[],
  limit = 10,
): { chips: FolderChip[]; more: number } {
  const counts = new Map<string, number>();
  for (const file of files) counts.set(file.folder, (counts.get(file.folder) ?? 0) + 1);
  const all = [...counts].map(([folder, count]) => ({ folder, count })).sort((a, b) => b.count - a.count);
  return { chips: all.slice(0, limit), more: Math.max(0, all.length - limit) };
}

/** The entries of a media-type breakdown, largest count first, each type with its first "_" shown as a blank. */
export function breakdownChips(breakdown: Readonly<Record<string, number>>): FolderChip[] {
  return Object.entries(breakdown)
    .map(([type, count]) => ({ folder: type.replace("_", " "), count }))
    .sort((a, b) => b.count - a.count);
}

export interface JunkPlan {
  /** The junk paths below the drive, each once: what "Clean All Junk" trashes. */
  paths: string[];
  /** Their files, as the analysis counted them. */
  files: number;
}

/**
 * The cleanup targets' items that can be trashed: real paths below the
 * drive. Summary items (the Finder-files line, "... and N more") are left
 * out, and so are their files.
 */
export function junkPlan(analysis: OrganizeAnalysis, drivePath: string): JunkPlan {
  const seen = new Set<string>();
  const paths: string[] = [];
  let files = 0;
  for (const target of analysis.cleanup_targets) {
    for (const item of target.items) {
      if (seen.has(item.path) || !isStrictlyBelow(item.path, drivePath)) continue;
      seen.add(item.path);
      paths.push(item.path);
      files += item.file_count;
    }
  }
  return { paths, files };
}

/** True when the analysis found nothing to show. */
export function looksClean(analysis: OrganizeAnalysis): boolean {
  return (
    analysis.cleanup_targets.length === 0 &&
    analysis.empty_folders.length === 0 &&
    analysis.duplicate_folders.length === 0 &&
    analysis.scattered_content.length === 0 &&
    analysis.suspicious_folders.length === 0 &&
    !hasSecondRow(analysis)
  );
}

/** True when any finding of the second tile row is present. */
export function hasSecondRow(analysis: OrganizeAnalysis): boolean {
  return (
    analysis.case_collisions.length > 0 ||
    analysis.mislabeled_folders.length > 0 ||
    analysis.metadata_junk.total_files > 0 ||
    analysis.misspelled_folders.length > 0 ||
    analysis.split_dj_sets.length > 0
  );
}

/** "s" when n is above 1. */
export function sWhenMany(n: number): string {
  return n > 1 ? "s" : "";
}

/** "s" unless n is 1. */
export function sUnlessOne(n: number): string {
  return n === 1 ? "" : "s";
}

/** The match figure of a misspelled folder: the confidence as a whole percentage. */
export function matchPercent(confidence: number | null): number {
  return Math.round((confidence ?? 0) * 100);
}
