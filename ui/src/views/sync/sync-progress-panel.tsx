import { CheckCircle2, XCircle } from "lucide-react";
import { formatCount } from "@/lib/format";
import type { SyncOperation, SyncProgress } from "@/types/records";
import { buttonSpinner, primaryButton, secondaryButton } from "@/views/sync/buttons";
import {
  direction,
  isInProgress,
  moreLines,
  percentLabel,
  processNote,
  progressHeading,
  statusLabel,
} from "@/views/sync/sync-figures";

export interface SyncProgressPanelProps {
  operation: SyncOperation;
  progress: SyncProgress | null;
  /** A resume is being started, or another action runs. */
  busy: boolean;
  resuming: boolean;
  /** Forgets the record (the view asks first while the sync is in progress). */
  onDismiss: () => void;
  /** Starts the failed sync's pair again. */
  onResume: () => void;
}

const TINTS = {
  running: "border-kelv-surface-lighter bg-kelv-surface",
  completed: "border-kelv-success/40 bg-kelv-success/10",
  failed: "border-kelv-danger/40 bg-kelv-danger/10",
} as const;

function Heading({ operation }: { operation: SyncOperation }) {
  const text = progressHeading(operation.status);
  if (operation.status === "completed") {
    return (
      <div className="flex items-center gap-2 font-semibold text-kelv-success">
        <CheckCircle2 className="h-5 w-5" aria-hidden="true" />
        {text}
      </div>
    );
  }
  if (operation.status === "failed") {
    return (
      <div className="flex items-center gap-2 font-semibold text-kelv-danger">
        <XCircle className="h-5 w-5" aria-hidden="true" />
        {text}
      </div>
    );
  }
  return (
    <div className="flex items-center gap-2 font-semibold text-kelv-blue">
      <span
        className="h-5 w-5 animate-spin rounded-full border-2 border-kelv-blue/30 border-t-kelv-blue"
        aria-hidden="true"
      />
      {text}
    </div>
  );
}

function Figure({ label, value, className = "text-kelv-text" }: { label: string; value: string; className?: string }) {
  return (
    <div>
      <div className="text-xs tracking-wider text-kelv-muted uppercase">{label}</div>
      <div className={`text-xl font-bold ${className}`}>{value}</div>
    </div>
  );
}

/** What rsync's log says went wrong: its first error lines, and how many more there are. */
function ErrorLines({ progress }: { progress: SyncProgress }) {
  const more = moreLines(progress.error_lines.length, progress.error_line_count);
  return (
    <div className="mb-4">
      <ul aria-label="rsync errors" className="rounded-md bg-kelv-surface-light p-3 font-mono text-xs break-all text-kelv-danger">
        {progress.error_lines.map((line, index) => (
          <li key={index}>{line}</li>
        ))}
      </ul>
      {more !== null && <p className="mt-1 text-xs text-kelv-muted">{more}</p>}
    </div>
  );
}

/** A sync that runs, or has ended and waits for Dismiss. */
export function SyncProgressPanel({ operation, progress, busy, resuming, onDismiss, onResume }: SyncProgressPanelProps) {
  const running = isInProgress(operation.status);
  const failed = operation.status === "failed";
  const tint =
    operation.status === "completed" || operation.status === "failed" ? TINTS[operation.status] : TINTS.running;
  const percent = progress === null ? "" : percentLabel(progress.current_file_percent);
  return (
    <section aria-label="Sync progress" className={`mb-6 rounded-lg border p-6 ${tint}`}>
      <div className="mb-3 flex items-center justify-between gap-4">
        <Heading operation={operation} />
        <div className="flex shrink-0 gap-3">
          {failed && (
            <button type="button" className={primaryButton} onClick={onResume} disabled={busy}>
              {resuming && <span className={buttonSpinner} aria-hidden="true" />}
              Resume
            </button>
          )}
          <button type="button" className={secondaryButton} onClick={onDismiss}>
            Dismiss
          </button>
        </div>
      </div>
      <div className="mb-4 truncate font-mono text-sm text-kelv-muted">
        {direction(operation.source, operation.destination)}
      </div>
      {progress !== null && (
        <div className="mb-4 grid grid-cols-3 gap-4">
          <Figure label="Files Transferred" value={formatCount(progress.files_transferred)} />
          {progress.files_skipped > 0 && (
            <Figure
              label="Files Skipped (existing)"
              value={formatCount(progress.files_skipped)}
              className="text-kelv-success"
            />
          )}
          <Figure label="Status" value={statusLabel(progress.status)} />
        </div>
      )}
      {running && progress !== null && progress.current_file !== "" && (
        <div className="mb-4 min-w-0">
          <div className="text-xs tracking-wider text-kelv-muted uppercase">Current File</div>
          <div className="flex min-w-0 items-baseline gap-3 font-mono text-sm">
            <span className="truncate text-kelv-text" title={progress.current_file}>
              {progress.current_file}
            </span>
            {percent !== "" && (
              <span aria-label="Current file progress" className="shrink-0 font-semibold text-kelv-blue">
                {percent}
              </span>
            )}
          </div>
        </div>
      )}
      {failed && progress !== null && progress.error_lines.length > 0 && <ErrorLines progress={progress} />}
      {running && <p className="mb-2 text-sm text-kelv-muted">{processNote(operation.pid)}</p>}
      {operation.log_path !== "" && (
        <p className="truncate text-xs text-kelv-muted">
          Log: <code className="font-mono">{operation.log_path}</code>
        </p>
      )}
    </section>
  );
}
