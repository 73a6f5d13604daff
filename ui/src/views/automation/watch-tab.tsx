import { useEffect, useRef, useState } from "react";
import { FolderOpen, Plus } from "lucide-react";
import { Spinner } from "@/components/ui/spinner";
import { openOne } from "@/shell/dialog";
import { isInShell } from "@/shell/in-shell";
import { invoke, rejectionText } from "@/shell/invoke";
import type { NewFile, WatchFolder } from "@/types/records";
import { WatchFolderCard } from "@/views/automation/watch-folder-card";
import { watchLabel } from "@/views/automation/watch-figures";

/** The watch folders: loaded when the tab opens, added through the folder dialog and checked on request. */
export function WatchTab() {
  const [folders, setFolders] = useState<WatchFolder[] | null>(null);
  const [loading, setLoading] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const [formOpen, setFormOpen] = useState(false);
  const [labelText, setLabelText] = useState("");
  const [adding, setAdding] = useState(false);
  // The new files of each folder's last check in this tab, by folder id.
  const [found, setFound] = useState<ReadonlyMap<string, NewFile[]>>(new Map());
  const [checking, setChecking] = useState<ReadonlySet<string>>(new Set());
  const live = useRef(true);

  useEffect(() => {
    live.current = true;
    if (isInShell()) {
      setLoading(true);
      invoke("get_watch_folders", {})
        .then((listed) => {
          if (live.current) setFolders(listed);
        })
        .catch((reason: unknown) => {
          if (live.current) setError(rejectionText(reason));
        })
        .finally(() => {
          if (live.current) setLoading(false);
        });
    }
    return () => {
      live.current = false;
    };
  }, []);

  const addFolder = async () => {
    if (adding) return;
    setAdding(true);
    try {
      const path = await openOne({ directory: true, title: "Select Folder to Watch" });
      if (path === null || !live.current) return;
      const added = await invoke("add_watch_folder", { path, label: watchLabel(labelText, path) });
      if (!live.current) return;
      setFolders((listed) => [...(listed ?? []), added]);
      setLabelText("");
      setFormOpen(false);
    } catch (reason) {
      if (live.current) setError(rejectionText(reason));
    } finally {
      if (live.current) setAdding(false);
    }
  };

  const check = async (folderId: string) => {
    setChecking((ids) => new Set(ids).add(folderId));
    try {
      const result = await invoke("check_watch_folder", { folderId });
      if (live.current) setFound((byId) => new Map(byId).set(folderId, result.new_files));
    } catch (reason) {
      if (live.current) setError(rejectionText(reason));
    } finally {
      if (live.current) {
        setChecking((ids) => {
          const next = new Set(ids);
          next.delete(folderId);
          return next;
        });
      }
    }
  };

  return (
    <div role="tabpanel" aria-label="Watch Folders">
      <div className="mb-4 flex items-center justify-between gap-3">
        <p className="text-sm text-kelv-muted">Monitor folders for new media files</p>
        <button
          type="button"
          onClick={() => setFormOpen((open) => !open)}
          className="flex items-center gap-2 rounded-md bg-kelv-yellow px-4 py-2 text-sm font-bold text-kelv-black hover:bg-kelv-yellow-dim"
        >
          <Plus className="h-4 w-4" aria-hidden="true" />
          Add Folder
        </button>
      </div>
      {error !== null && (
        <div role="alert" className="mb-4 rounded-md border border-kelv-danger/40 bg-kelv-danger/15 p-3 text-sm text-kelv-danger">
          {error}
        </div>
      )}
      {formOpen && (
        <div className="mb-4 flex flex-wrap items-end gap-3 rounded-lg border border-kelv-surface-lighter bg-kelv-surface p-4">
          <label className="min-w-60 flex-1 text-sm text-kelv-muted">
            Label
            <input
              type="text"
              value={labelText}
              onChange={(event) => setLabelText(event.target.value)}
              placeholder="e.g. Downloads"
              className="kelv-input mt-1 w-full"
            />
          </label>
          <button
            type="button"
            onClick={() => void addFolder()}
            disabled={adding}
            className="flex items-center gap-2 rounded-md bg-kelv-yellow px-4 py-2 text-sm font-bold text-kelv-black hover:bg-kelv-yellow-dim disabled:opacity-50"
          >
            <FolderOpen className="h-4 w-4" aria-hidden="true" />
            Select Folder
          </button>
        </div>
      )}
      {loading && (folders === null || folders.length === 0) && <Spinner />}
      {!loading && folders !== null && folders.length === 0 && (
        <p className="text-sm text-kelv-muted">No watch folders configured.</p>
      )}
      {folders !== null && folders.length > 0 && (
        <ul className="space-y-3" aria-label="Watch folders">
          {folders.map((folder, index) => (
            <WatchFolderCard
              key={`${folder.id}\u0000${index}`}
              folder={folder}
              found={found.get(folder.id) ?? null}
              checking={checking.has(folder.id)}
              onCheck={() => void check(folder.id)}
            />
          ))}
        </ul>
      )}
    </div>
  );
}
