// The server's file system as velmaris-web's in-page picker sees it:
// GET /browse/places and GET /browse/list with the run's key, and POST
// /browse/mkdir for its New Folder. Only the browser host has these routes;
// the desktop host's dialogs are native.
import { webHostBridge } from "@/shell/bridge";

export interface PickerEntry {
  name: string;
  /** A folder, or a symlink to one. */
  folder: boolean;
  /** False for a name that is not UTF-8 (shown with U+FFFD; cannot be chosen). */
  usable: boolean;
}

export interface PickerListing {
  /** The folder listed, lexically normal. */
  path: string;
  /** Folders first, then files, each in the byte order of their names. */
  entries: PickerEntry[];
}

export interface PickerPlaces {
  home: string;
  /** The volume roots that exist ("/media", "/mnt", ...). */
  volumes: string[];
}

async function requestJson(path: string, method: "GET" | "POST" = "GET"): Promise<unknown> {
  const bridge = webHostBridge();
  if (bridge === null) throw "Not running inside Velmaris";
  const answer = await bridge.keyedRequest(path, { method, headers: {} }, true);
  if ("json" in answer) return answer.json;
  if (answer.status === 200) return JSON.parse(answer.text) as unknown;
  throw answer.text === "" ? `HTTP status ${answer.status}` : answer.text;
}

/** HOME and the volume roots. Rejects with the failure text. */
export async function pickerPlaces(): Promise<PickerPlaces> {
  return (await requestJson("/browse/places")) as PickerPlaces;
}

/**
 * The entries of the folder `path`. Rejects with the server's text: "Not a
 * directory", "No such file or directory", "Permission denied", ...
 */
export async function listPickerFolder(path: string, showHidden: boolean): Promise<PickerListing> {
  const query = `path=${encodeURIComponent(path)}${showHidden ? "&hidden=1" : ""}`;
  const answer = (await requestJson(`/browse/list?${query}`)) as PickerListing | { error: string };
  if ("error" in answer) throw answer.error;
  return answer;
}

/**
 * Makes the empty folder `name` (one name, taken exactly as typed) inside the
 * folder `parent`, never replacing anything; resolves with its path. Rejects
 * with the server's text: "Enter a name for the new folder", "A folder name
 * cannot contain \"/\"", "A file or folder named \"{name}\" already exists",
 * "Permission denied", ...
 */
export async function makePickerFolder(parent: string, name: string): Promise<string> {
  const query = `path=${encodeURIComponent(parent)}&name=${encodeURIComponent(name)}`;
  const answer = (await requestJson(`/browse/mkdir?${query}`, "POST")) as { path: string } | { error: string };
  if ("error" in answer) throw answer.error;
  return answer.path;
}
