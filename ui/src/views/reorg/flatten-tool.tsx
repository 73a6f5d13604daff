import { useEffect, useRef, useState } from "react";
import { FolderOpen, Layers } from "lucide-react";
import { FailedItemsList } from "@/components/failed-items-list";
import { StatCard } from "@/components/ui/stat-card";
import { useToast } from "@/hooks/use-toast";
import { failedLines } from "@/lib/failed-items";
import { formatCount } from "@/lib/format";
import { ask, openOne } from "@/shell/dialog";
import { isInShell } from "@/shell/in-shell";
import { invoke, rejectionText } from "@/shell/invoke";
import type { FlattenPreview, FlattenResult } from "@/types/reorg";
import { flattenQuestion, flattenResultTail, flattenToast, lastPathComponent } from "@/views/reorg/reorg-figures";

const SECONDARY_BUTTON =
  "rounded-md bg-kelv-surface-light px-4 py-2 text-sm text-kelv-text hover:bg-kelv-surface-lighter disabled:opacity-50";
const PRIMARY_BUTTON =
  "rounded-md bg-kelv-yellow px-4 py-2 text-sm font-semibold text-kelv-black hover:bg-kelv-yellow-dim disabled:opacity-50";

/** "Flatten Folder": a folder's preview, then, once confirmed, its files moved up to it. */
export function FlattenTool() {
  const { toast } = useToast();
  const [folder, setFolder] = useState("");
  const [preview, setPreview] = useState<FlattenPreview | null>(null);
  const [result, setResult] = useState<FlattenResult | null>(null);
  const [busy, setBusy] = useState(false);
  // Answers that arrive after the view is left change nothing.
  const live = useRef(true);
  useEffect(() => {
    live.current = true;
    return () => {
      live.current = false;
    };
  }, []);

  const pick = async () => {
    try {
      const chosen = await openOne({ directory: true, title: "Select folder to flatten" });
      if (chosen === null || !live.current) return;
      setFolder(chosen);
      setPreview(null);
      setResult(null);
    } catch (reason) {
      if (live.current) toast("error", rejectionText(reason));
    }
  };

  const runPreview = async () => {
    setBusy(true);
    try {
      const answer = await invoke("flatten_folder_preview", { folderPath: folder });
      if (live.current) setPreview(answer);
    } catch (reason) {
      if (live.current) toast("error", rejectionText(reason));
    } finally {
      if (live.current) setBusy(false);
    }
  };

  const flatten = async () => {
    setBusy(true);
    try {
      const confirmed = await ask(flattenQuestion(folder), { title: "Confirm Flatten", kind: "warning" });
      if (!confirmed || !live.current) return;
      const answer = await invoke("flatten_folder", { folderPath: folder });
      if (!live.current) return;
      const shown = flattenToast(answer);
      toast(shown.type, shown.message);
      setResult(answer);
    } catch (reason) {
      if (live.current) toast("error", rejectionText(reason));
    } finally {
      if (live.current) setBusy(false);
    }
  };

  const clear = () => {
    setFolder("");
    setPreview(null);
    setResult(null);
  };

  return (
    <section aria-label="Flatten Folder" className="mb-8 rounded-lg border border-kelv-surface-lighter bg-kelv-surface p-5">
      <h2 className="mb-4 flex items-center gap-2 font-semibold text-kelv-text">
        <Layers className="h-5 w-5 text-kelv-yellow" aria-hidden="true" />
        Flatten Folder
        <span className="text-sm font-normal text-kelv-muted">— Pull all files from subfolders to root level</span>
      </h2>

      <div className="flex flex-wrap items-center gap-3">
        {isInShell() && (
          <button
            type="button"
            onClick={() => void pick()}
            disabled={busy}
            title={folder === "" ? undefined : folder}
            className={`flex max-w-md items-center gap-2 ${SECONDARY_BUTTON}`}
          >
            <FolderOpen className="h-4 w-4 shrink-0" aria-hidden="true" />
            <span className="truncate">{folder === "" ? "Select Folder..." : lastPathComponent(folder)}</span>
          </button>
        )}
        {folder !== "" && preview === null && (
          <button type="button" onClick={() => void runPreview()} disabled={busy} className={PRIMARY_BUTTON}>
            Preview
          </button>
        )}
      </div>

      {preview !== null && result === null && (
        <div className="mt-4">
          <div className="mb-4 grid grid-cols-2 gap-3 md:grid-cols-4">
            <StatCard label="Files to move up" value={formatCount(preview.total_files_in_subfolders)} accent="yellow" />
            <StatCard label="Subfolders to remove" value={formatCount(preview.subfolder_count)} accent="muted" />
            <StatCard label="Name collisions" value={formatCount(preview.estimated_collisions)} accent="blue" />
            <StatCard label="Junk to remove" value={formatCount(preview.junk_files)} accent="danger" />
          </div>
          <div className="flex gap-3">
            <button
              type="button"
              onClick={() => void flatten()}
              disabled={busy || preview.total_files_in_subfolders === 0}
              className={PRIMARY_BUTTON}
            >
              Flatten Now
            </button>
            <button type="button" onClick={clear} className={SECONDARY_BUTTON}>
              Cancel
            </button>
          </div>
        </div>
      )}

      {result !== null && (
        <div
          role="status"
          aria-label="Flatten result"
          className="mt-4 rounded-md border border-kelv-success/40 bg-kelv-success/15 p-4 text-sm"
        >
          <p className="mb-1 font-semibold text-kelv-success">Flattened!</p>
          <p className="text-kelv-text">
            <strong>{formatCount(result.files_moved)}</strong>
            {flattenResultTail(result)}
          </p>
          <FailedItemsList title="Failed moves" items={failedLines(result.errors)} />
          <button type="button" onClick={clear} className={`mt-3 ${SECONDARY_BUTTON}`}>
            Flatten another folder
          </button>
        </div>
      )}
    </section>
  );
}
