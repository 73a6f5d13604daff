import { FolderOpen, XCircle } from "lucide-react";
import { FailedItemsList } from "@/components/failed-items-list";
import { StatCard } from "@/components/ui/stat-card";
import { formatCount } from "@/lib/format";
import { openOne } from "@/shell/dialog";
import type { CloneResult, MergeResult } from "@/types/records";
import { copyFailures, secondsText } from "@/views/drive-ops/drive-ops-figures";

export const primaryButton =
  "flex items-center gap-2 rounded-md bg-kelv-yellow px-6 py-2.5 text-sm font-bold text-kelv-black hover:bg-kelv-yellow-dim disabled:opacity-50";
export const secondaryButton =
  "flex items-center gap-2 rounded-md bg-kelv-surface-light px-4 py-2 text-sm font-semibold text-kelv-text hover:bg-kelv-surface-lighter disabled:opacity-50";
export const panel = "rounded-lg border border-kelv-surface-lighter bg-kelv-surface p-6";

/** Asks the shell's folder dialog; null when the user cancels. */
export function pickFolder(title: string): Promise<string | null> {
  return openOne({ directory: true, title });
}

export interface FolderFieldProps {
  label: string;
  path: string | null;
  onPick: () => void;
}

/** A labelled button that opens the folder dialog and shows the chosen folder. */
export function FolderField({ label, path, onPick }: FolderFieldProps) {
  return (
    <div className="min-w-0">
      <div className="mb-1 text-sm text-kelv-muted">{label}</div>
      <button
        type="button"
        aria-label={label}
        onClick={onPick}
        title={path ?? undefined}
        className="flex w-full items-center gap-2 rounded-md border border-kelv-surface-lighter bg-kelv-surface-light px-4 py-3 text-left text-sm text-kelv-text hover:border-kelv-blue/60"
      >
        <FolderOpen className="h-4 w-4 shrink-0 text-kelv-muted" aria-hidden="true" />
        <span className={`truncate ${path === null ? "text-kelv-muted" : "font-mono"}`}>{path ?? "Select folder..."}</span>
      </button>
    </div>
  );
}

export interface CopyTilesProps {
  copied: number;
  skipped: number;
  failed: number;
  durationMs: number;
}

/** The four tiles after a clone or a merge. */
export function CopyTiles({ copied, skipped, failed, durationMs }: CopyTilesProps) {
  return (
    <div role="group" aria-label="Result" className="mt-6 grid grid-cols-2 gap-4 md:grid-cols-4">
      <StatCard label="Copied" value={formatCount(copied)} accent="success" />
      <StatCard label="Skipped" value={formatCount(skipped)} accent="muted" />
      <StatCard label="Failed" value={formatCount(failed)} accent="danger" />
      <StatCard label="Time" value={`${secondsText(durationMs)}s`} accent="blue" />
    </div>
  );
}

/** What a clone or merge reports: the four tiles, then the files it could not copy. */
export function CopyOutcome({ result }: { result: CloneResult | MergeResult }) {
  return (
    <>
      <CopyTiles
        copied={result.files_copied}
        skipped={result.files_skipped}
        failed={result.files_failed}
        durationMs={result.duration_ms}
      />
      <FailedItemsList title="Failed items" {...copyFailures(result.errors, result.files_failed)} />
    </>
  );
}

/** The tab's danger box: a failed action's text, unchanged. */
export function DangerBox({ text }: { text: string }) {
  return (
    <div role="alert" className="mt-4 flex items-start gap-2 rounded-lg border border-kelv-danger/40 bg-kelv-danger/10 p-4 text-sm text-kelv-danger">
      <XCircle className="mt-0.5 h-4 w-4 shrink-0" aria-hidden="true" />
      <span className="whitespace-pre-wrap">{text}</span>
    </div>
  );
}

export function Checkbox({ label, checked, onChange }: { label: string; checked: boolean; onChange: (value: boolean) => void }) {
  return (
    <label className="flex items-center gap-2 text-sm text-kelv-text">
      <input type="checkbox" checked={checked} onChange={(event) => onChange(event.target.checked)} />
      {label}
    </label>
  );
}
