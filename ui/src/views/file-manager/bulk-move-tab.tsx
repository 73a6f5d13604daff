import { useState } from "react";
import { FolderInput } from "lucide-react";
import { FailedItemsList } from "@/components/failed-items-list";
import { PrimaryButton } from "@/components/ui/primary-button";
import { useRounds } from "@/hooks/use-rounds";
import { useToast } from "@/hooks/use-toast";
import type { FailedItem } from "@/lib/failed-items";
import { open, openOne } from "@/shell/dialog";
import { invoke, rejectionText } from "@/shell/invoke";
import {
  bulkMoveFailures,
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
  // The files the last move could not move, with the command's reasons.
  const [failures, setFailures] = useState<FailedItem[]>([]);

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
    setFailures([]);
    try {
      const requests = moveRequests(files, folder);
      const result = await invoke("bulk_move_files", { moves: requests });
      if (!current()) return;
      const shown = bulkMoveToast(result);
      toast(shown.type, shown.message);
      // The files that did not move stay picked, so they can be tried again.
      const failed = bulkMoveFailures(requests, result);
      setFailures(failed.items);
      setFiles(failed.keep);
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
        <FailedItemsList title="Files not moved" items={failures} />
      </div>
    </TabPanel>
  );
}
