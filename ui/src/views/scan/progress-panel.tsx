import { X } from "lucide-react";
import { formatCount } from "@/lib/format";
import type { ScanProgress } from "@/types/records";
import { progressPercent, progressStage, shortenPath } from "@/views/scan/scan-figures";

/** Characters of the current path shown under the bar. */
const CURRENT_PATH_CHARS = 80;

export interface ProgressPanelProps {
  path: string | null;
  progress: ScanProgress | null;
  onCancel: () => void;
}

function CancelButton({ onCancel }: { onCancel: () => void }) {
  return (
    <button
      type="button"
      onClick={onCancel}
      className="flex items-center gap-1.5 rounded-md bg-kelv-danger px-3 py-1.5 text-sm font-semibold text-kelv-black hover:opacity-90"
    >
      <X className="h-4 w-4" aria-hidden="true" />
      Cancel
    </button>
  );
}

/** The panel shown while a scan runs: its start, then the latest progress. */
export function ProgressPanel({ path, progress, onCancel }: ProgressPanelProps) {
  if (progress === null) {
    return (
      <section aria-label="Scan progress" className="mb-6 rounded-lg border border-kelv-surface-lighter bg-kelv-surface p-6">
        <div className="flex items-center gap-4">
          <div className="h-6 w-6 animate-spin rounded-full border-2 border-kelv-muted/30 border-t-kelv-yellow" />
          <div className="flex-1">
            <div className="font-semibold text-kelv-text">Starting scan...</div>
            <div className="text-sm text-kelv-muted">Preparing to scan {path ?? ""}</div>
          </div>
          <CancelButton onCancel={onCancel} />
        </div>
      </section>
    );
  }
  const count = formatCount(progress.files_scanned);
  const percent = progressPercent(progress.files_scanned);
  return (
    <section aria-label="Scan progress" className="mb-6 rounded-lg border border-kelv-surface-lighter bg-kelv-surface p-6">
      <div className="mb-4 flex items-start justify-between gap-4">
        <div>
          <div className="font-semibold text-kelv-text" data-testid="scan-progress-heading">
            Scanning — <span className="text-kelv-yellow">{count}</span> files found
          </div>
          <div className="text-sm text-kelv-muted">{progressStage(progress.files_scanned)}</div>
        </div>
        <div className="text-right">
          <div className="text-3xl font-bold text-kelv-yellow">{count}</div>
          <div className="text-xs text-kelv-muted">files</div>
        </div>
        <CancelButton onCancel={onCancel} />
      </div>
      <div className="mb-2 h-2 overflow-hidden rounded-full bg-kelv-surface-light">
        <div className="h-full bg-kelv-blue transition-all" style={{ width: `${percent}%` }} />
      </div>
      <div className="truncate font-mono text-xs text-kelv-muted">
        Scanning: {shortenPath(progress.current_path, CURRENT_PATH_CHARS)}
      </div>
    </section>
  );
}
