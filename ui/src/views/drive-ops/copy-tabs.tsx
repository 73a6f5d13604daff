import { useEffect, useRef, useState } from "react";
import { Copy, Layers, Plus, X } from "lucide-react";
import { useToast } from "@/hooks/use-toast";
import { ask } from "@/shell/dialog";
import { invoke, rejectionText } from "@/shell/invoke";
import type { CloneResult, MergeResult } from "@/types/records";
import { cloneQuestion, cloneToast, mergeQuestion, mergeToast } from "@/views/drive-ops/drive-ops-figures";
import { Checkbox, CopyOutcome, FolderField, panel, pickFolder, primaryButton, secondaryButton } from "@/views/drive-ops/parts";

function useLive() {
  const live = useRef(true);
  useEffect(() => {
    live.current = true;
    return () => {
      live.current = false;
    };
  }, []);
  return live;
}

export function CloneTab() {
  const { toast } = useToast();
  const live = useLive();
  const [source, setSource] = useState<string | null>(null);
  const [destination, setDestination] = useState<string | null>(null);
  const [skipExisting, setSkipExisting] = useState(true);
  const [busy, setBusy] = useState(false);
  const [result, setResult] = useState<CloneResult | null>(null);

  const choose = async (set: (path: string) => void, title: string) => {
    try {
      const chosen = await pickFolder(title);
      if (chosen !== null && live.current) set(chosen);
    } catch (reason) {
      toast("error", rejectionText(reason));
    }
  };

  const clone = async () => {
    if (source === null || destination === null || busy) return;
    setBusy(true);
    try {
      const confirmed = await ask(cloneQuestion(source, destination, skipExisting), { title: "Clone Drive", kind: "warning" });
      if (!confirmed) return;
      const cloned = await invoke("clone_drive", { source, destination, skipExisting });
      if (!live.current) return;
      setResult(cloned);
      const { type, message } = cloneToast(cloned);
      toast(type, message);
    } catch (reason) {
      toast("error", rejectionText(reason));
    } finally {
      if (live.current) setBusy(false);
    }
  };

  return (
    <div className={panel}>
      <p className="mb-4 text-sm text-kelv-muted">Copy all files from one drive to another. Preserves folder structure.</p>
      <div className="mb-4 grid grid-cols-1 gap-4 md:grid-cols-2">
        <FolderField label="Source Drive" path={source} onPick={() => void choose(setSource, "Select source drive")} />
        <FolderField
          label="Destination Drive"
          path={destination}
          onPick={() => void choose(setDestination, "Select destination drive")}
        />
      </div>
      <div className="mb-4">
        <Checkbox label="Skip files that already exist at destination" checked={skipExisting} onChange={setSkipExisting} />
      </div>
      <button type="button" className={primaryButton} disabled={busy || source === null || destination === null} onClick={() => void clone()}>
        <Copy className="h-4 w-4" aria-hidden="true" /> Clone Drive
      </button>
      {result !== null && <CopyOutcome result={result} />}
    </div>
  );
}

export function MergeTab() {
  const { toast } = useToast();
  const live = useLive();
  const [sources, setSources] = useState<string[]>([]);
  const [destination, setDestination] = useState<string | null>(null);
  const [skipDuplicates, setSkipDuplicates] = useState(true);
  const [busy, setBusy] = useState(false);
  const [result, setResult] = useState<MergeResult | null>(null);

  const addSource = async () => {
    try {
      const chosen = await pickFolder("Select source drive");
      if (chosen === null || !live.current) return;
      setSources((listed) => (listed.includes(chosen) ? listed : [...listed, chosen]));
    } catch (reason) {
      toast("error", rejectionText(reason));
    }
  };

  const chooseDestination = async () => {
    try {
      const chosen = await pickFolder("Select destination drive");
      if (chosen !== null && live.current) setDestination(chosen);
    } catch (reason) {
      toast("error", rejectionText(reason));
    }
  };

  const merge = async () => {
    if (sources.length < 2 || destination === null || busy) return;
    setBusy(true);
    try {
      const confirmed = await ask(mergeQuestion(sources.length, destination, skipDuplicates), {
        title: "Merge Drives",
        kind: "warning",
      });
      if (!confirmed) return;
      const merged = await invoke("merge_drives", { sources, destination, skipDuplicates });
      if (!live.current) return;
      setResult(merged);
      const { type, message } = mergeToast(merged);
      toast(type, message);
    } catch (reason) {
      toast("error", rejectionText(reason));
    } finally {
      if (live.current) setBusy(false);
    }
  };

  return (
    <div className={panel}>
      <p className="mb-4 text-sm text-kelv-muted">Combine files from multiple drives into one destination. Skips duplicates.</p>
      <div className="mb-2 text-sm text-kelv-muted">Source Drives ({sources.length})</div>
      <ul aria-label="Source Drives" className="mb-3 space-y-2">
        {sources.map((source) => (
          <li key={source} className="flex items-center justify-between gap-2 rounded-md bg-kelv-surface-light px-3 py-2">
            <span className="truncate font-mono text-sm text-kelv-text" title={source}>
              {source}
            </span>
            <button
              type="button"
              aria-label={`Remove ${source}`}
              className="text-kelv-muted hover:text-kelv-danger"
              onClick={() => setSources((listed) => listed.filter((path) => path !== source))}
            >
              <X className="h-4 w-4" aria-hidden="true" />
            </button>
          </li>
        ))}
      </ul>
      <button type="button" className={`${secondaryButton} mb-4`} onClick={() => void addSource()}>
        <Plus className="h-4 w-4" aria-hidden="true" /> Add Source Drive
      </button>
      <div className="mb-4">
        <FolderField label="Destination" path={destination} onPick={() => void chooseDestination()} />
      </div>
      <div className="mb-4">
        <Checkbox label="Skip duplicate filenames" checked={skipDuplicates} onChange={setSkipDuplicates} />
      </div>
      <button
        type="button"
        className={primaryButton}
        disabled={busy || sources.length < 2 || destination === null}
        onClick={() => void merge()}
      >
        <Layers className="h-4 w-4" aria-hidden="true" /> Merge {sources.length} Drives
      </button>
      {result !== null && <CopyOutcome result={result} />}
    </div>
  );
}
