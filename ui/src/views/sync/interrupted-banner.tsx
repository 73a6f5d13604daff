import { AlertTriangle } from "lucide-react";
import type { SyncOperation, SyncProgress } from "@/types/records";
import { buttonSpinner, primaryButton, secondaryButton } from "@/views/sync/buttons";
import { alreadyCopiedLine, direction } from "@/views/sync/sync-figures";

export interface InterruptedBannerProps {
  operation: SyncOperation;
  progress: SyncProgress | null;
  busy: boolean;
  resuming: boolean;
  onResume: () => void;
  onDismiss: () => void;
}

/** A recorded sync whose rsync ended before it was done. */
export function InterruptedBanner({ operation, progress, busy, resuming, onResume, onDismiss }: InterruptedBannerProps) {
  return (
    <section
      aria-label="Interrupted Sync"
      className="mb-6 rounded-lg border border-kelv-yellow/40 bg-kelv-yellow/10 p-6 text-kelv-yellow"
    >
      <div className="mb-2 flex items-center gap-2 font-semibold">
        <AlertTriangle className="h-5 w-5" aria-hidden="true" />
        Interrupted Sync Detected
      </div>
      <div className="mb-2 truncate font-mono text-sm">{direction(operation.source, operation.destination)}</div>
      {progress !== null && <p className="mb-2 text-sm">{alreadyCopiedLine(progress.files_transferred)}</p>}
      <div className="mt-4 flex gap-3">
        <button type="button" className={primaryButton} onClick={onResume} disabled={busy}>
          {resuming && <span className={buttonSpinner} aria-hidden="true" />}
          Resume Sync
        </button>
        <button type="button" className={secondaryButton} onClick={onDismiss}>
          Dismiss
        </button>
      </div>
    </section>
  );
}
