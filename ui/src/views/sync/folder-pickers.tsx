import { FolderOpen } from "lucide-react";
import { buttonSpinner, primaryButton } from "@/views/sync/buttons";

export interface FolderPickersProps {
  source: string | null;
  destination: string | null;
  busy: boolean;
  dryRunBusy: boolean;
  onPick: (side: "source" | "destination") => void;
  onDryRun: () => void;
}

function PickerButton({ label, path, onClick }: { label: string; path: string | null; onClick: () => void }) {
  return (
    <div className="min-w-0">
      <div className="mb-1 text-sm text-kelv-muted">{label}</div>
      <button
        type="button"
        aria-label={label}
        onClick={onClick}
        title={path ?? undefined}
        className="flex w-full items-center gap-2 rounded-md border border-kelv-surface-lighter bg-kelv-surface-light px-4 py-3 text-left text-sm text-kelv-text hover:border-kelv-blue/60"
      >
        <FolderOpen className="h-4 w-4 shrink-0 text-kelv-muted" aria-hidden="true" />
        <span className={`truncate ${path === null ? "text-kelv-muted" : "font-mono"}`}>{path ?? "Select folder..."}</span>
      </button>
    </div>
  );
}

/** The two folder choices and, once both are set, the dry run's button. */
export function FolderPickers({ source, destination, busy, dryRunBusy, onPick, onDryRun }: FolderPickersProps) {
  return (
    <div className="mb-6">
      <div className="mb-4 grid grid-cols-1 gap-4 md:grid-cols-2">
        <PickerButton label="Source" path={source} onClick={() => onPick("source")} />
        <PickerButton label="Destination" path={destination} onClick={() => onPick("destination")} />
      </div>
      {source !== null && destination !== null && (
        <button type="button" className={primaryButton} onClick={onDryRun} disabled={busy}>
          {dryRunBusy && <span className={buttonSpinner} aria-hidden="true" />}
          Preview (Dry Run)
        </button>
      )}
    </div>
  );
}
