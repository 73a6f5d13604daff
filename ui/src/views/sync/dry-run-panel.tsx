import { StatCard } from "@/components/ui/stat-card";
import { formatCount } from "@/lib/format";
import type { SyncDryRun } from "@/types/records";
import { buttonSpinner, primaryButton } from "@/views/sync/buttons";
import { direction } from "@/views/sync/sync-figures";

export interface DryRunPanelProps {
  dryRun: SyncDryRun;
  busy: boolean;
  starting: boolean;
  onStart: () => void;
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
