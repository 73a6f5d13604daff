import { useState } from "react";
import { FolderInput } from "lucide-react";
import { PrimaryButton } from "@/components/ui/primary-button";
import { useRounds } from "@/hooks/use-rounds";
import { useToast } from "@/hooks/use-toast";
import { open, openOne } from "@/shell/dialog";
import { invoke, rejectionText } from "@/shell/invoke";
import {
  bulkMoveToast,
  moveButtonLabel,
  moveRequests,
  pickedFilesLabel,
  pickedPaths,
} from "@/views/file-manager/file-manager-figures";
import { PathButton, TabPanel } from "@/views/file-manager/parts";

/** Picked files moved into one folder; nothing at the destination is replaced. */
export function BulkMoveTab() {
  const { toast } = useToast();
  const rounds = useRounds();
  // The pickers' own rounds: a pick never drops the answer of a running move.
  const picks = useRounds();
  const [files, setFiles] = useState<string[]>([]);
  const [folder, setFolder] = useState<string | null>(null);
  const [busy, setBusy] = useState(false);

  const pickFiles = async () => {
    const current = picks.start();
    try {
      const picked = pickedPaths(await open({ multiple: true, title: "Select files to move" }));
      if (picked !== null && current()) setFiles(picked);
    } catch (reason) {
      if (current()) toast("error", rejectionText(reason));
    }
  };

  const pickFolder = async () => {
    const current = picks.start();
    try {
      const picked = await openOne({ directory: true, title: "Select destination folder" });
      if (picked !== null && current()) setFolder(picked);
    } catch (reason) {
      if (current()) toast("error", rejectionText(reason));
    }
  };

  const move = async () => {
    if (busy || files.length === 0 || folder === null) return;
    const current = rounds.start();
    setBusy(true);
    try {
      const result = await invoke("bulk_move_files", { moves: moveRequests(files, folder) });
      if (!current()) return;
      const shown = bulkMoveToast(result);
      toast(shown.type, shown.message);
      // A move that failed for every file keeps the pick, so it can be retried.
      if (result.moved > 0) setFiles([]);
    } catch (reason) {
      if (current()) toast("error", rejectionText(reason));
    } finally {
      if (current()) setBusy(false);
    }
  };

  return (
    <TabPanel label="Bulk Move" intro="Select files and move them to a destination folder in one click.">
      <div className="flex max-w-2xl flex-col gap-3">
        <PathButton text={pickedFilesLabel(files.length)} chosen={files.length > 0} disabled={busy} onClick={() => void pickFiles()} />
        <PathButton
          text={folder ?? "Select destination folder..."}
          chosen={folder !== null}
          disabled={busy}
          onClick={() => void pickFolder()}
        />
        <div>
          <PrimaryButton onClick={() => void move()} disabled={busy || files.length === 0 || folder === null} busy={busy}>
            {!busy && <FolderInput className="h-4 w-4" aria-hidden="true" />}
            {moveButtonLabel(files.length)}
          </PrimaryButton>
        </div>
      </div>
    </TabPanel>
  );
}
