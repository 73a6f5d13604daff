// Reads what a merge left in a folder, for the views that merge folders.
import type { FailedItem } from "@/lib/failed-items";
import { leftBehindItems } from "@/lib/merge-report";
import { invoke } from "@/shell/invoke";

/**
 * What stayed in `folder` after it was merged into `target`: nothing when the
 * folder is gone (the merge emptied and removed it), else its files, each
 * with whether the target already held that name.
 */
export async function readLeftBehind(folder: string, target: string): Promise<FailedItem[]> {
  let left: string[];
  try {
    left = await invoke("get_folder_filenames", { path: folder });
  } catch {
    return [];
  }
  const inTarget = await invoke("get_folder_filenames", { path: target }).catch(() => []);
  return leftBehindItems(folder, target, left, inTarget);
}
