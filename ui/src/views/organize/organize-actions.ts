// The Clean Up view's actions. Each asks first, sends only what lies below
// the chosen profile's drive path, reports in a toast and answers the items
// it could not handle, for its section to list; the files are moved by the
// native commands alone.
import { useMemo } from "react";
import { readLeftBehind } from "@/components/merge-left-behind";
import { useToast } from "@/hooks/use-toast";
import { batchToast, failedLines, type FailedItem } from "@/lib/failed-items";
import { isMergeAnswer, mergeQuestion, mergeReport, renameFailureType } from "@/lib/merge-report";
import { joinPath } from "@/lib/picker";
import { ask } from "@/shell/dialog";
import { invoke, rejectionText } from "@/shell/invoke";
import type { FileMove } from "@/types/organize";
import type { FolderInfo, ScanProfile, ScatteredGroup, WizardActionResult } from "@/types/records";
import {
  parentOf,
  pathsBelow,
  scatteredDestination,
  scatteredMoves,
  sUnlessOne,
  sWhenMany,
  topFolderNames,
  type JunkPlan,
} from "@/views/organize/organize-figures";

const REVERSIBLE = "This is reversible — files go to .kelv_trash on the drive.";

/**
 * A card's outcome: the message it shows (a warning when the merge left
 * something behind or a folder failed, listed in `items`), or the error.
 */
export type CardOutcome = { message: string; warning: boolean; items: FailedItem[] } | { error: string };

/** Each batch answers the items it could not handle (none after No or a rejected call). */
export interface OrganizeActions {
  cleanAllJunk: (plan: JunkPlan) => Promise<FailedItem[]>;
  trashSuspicious: (paths: readonly string[]) => Promise<FailedItem[]>;
  deleteEmptyFolders: (paths: readonly string[]) => Promise<FailedItem[]>;
  cleanMetadata: (folderCount: number) => Promise<FailedItem[]>;
  moveScattered: (group: ScatteredGroup) => Promise<FailedItem[]>;
  /** Trashes one folder of a duplicate group (no question: the card's own button). */
  trashFolder: (path: string) => Promise<CardOutcome>;
  /**
   * Asks first, then merges the folders, one by one, into the kept folder's
   * name, and reads what each left behind; the first failure stops. A failure
   * after some folder merged is reported with what was done, the failed
   * folder listed with its reason. Null after No.
   */
  mergeFolders: (folders: readonly FolderInfo[], keptName: string) => Promise<CardOutcome | null>;
}

/**
 * The actions on `profile`'s drive. `onTrashed` hears of every call that
 * moved something into the drive's trash, with the drive path its undo takes.
 */
export function useOrganizeActions(profile: ScanProfile, onTrashed: (drivePath: string) => void): OrganizeActions {
  const { toast } = useToast();
  return useMemo(() => {
    const drivePath = profile.drive_path;

    const trash = async (paths: readonly string[]): Promise<WizardActionResult> => {
      const result = await invoke("wizard_delete_folders", { drivePath, paths: [...paths] });
      if (result.items_processed > 0) onTrashed(drivePath);
      return result;
    };

    const toastBatch = (text: string, errors: readonly string[]): FailedItem[] => {
      const shown = batchToast(text, errors.length);
      toast(shown.type, shown.message);
      return failedLines(errors);
    };

    return {
      async cleanAllJunk(plan) {
        const n = plan.paths.length;
        const question = `Move ${n} junk folders (${plan.files} files) to .kelv_trash?\n\n${REVERSIBLE}`;
        if (!(await ask(question, { title: "Clean All Junk", kind: "warning" }))) return [];
        try {
          const result = await trash(plan.paths);
          return toastBatch(`Cleaned ${result.items_processed} folders`, result.errors);
        } catch (reason) {
          toast("error", `Clean failed: ${rejectionText(reason)}`);
          return [];
        }
      },

      async trashSuspicious(paths) {
        const n = paths.length;
        const question = `Move ${n} suspicious/non-DJ folder${sWhenMany(n)} to .kelv_trash?\n\n${REVERSIBLE}`;
        if (!(await ask(question, { title: "Trash Suspicious Folders", kind: "warning" }))) return [];
        try {
          const result = await trash(paths);
          const done = result.items_processed;
          return toastBatch(`Trashed ${done} folder${sUnlessOne(done)}`, result.errors);
        } catch (reason) {
          toast("error", `Trash failed: ${rejectionText(reason)}`);
          return [];
        }
      },

      async deleteEmptyFolders(paths) {
        const n = paths.length;
        const question = `Delete ${n} empty folder${sWhenMany(n)}? This cannot be undone.`;
        if (!(await ask(question, { title: "Delete Empty Folders", kind: "warning" }))) return [];
        try {
          const result = await invoke("delete_empty_folders", { paths: [...paths] });
          return toastBatch(`Deleted ${result.succeeded} folder${sUnlessOne(result.succeeded)}`, result.errors);
        } catch (reason) {
          toast("error", `Delete failed: ${rejectionText(reason)}`);
          return [];
        }
      },

      async cleanMetadata(folderCount) {
        if (folderCount === 0) return [];
        const question =
          "Delete ALL ._ metadata files on this drive?\n\n" +
          "These are macOS resource fork files — not real content. This frees space and prevents move/copy errors.";
        if (!(await ask(question, { title: "Clean Metadata Files", kind: "warning" }))) return [];
        try {
          // Bounded by the scanned drive or folder itself, never a folder above it.
          const result = await invoke("clean_metadata_files", { drivePath });
          return toastBatch(`Cleaned ${result.succeeded} metadata files`, result.errors);
        } catch (reason) {
          toast("error", rejectionText(reason));
          return [];
        }
      },

      async moveScattered(group) {
        const location = group.expected_locations[0];
        const first = group.scattered_files[0];
        if (location === undefined || first === undefined) return [];
        const n = pathsBelow(
          group.scattered_files.map((file) => file.path),
          drivePath,
        ).length;
        if (n === 0) return [];
        const question = `Move ${n} ${group.category} file${sWhenMany(n)} to ${location}?`;
        if (!(await ask(question, { title: "Move Files", kind: "info" }))) return [];
        try {
          const breakdown = await invoke("get_type_folder_breakdown", {
            scanId: profile.scan_id,
            driveName: profile.drive_name,
            mediaType: first.media_type,
          });
          const destination = scatteredDestination(drivePath, location, topFolderNames(breakdown, drivePath));
          const moves: FileMove[] = scatteredMoves(group.scattered_files, drivePath, destination);
          const result = await invoke("move_scattered_files", { moves });
          return toastBatch(`Moved ${result.succeeded} file${sUnlessOne(result.succeeded)}`, result.errors);
        } catch (reason) {
          toast("error", `Move failed: ${rejectionText(reason)}`);
          return [];
        }
      },

      async trashFolder(path) {
        try {
          const result = await trash([path]);
          if (result.items_processed > 0) return { message: "Moved to .kelv_trash", warning: false, items: [] };
          return { error: result.errors[0] ?? "Folder not found" };
        } catch (reason) {
          return { error: rejectionText(reason) };
        }
      },

      async mergeFolders(folders, keptName) {
        if (!(await ask(mergeQuestion(folders.length, keptName), { title: "Merge All", kind: "warning" }))) return null;
        const answers: string[] = [];
        const leftBehind: FailedItem[] = [];
        const failed: FailedItem[] = [];
        for (const folder of folders) {
          try {
            const answer = await invoke("wizard_rename_folder", { drivePath, oldPath: folder.path, newName: keptName });
            answers.push(answer);
            if (isMergeAnswer(answer)) {
              leftBehind.push(...(await readLeftBehind(folder.path, joinPath(parentOf(folder.path), keptName))));
            }
          } catch (reason) {
            // Nothing done yet: the refusal alone (a folder that already had
            // the name is a warning, not an error). Else what the earlier
            // folders did is reported with it.
            const text = rejectionText(reason);
            if (answers.length === 0) {
              return renameFailureType(text) === "warning" ? { message: text, warning: true, items: [] } : { error: text };
            }
            failed.push({ name: folder.path, reason: text });
            break;
          }
        }
        const shown = mergeReport(answers, leftBehind.length, failed.length, `Merged 0 folders into ${keptName}`);
        toast(shown.type, shown.message);
        return { message: shown.message, warning: shown.type === "warning", items: [...failed, ...leftBehind] };
      },
    };
  }, [profile, toast, onTrashed]);
}
