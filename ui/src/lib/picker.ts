// The in-page file picker's pure rules: paths, where it opens, which entries
// it offers, how a save name is completed, and the answers it gives (those of
// the native dialogs it stands in for).
import type { PickerEntry } from "@/shell/browse";
import type { DialogFilter } from "@/shell/dialog";

/** `name` inside `folder` ("/" joins without a doubled slash). */
export function joinPath(folder: string, name: string): string {
  return folder.endsWith("/") ? `${folder}${name}` : `${folder}/${name}`;
}

/** The folder that holds `path`; null for "/" (or a path without "/"). */
export function parentPath(path: string): string | null {
  const trimmed = path.length > 1 ? path.replace(/\/+$/u, "") : path;
  const slash = trimmed.lastIndexOf("/");
  if (slash < 0 || trimmed === "/") return null;
  return slash === 0 ? "/" : trimmed.slice(0, slash);
}

/** The last component of `path`. */
export function baseName(path: string): string {
  const trimmed = path.replace(/\/+$/u, "");
  return trimmed.slice(trimmed.lastIndexOf("/") + 1);
}

/** A place to open at: a folder to list, and a name to propose or select in it. */
export interface PickerStart {
  folder: string;
  name: string;
}

/**
 * Where the picker tries to open, in order, until one folder lists. Without a
 * default path: the folder this kind of picker last answered in (`last`),
 * HOME, "/". With one: the default path as a folder; else its folder, with
 * its name proposed (save) or selected (open); else HOME with that name;
 * else "/". A relative default path (a bare name) is taken under `last`, or
 * under HOME, as the native dialogs take a bare name.
 */
export function startCandidates(defaultPath: string | undefined, home: string, last?: string): PickerStart[] {
  const candidates: PickerStart[] = [];
  if (defaultPath !== undefined && defaultPath !== "") {
    const absolute = defaultPath.startsWith("/") ? defaultPath : joinPath(last ?? home, defaultPath);
    const name = baseName(absolute);
    candidates.push({ folder: absolute, name: "" });
    const parent = parentPath(absolute);
    if (parent !== null) candidates.push({ folder: parent, name });
    candidates.push({ folder: home, name });
  } else {
    if (last !== undefined) candidates.push({ folder: last, name: "" });
    candidates.push({ folder: home, name: "" });
  }
  candidates.push({ folder: "/", name: "" });
  return candidates;
}

/**
 * The folder a picker reopens at after it answered `answer`: the chosen
 * folder itself (the first of several), or the folder that holds the chosen
 * file.
 */
export function answerFolder(mode: PickerMode, answer: string | readonly string[]): string | null {
  const first = typeof answer === "string" ? answer : answer[0];
  if (first === undefined) return null;
  return mode === "folders" ? first : parentPath(first);
}

/** True when `name` passes `filter` (its extensions, any case; "*" passes all). */
export function matchesFilter(name: string, filter: DialogFilter | undefined): boolean {
  if (filter === undefined || filter.extensions.length === 0) return true;
  const lower = name.toLowerCase();
  return filter.extensions.some((extension) => extension === "*" || lower.endsWith(`.${extension.toLowerCase()}`));
}

/** What the picker is for: choosing files, folders or a save path, or only showing a folder ("view"). */
export type PickerMode = "files" | "folders" | "save" | "view";

/**
 * The entries the picker shows: every folder; files that pass the filter
 * (in folder mode every file, dimmed). The list itself when nothing is left
 * out, so that a folder of 100,000 entries costs no copy.
 */
export function shownEntries(
  entries: readonly PickerEntry[],
  mode: PickerMode,
  filter: DialogFilter | undefined,
): readonly PickerEntry[] {
  if (mode === "folders" || filter === undefined || filter.extensions.includes("*")) return entries;
  return entries.filter((entry) => entry.folder || matchesFilter(entry.name, filter));
}

/**
 * Whether a shown entry can be chosen (or, for a folder, entered): a folder
 * in every mode, a file only when picking or saving files; never a name that
 * is not UTF-8.
 */
export function isChoosable(entry: PickerEntry, mode: PickerMode): boolean {
  return entry.usable && (entry.folder || mode !== "folders");
}

/**
 * A save name completed by the only filter's first extension when the name
 * has none ("profile" → "profile.json"); unchanged otherwise (several
 * filters, no filter, a "*" filter, or a name with an extension).
 */
export function completeSaveName(name: string, filters: readonly DialogFilter[] | undefined): string {
  if (filters === undefined || filters.length !== 1) return name;
  const extension = filters[0]?.extensions[0];
  if (extension === undefined || extension === "*" || extension === "") return name;
  const dot = name.lastIndexOf(".");
  if (dot > 0 && dot < name.length - 1) return name;
  return `${name.endsWith(".") ? name.slice(0, -1) : name}.${extension}`;
}

/** The open dialog's answer for the chosen paths: one path, or a list when several may be chosen. */
export function openAnswer(chosen: readonly string[], multiple: boolean): string | string[] | null {
  if (chosen.length === 0) return null;
  return multiple ? [...chosen] : (chosen[0] as string);
}

/** The default title of each mode. */
export function pickerTitle(mode: PickerMode, multiple: boolean): string {
  if (mode === "view") return "Folder";
  if (mode === "folders") return multiple ? "Select Folders" : "Select Folder";
  if (mode === "save") return "Save File";
  return multiple ? "Open Files" : "Open File";
}

export interface MessageButton {
  label: string;
  answer: boolean | null;
  primary: boolean;
}

/** The buttons of a message, in their order on screen, with their answers. */
export function messageButtons(buttons: string | undefined): MessageButton[] {
  if (buttons === "YesNo") {
    return [
      { label: "No", answer: false, primary: false },
      { label: "Yes", answer: true, primary: true },
    ];
  }
  if (buttons === "OkCancel") {
    return [
      { label: "Cancel", answer: false, primary: false },
      { label: "OK", answer: true, primary: true },
    ];
  }
  return [{ label: "OK", answer: null, primary: true }];
}
