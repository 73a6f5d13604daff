// Execution of a plan's phases and the summary once all have run.
import { CircleCheck, SkipForward } from "lucide-react";
import { StatCard } from "@/components/ui/stat-card";
import { formatCount, formatSize } from "@/lib/format";
import type { PhaseResult, ReorgPlan } from "@/types/reorg";
import { errorsFigure, phaseRowState, treeMark, type ExecutionTotals } from "@/views/reorg/reorg-figures";

const ROW_TINTS = {
  done: "border-kelv-success/40 bg-kelv-success/10",
  "done-with-failures": "border-kelv-yellow/40 bg-kelv-yellow/10",
  running: "border-kelv-blue/40 bg-kelv-blue/10",
  waiting: "border-kelv-surface-lighter bg-kelv-surface-light",
} as const;

export interface PhaseListProps {
  plan: ReorgPlan;
  /** The result of each phase whose call answered, by phase index. */
  results: ReadonlyMap<number, PhaseResult>;
  running: number | null;
  done: boolean;
}

export function PhaseList({ plan, results, running, done }: PhaseListProps) {
  const title = done ? "Reorganization Complete" : "Executing...";
  return (
    <section aria-label={title} className="mb-4 rounded-lg border border-kelv-surface-lighter bg-kelv-surface p-5">
      <h3 className="mb-3 font-semibold text-kelv-text">{title}</h3>
      <ol className="space-y-2 text-sm">
        {plan.phases.map((phase, index) => {
          const result = results.get(index);
          const state = phaseRowState(result, running === index);
          return (
            <li
              key={index}
              data-phase-state={state}
              className={`flex items-center justify-between gap-3 rounded-md border px-3 py-2 ${ROW_TINTS[state]}`}
            >
              <span className="flex items-center gap-2 text-kelv-text">
                {result !== undefined && <CircleCheck className="h-4 w-4 text-kelv-success" aria-label="Done" />}
                {state === "running" && (
                  <span
                    role="progressbar"
                    aria-label="Running"
                    className="h-4 w-4 animate-spin rounded-full border-2 border-kelv-muted/30 border-t-kelv-blue"
                  />
                )}
                {state === "waiting" && <SkipForward className="h-4 w-4 text-kelv-muted" aria-label="Not run" />}
                {phase.name}
              </span>
              {result !== undefined && (
                <span className="text-kelv-text">
                  {result.moved} moved
                  {result.skipped > 0 && `, ${result.skipped} skipped`}
                  {result.failed > 0 && <span className="text-kelv-danger"> , {result.failed} failed</span>}
                </span>
              )}
              {state === "running" && <span className="text-kelv-blue">Running...</span>}
            </li>
          );
        })}
      </ol>
    </section>
  );
}

export interface DoneSummaryProps {
  plan: ReorgPlan;
  totals: ExecutionTotals;
  /** The number of phases that returned a result. */
  completed: number;
  onStartOver: () => void;
}

export function DoneSummary({ plan, totals, completed, onStartOver }: DoneSummaryProps) {
  const { summary } = plan;
  const folders = summary.target_folders;
  const errors = errorsFigure(totals.failed, plan.phases.length - completed);
  return (
    <div>
      <section
        aria-label="Reorganization Complete!"
        className="mb-4 rounded-lg border border-kelv-success/40 bg-kelv-success/15 p-5"
      >
        <h3 className="mb-1 text-lg font-bold text-kelv-success">Reorganization Complete!</h3>
        <p className="text-sm text-kelv-text">
          Your drive has been cleaned up and organized. Re-scan to update your profile.
        </p>
      </section>

      <div className="mb-4 grid gap-4 md:grid-cols-2">
        <section aria-label="Before" className="rounded-lg border border-kelv-danger/40 bg-kelv-danger/10 p-4 text-sm">
          <h4 className="mb-2 font-semibold text-kelv-danger">Before</h4>
          <p>
            <strong>{formatCount(summary.total_files_to_move + summary.files_already_organized)}</strong> Total files
            across scattered folders
          </p>
          <p>
            <strong>{formatCount(summary.total_files_to_move)}</strong> Files needing reorganization
          </p>
          <p>
            <strong>{formatCount(summary.collision_count)}</strong> Name collisions detected
          </p>
        </section>
        <section aria-label="After" className="rounded-lg border border-kelv-success/40 bg-kelv-success/10 p-4 text-sm">
          <h4 className="mb-2 font-semibold text-kelv-success">After</h4>
          <p>
            <strong>Clean folder structure</strong> {folders.length} organized target folders
          </p>
          <p>
            <strong>{formatCount(totals.moved)}</strong> Files organized successfully
          </p>
          <p className="flex flex-wrap gap-x-3">
            <span>
              <strong>{formatCount(totals.skipped)}</strong> duplicates skipped
            </span>
            <span>
              <strong>{formatSize(totals.bytesMoved)}</strong> moved
            </span>
          </p>
        </section>
      </div>

      <section aria-label="New Folder Structure" className="mb-4 rounded-lg border border-kelv-surface-lighter bg-kelv-surface p-4">
        <h4 className="mb-2 font-semibold text-kelv-text">New Folder Structure</h4>
        <ul className="font-mono text-sm">
          {folders.map((folder, index) => (
            <li key={index} className="whitespace-pre text-kelv-text">
              <span className="text-kelv-muted">{treeMark(index, folders.length)} </span>
              <span className="text-kelv-yellow">{folder.name}/</span>{" "}
              <span className="text-kelv-muted">
                {formatCount(folder.file_count)} files ({formatSize(folder.total_bytes)})
              </span>
            </li>
          ))}
        </ul>
      </section>

      <div className="mb-4 grid grid-cols-2 gap-3 md:grid-cols-4">
        <StatCard label="Files Moved" value={formatCount(totals.moved)} accent="success" />
        <StatCard label="Data Moved" value={formatSize(totals.bytesMoved)} accent="blue" />
        <StatCard label="Phases Completed" value={`${completed}/${plan.phases.length}`} accent="yellow" />
        <StatCard label={errors.label} value={errors.value} accent={errors.value === "0" ? "success" : "danger"} />
      </div>

      <button
        type="button"
        onClick={onStartOver}
        className="rounded-md bg-kelv-surface-light px-4 py-2 text-sm text-kelv-text hover:bg-kelv-surface-lighter"
      >
        Start Over
      </button>
    </div>
  );
}
