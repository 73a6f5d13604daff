import { virtualDjFacts, type VirtualDjShown } from "@/views/insurance/insurance-figures";
import { WarningLines } from "@/views/insurance/warning-lines";

export interface VirtualDjPanelProps {
  check: VirtualDjShown;
}

/** What the drive holds of VirtualDJ. */
export function VirtualDjPanel({ check }: VirtualDjPanelProps) {
  return (
    <section aria-label="VirtualDJ Detection" className="mb-6 rounded-lg border border-kelv-surface-lighter bg-kelv-surface p-4">
      <h2 className="mb-2 text-lg font-bold text-kelv-text">VirtualDJ Detection</h2>
      {check.found ? (
        <>
          <div className="mb-2 flex items-center gap-2 text-sm">
            <span className="rounded bg-kelv-success/15 px-2 py-0.5 text-xs font-bold text-kelv-success">FOUND</span>
            {check.database_path !== null && <span className="truncate font-mono text-kelv-muted">{check.database_path}</span>}
          </div>
          <div className="flex gap-4 text-sm text-kelv-text">
            {virtualDjFacts(check).map((fact) => (
              <span key={fact}>{fact}</span>
            ))}
          </div>
          <WarningLines warnings={check.warnings} />
        </>
      ) : (
        <p className="text-sm text-kelv-muted">No VirtualDJ database found on this drive.</p>
      )}
    </section>
  );
}
