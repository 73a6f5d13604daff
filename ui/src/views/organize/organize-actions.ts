// The Clean Up view's actions. Each asks first, sends only what lies below
// the chosen profile's drive path, and reports in a toast; the files are
// moved by the native commands alone.
import { useMemo } from "react";
import { useToast } from "@/hooks/use-toast";
import { ask } from "@/shell/dialog";
import { invoke, rejectionText } from "@/shell/invoke";
import type { FileMove } from "@/types/organize";
import type { FolderInfo, ScanProfile, ScatteredGroup, WizardActionResult } from "@/types/records";
import {
  batchToast,
  pathsBelow,
  scatteredDestination,
  scatteredMoves,
  sUnlessOne,
  sWhenMany,
  topFolderNames,
  type JunkPlan,
} from "@/views/organize/organize-figures";

const REVERSIBLE = "This is reversible — files go to .kelv_trash on the drive.";

/** A card's outcome: the message it shows, or the error. */
export type CardOutcome = { message: string } | { error: string };

export interface OrganizeActions {
  cleanAllJunk: (plan: JunkPlan) => Promise<void>;
  trashSuspicious: (paths: readonly string[]) => Promise<void>;
  deleteEmptyFolders: (paths: readonly string[]) => Promise<void>;
  cleanMetadata: (folderCount: number) => Promise<void>;
  moveScattered: (group: ScatteredGroup) => Promise<void>;
  /** Trashes one folder of a duplicate group (no question: the card's own button). */
  trashFolder: (path: string) => Promise<CardOutcome>;
  /** Merges the folders, one by one, into the kept folder's name; the first failure stops. */
  mergeFolders: (folders: readonly FolderInfo[], keptName: string) => Promise<CardOutcome>;
}

function warnErrors(errors: readonly string[]): void {
  if (errors.length > 0) console.warn("Clean Up:", errors.join("\n"));
}

export function useOrganizeActions(profile: ScanProfile): OrganizeActions {
  const { toast } = useToast();
  return useMemo(() => {
    const drivePath = profile.drive_path;

    const trash = (paths: readonly string[]): Promise<WizardActionResult> =>
      invoke("wizard_delete_folders", { drivePath, paths: [...paths] });

    const toastBatch = (text: string, failed: number) => {
      const shown = batchToast(text, failed);
      toast(shown.type, shown.message);
    };

    return {
      async cleanAllJunk(plan) {
        const n = plan.paths.length;
        const question = `Move ${n} junk folders (${plan.files} files) to .kelv_trash?\n\n${REVERSIBLE}`;
        if (!(await ask(question, { title: "Clean All Junk", kind: "warning" }))) return;
        try {
          const result = await trash(plan.paths);
          warnErrors(result.errors);
          toastBatch(`Cleaned ${result.items_processed} folders`, result.errors.length);
        } catch (reason) {
          toast("error", `Clean failed: ${rejectionText(reason)}`);
        }
      },

      async trashSuspicious(paths) {
        const n = paths.length;
        const question = `Move ${n} suspicious/non-DJ folder${sWhenMany(n)} to .kelv_trash?\n\n${REVERSIBLE}`;
        if (!(await ask(question, { title: "Trash Suspicious Folders", kind: "warning" }))) return;
        try {
          const result = await trash(paths);
          warnErrors(result.errors);
          const done = result.items_processed;
          toastBatch(`Trashed ${done} folder${sUnlessOne(done)}`, result.errors.length);
        } catch (reason) {
          toast("error", `Trash failed: ${rejectionText(reason)}`);
        }
      },

      async deleteEmptyFolders(paths) {
        const n = paths.length;
        const question = `Delete ${n} empty folder${sWhenMany(n)}? This cannot be undone.`;
        if (!(await ask(question, { title: "Delete Empty Folders", kind: "warning" }))) return;
        try {
          const result = await invoke("delete_empty_folders", { paths: [...paths] });
          warnErrors(result.errors);
          toastBatch(`Deleted ${result.succeeded} folder${sUnlessOne(result.succeeded)}`, result.failed);
        } catch (reason) {
          toast("error", `Delete failed: ${rejectionText(reason)}`);
        }
      },

      async cleanMetadata(folderCount) {
        if (folderCount === 0) return;
        const question =
          "Delete ALL ._ metadata files on this drive?\n\n" +
          "These are macOS resource fork files — not real content. This frees space and prevents move/copy errors.";
        if (!(await ask(question, { title: "Clean Metadata Files", kind: "warning" }))) return;
        try {
          // Bounded by the scanned drive or folder itself, never a folder above it.
          const result = await invoke("clean_metadata_files", { drivePath });
          warnErrors(result.errors);
          toastBatch(`Cleaned ${result.succeeded} metadata files`, result.failed);
        } catch (reason) {
          toast("error", rejectionText(reason));
        }
      },

      async moveScattered(group) {
        const location = group.expected_locations[0];
        const first = group.scattered_files[0];
        if (location === undefined || first === undefined) return;
        const n = pathsBelow(
          group.scattered_files.map((file) => file.path),
          drivePath,
        ).length;
        if (n === 0) return;
        const question = `Move ${n} ${group.category} file${sWhenMany(n)} to ${location}?`;
        if (!(await ask(question, { title: "Move Files", kind: "info" }))) return;
        try {
          const breakdown = await invoke("get_type_folder_breakdown", {
            scanId: profile.scan_id,
            driveName: profile.drive_name,
            mediaType: first.media_type,
          });
          const destination = scatteredDestination(drivePath, location, topFolderNames(breakdown, drivePath));
          const moves: FileMove[] = scatteredMoves(group.scattered_files, drivePath, destination);
          const result = await invoke("move_scattered_files", { moves });
          warnErrors(result.errors);
          toastBatch(`Moved ${result.succeeded} file${sUnlessOne(result.succeeded)}`, result.failed);
        } catch (reason) {
          toast("error", `Move failed: ${rejectionText(reason)}`);
        }
      },

      async trashFolder(path) {
        try {
          const result = await trash([path]);
          if (result.items_processed > 0) return { message: "Moved to .kelv_trash" };
          return { error: result.errors[0] ?? "Folder not found" };
        } catch (reason) {
          return { error: rejectionText(reason) };
        }
      },

      async mergeFolders(folders, keptName) {
        for (const folder of folders) {
          try {
            await invoke("wizard_rename_folder", { drivePath, oldPath: folder.path, newName: keptName });
          } catch (reason) {
            return { error: rejectionText(reason) };
          }
        }
        const k = folders.length;
        return { message: `Merged ${k} folder${sUnlessOne(k)} into ${keptName}` };
      },
    };
  }, [profile, toast]);
}
