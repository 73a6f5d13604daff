import { useState } from "react";
import { Eye } from "lucide-react";
import { PrimaryButton } from "@/components/ui/primary-button";
import { useRounds } from "@/hooks/use-rounds";
import { useToast } from "@/hooks/use-toast";
import { markedWhiteSpace } from "@/lib/renames";
import { openOne } from "@/shell/dialog";
import { invoke, rejectionText } from "@/shell/invoke";
import { PathButton, TabPanel } from "@/views/file-manager/parts";
import { RENAME_PATTERNS, renamePreview, type RenamePattern, type RenameRow } from "@/views/file-manager/rename-patterns";

/** The names a pattern would give a folder's files. A preview only: nothing is renamed. */
export function BatchRenameTab() {
  const { toast } = useToast();
  const rounds = useRounds();
  const [folder, setFolder] = useState<string | null>(null);
  const [pattern, setPattern] = useState<RenamePattern>("clean");
  const [rows, setRows] = useState<RenameRow[]>([]);
  const [busy, setBusy] = useState(false);

  const pickFolder = async () => {
    try {
      const picked = await openOne({ directory: true, title: "Select folder" });
      if (picked === null) return;
      rounds.cancel();
      setBusy(false);
      setFolder(picked);
      setRows([]);
    } catch (reason) {
      toast("error", rejectionText(reason));
    }
  };

  const preview = async () => {
    if (folder === null || busy) return;
    const current = rounds.start();
    setBusy(true);
    try {
      // An unreadable folder previews as an empty one.
      const names = await invoke("get_folder_filenames", { path: folder }).catch(() => [] as string[]);
      if (!current()) return;
      const changed = renamePreview(names, pattern);
      setRows(changed);
      if (changed.length === 0) toast("success", "All filenames look clean!");
    } catch (reason) {
      if (current()) toast("error", `Preview failed: ${rejectionText(reason)}`);
    } finally {
      if (current()) setBusy(false);
    }
  };

  return (
    <TabPanel
      label="Batch Rename"
      intro="Fix naming inconsistencies — remove brand prefixes, clean up underscores and junk text."
    >
      <div className="mb-6 flex max-w-2xl flex-col gap-3">
        <div>
          <span className="mb-1 block text-sm text-kelv-muted">Folder</span>
          <PathButton text={folder ?? "Select folder..."} chosen={folder !== null} onClick={() => void pickFolder()} />
        </div>
        <div>
          <label htmlFor="rename-pattern" className="mb-1 block text-sm text-kelv-muted">
            Pattern
          </label>
          <select
            id="rename-pattern"
            className="kelv-input w-full"
            value={pattern}
            onChange={(event) => setPattern(event.target.value as RenamePattern)}
          >
            {RENAME_PATTERNS.map(({ id, label }) => (
              <option key={id} value={id}>
                {label}
              </option>
            ))}
          </select>
        </div>
        <div>
          <PrimaryButton onClick={() => void preview()} disabled={busy || folder === null} busy={busy}>
            {!busy && <Eye className="h-4 w-4" aria-hidden="true" />}
            Preview
          </PrimaryButton>
        </div>
      </div>
      {rows.length > 0 && (
        <section aria-label="Rename preview" className="rounded-lg border border-kelv-surface-lighter">
          <div className="grid grid-cols-2 gap-4 border-b border-kelv-surface-lighter bg-kelv-surface px-4 py-2 text-xs font-semibold text-kelv-muted uppercase">
            <span>Original</span>
            <span>Renamed</span>
          </div>
          <ul className="max-h-[50vh] overflow-y-auto text-sm">
            {rows.map((row, index) => (
              <li key={`${index}:${row.original}`} className="grid grid-cols-2 gap-4 border-b border-kelv-surface-lighter px-4 py-2">
                <span className="truncate text-kelv-text" title={row.original}>
                  {markedWhiteSpace(row.original)}
                </span>
                <span className="truncate text-kelv-success" title={row.renamed}>
                  {markedWhiteSpace(row.renamed)}
                </span>
              </li>
            ))}
          </ul>
        </section>
      )}
    </TabPanel>
  );
}
