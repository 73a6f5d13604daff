import { CircleCheck, Download, RotateCcw, TriangleAlert, Undo2 } from "lucide-react";
import { StatCard } from "@/components/ui/stat-card";
import { formatCount, formatSize } from "@/lib/format";
import { driveHealthScore, LOW_FREE_SPACE_BYTES } from "@/lib/health-score";
import type { WizardScanResult } from "@/types/records";
import { actionStepLabel, issueCounts, TRASH_NOTE, undoOffered, type TakenAction } from "@/views/wizard/wizard-figures";

const SCORE_COLOURS = { success: "text-kelv-success", yellow: "text-kelv-yellow", danger: "text-kelv-danger" } as const;

// The colour of each "Issues Found" line, in issueCounts' order.
const ISSUE_COLOURS = [
  "text-kelv-danger",
  "text-kelv-yellow",
  "text-kelv-yellow",
  "text-kelv-danger",
  "text-kelv-yellow",
  "text-kelv-blue",
  "text-kelv-danger",
];

export interface SummaryPanelProps {
  survey: WizardScanResult;
  actions: readonly TakenAction[];
  onCleanAnother: () => void;
  onUndo: () => void;
  onExport: () => void;
}

/** The last step: health score, figures, issues, actions taken, and what to do next. */
export function SummaryPanel({ survey, actions, onCleanAnother, onUndo, onExport }: SummaryPanelProps) {
  const health = driveHealthScore(survey, actions.length);
  const lowSpace = survey.free_space_bytes < LOW_FREE_SPACE_BYTES;
  const issues = issueCounts(survey);
  return (
    <section aria-label="Cleanup summary" className="space-y-6">
      <div className="flex items-center gap-3">
        <CircleCheck className="h-8 w-8 text-kelv-success" aria-hidden="true" />
        <h2 className="text-2xl font-bold text-kelv-text">Analysis Complete!</h2>
      </div>

      <section className="rounded-lg border border-kelv-surface-lighter bg-kelv-surface p-6 text-center" aria-label="Drive Health">
        <div className="text-sm font-semibold tracking-wider text-kelv-muted uppercase">Drive Health</div>
        <div data-testid="health-score" className={`text-6xl font-bold ${SCORE_COLOURS[health.accent]}`}>
          {health.score}
        </div>
        <div className={`text-lg font-semibold ${SCORE_COLOURS[health.accent]}`}>{health.label}</div>
        <div className="text-xs text-kelv-muted">Based on organization, formats, space, and speed</div>
      </section>

      {lowSpace && (
        <div role="alert" className="rounded-lg border border-kelv-danger bg-kelv-danger/10 p-4 text-sm text-kelv-danger">
          <div className="flex items-center gap-2 font-bold">
            <TriangleAlert className="h-4 w-4" aria-hidden="true" /> CRITICAL: Drive Almost Full!
          </div>
          Only {formatSize(survey.free_space_bytes)} free. You need at least 1 GB free for normal operation. Delete junk
          or move files to another drive immediately.
        </div>
      )}

      <div className="grid grid-cols-4 gap-4">
        <div>
          <StatCard label="Files Scanned" value={formatCount(survey.total_files)} accent="yellow" />
          <div className="mt-1 text-xs text-kelv-muted">top 3 folder levels</div>
        </div>
        <StatCard label="Drive Size" value={formatSize(survey.total_size_bytes)} accent="yellow" />
        <div className={lowSpace ? "rounded-lg border-2 border-kelv-danger" : ""}>
          <StatCard label="Free Space" value={formatSize(survey.free_space_bytes)} accent={lowSpace ? "danger" : "success"} />
        </div>
        <StatCard label="Actions Taken" value={String(actions.length)} accent="blue" />
      </div>

      <section className="rounded-lg border border-kelv-surface-lighter bg-kelv-surface p-4" aria-label="Issues Found">
        <h3 className="mb-2 font-bold text-kelv-text">Issues Found</h3>
        <ul className="space-y-1 text-sm">
          {issues.map((issue, index) => (
            <li key={issue.label} className="flex justify-between">
              <span className="text-kelv-muted">{issue.label}</span>
              <span className={`font-semibold ${ISSUE_COLOURS[index]}`}>{formatCount(issue.count)}</span>
            </li>
          ))}
        </ul>
      </section>

      {actions.length > 0 && (
        <section className="rounded-lg border border-kelv-surface-lighter bg-kelv-surface p-4" aria-label="Actions Taken">
          <h3 className="mb-2 font-bold text-kelv-text">Actions Taken</h3>
          <ul className="space-y-1 text-sm">
            {actions.map((action, index) => (
              <li key={index} className="flex justify-between">
                <span className="text-kelv-text capitalize">{actionStepLabel(action.step)}</span>
                <span className="text-kelv-success">
                  {action.items_processed} items — {formatSize(action.bytes_freed)}
                </span>
              </li>
            ))}
          </ul>
        </section>
      )}

      {undoOffered(survey, actions.length) && <p className="text-sm text-kelv-muted">{TRASH_NOTE}</p>}

      <div className="flex flex-wrap gap-3">
        <button
          type="button"
          onClick={onCleanAnother}
          className="flex items-center gap-2 rounded-md bg-kelv-surface-light px-4 py-2 text-sm font-semibold text-kelv-text hover:bg-kelv-surface-lighter"
        >
          <RotateCcw className="h-4 w-4" aria-hidden="true" /> Clean Another Drive
        </button>
        {undoOffered(survey, actions.length) && (
          <button
            type="button"
            onClick={onUndo}
            className="flex items-center gap-2 rounded-md bg-kelv-yellow/15 px-4 py-2 text-sm font-semibold text-kelv-yellow hover:bg-kelv-yellow/25"
          >
            <Undo2 className="h-4 w-4" aria-hidden="true" /> Undo Last Action
          </button>
        )}
        <button
          type="button"
          onClick={onExport}
          className="flex items-center gap-2 rounded-md bg-kelv-blue/15 px-4 py-2 text-sm font-semibold text-kelv-blue hover:bg-kelv-blue/25"
        >
          <Download className="h-4 w-4" aria-hidden="true" /> Export Report
        </button>
      </div>
    </section>
  );
}
