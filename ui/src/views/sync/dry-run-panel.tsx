import { AlertTriangle } from "lucide-react";
import { FailedItemsList } from "@/components/failed-items-list";
import { StatCard } from "@/components/ui/stat-card";
import { failedLines } from "@/lib/failed-items";
import { formatCount } from "@/lib/format";
import type { SyncDryRun } from "@/types/records";
import { buttonSpinner, primaryButton } from "@/views/sync/buttons";
import { direction, dryRunWarning } from "@/views/sync/sync-figures";

export interface DryRunPanelProps {
  dryRun: SyncDryRun;
  busy: boolean;
  starting: boolean;
  onStart: () => void;
}

/** What a sync would meet: a warning, not a failure (the rest can be copied). */
function DryRunWarning({ dryRun }: { dryRun: SyncDryRun }) {
  return (
    <div
      role="status"
      aria-label="Dry run warning"
      className="mb-4 rounded-md border border-kelv-yellow/40 bg-kelv-yellow/10 p-3 text-sm text-kelv-yellow"
    >
      <p className="flex items-center gap-2 font-semibold">
        <AlertTriangle className="h-4 w-4 shrink-0" aria-hidden="true" />
        {dryRunWarning(dryRun.error_line_count)}
      </p>
      <FailedItemsList title="rsync errors" items={failedLines(dryRun.error_lines)} total={dryRun.error_line_count} />
    </div>
  );
}

/** What the sync would copy, and the button that starts it. */
export function DryRunPanel({ dryRun, busy, starting, onStart }: DryRunPanelProps) {
  return (
    <section aria-label="Dry Run Preview" className="mb-6 rounded-lg border border-kelv-surface-lighter bg-kelv-surface p-6">
      <h2 className="mb-4 text-lg font-semibold text-kelv-text">Dry Run Preview</h2>
      <div className="mb-4 grid grid-cols-2 gap-4">
        <StatCard label="Files to Transfer" value={formatCount(dryRun.files_to_transfer)} accent="yellow" />
        <StatCard label="Total Size" value={dryRun.total_size_display} accent="blue" />
      </div>
      {dryRun.error_line_count > 0 && <DryRunWarning dryRun={dryRun} />}
      <div className="mb-4 truncate font-mono text-sm text-kelv-muted">
        {direction(dryRun.source, dryRun.destination)}
      </div>
      <button type="button" className={primaryButton} onClick={onStart} disabled={busy || dryRun.files_to_transfer === 0}>
        {starting && <span className={buttonSpinner} aria-hidden="true" />}
        Start Sync (nohup)
      </button>
      <p className="mt-2 text-xs text-kelv-muted">Runs via nohup — process continues even if you close the app.</p>
    </section>
  );
}
