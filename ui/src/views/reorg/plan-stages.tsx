// The stages of a reorganisation before execution: the drive and exclusions,
// the plan's review and the dry run.
import { useState } from "react";
import { ArrowRight, Play, TriangleAlert, X } from "lucide-react";
import { ProfileChoice, profileFilesLabel } from "@/components/profile-choice";
import { StatCard } from "@/components/ui/stat-card";
import { formatCount, formatSize } from "@/lib/format";
import type { ScanProfile } from "@/types/records";
import type { ReorgPlan, ReorgSimulation } from "@/types/reorg";

const BOX = "mb-4 rounded-lg border border-kelv-surface-lighter bg-kelv-surface p-5";
const SECONDARY_BUTTON = "rounded-md bg-kelv-surface-light px-4 py-2 text-sm text-kelv-text hover:bg-kelv-surface-lighter";
const PRIMARY_BUTTON =
  "flex items-center gap-2 rounded-md bg-kelv-yellow px-5 py-2 text-sm font-semibold text-kelv-black hover:bg-kelv-yellow-dim disabled:opacity-50";

export interface SelectStageProps {
  profiles: readonly ScanProfile[];
  choice: number | null;
  onChoose: (index: number | null) => void;
  excluded: readonly string[];
  onAddExcluded: (text: string) => void;
  onRemoveExcluded: (name: string) => void;
  onGenerate: () => void;
}

export function SelectStage({
  profiles,
  choice,
  onChoose,
  excluded,
  onAddExcluded,
  onRemoveExcluded,
  onGenerate,
}: SelectStageProps) {
  const [field, setField] = useState("");
  const add = () => {
    onAddExcluded(field);
    setField("");
  };
  return (
    <section aria-label="Select a scanned drive" className={BOX}>
      <h3 className="mb-3 font-semibold text-kelv-text">Select a scanned drive</h3>
      <ProfileChoice
        profiles={profiles}
        value={choice}
        onChange={onChoose}
        label="Select a scanned drive"
        placeholder="Choose a drive..."
        optionLabel={(profile) => profileFilesLabel(profile)}
      />
      <p className="mt-4 mb-2 text-sm text-kelv-muted">Folders to EXCLUDE (won't be touched):</p>
      <ul aria-label="Excluded folders" className="mb-3 flex flex-wrap gap-2">
        {excluded.map((name) => (
          <li
            key={name}
            className="flex items-center gap-1 rounded-full border border-kelv-danger/40 bg-kelv-danger/15 px-3 py-1 text-xs text-kelv-danger"
          >
            {name}
            <button
              type="button"
              aria-label={`Remove ${name}`}
              onClick={() => onRemoveExcluded(name)}
              className="hover:text-kelv-text"
            >
              <X className="h-3 w-3" aria-hidden="true" />
            </button>
          </li>
        ))}
      </ul>
      <div className="mb-4 flex gap-2">
        <input
          type="text"
          className="kelv-input flex-1"
          placeholder="Add folder to exclude..."
          aria-label="Add folder to exclude..."
          value={field}
          onChange={(event) => setField(event.target.value)}
          onKeyDown={(event) => {
            if (event.key === "Enter") add();
          }}
        />
        <button type="button" onClick={add} className={SECONDARY_BUTTON}>
          Add
        </button>
      </div>
      <button type="button" onClick={onGenerate} disabled={choice === null} className={PRIMARY_BUTTON}>
        Generate Plan <ArrowRight className="h-4 w-4" aria-hidden="true" />
      </button>
    </section>
  );
}

export function PlanningStage() {
  return (
    <section aria-label="Planning" className={`${BOX} text-center`}>
      <div
        role="progressbar"
        aria-label="Generating plan"
        className="mx-auto mb-3 h-8 w-8 animate-spin rounded-full border-2 border-kelv-muted/30 border-t-kelv-yellow"
      />
      <p className="text-sm text-kelv-muted">Analyzing drive and generating reorganization plan...</p>
    </section>
  );
}

export interface ReviewStageProps {
  plan: ReorgPlan;
  busy: boolean;
  onBack: () => void;
  onDryRun: () => void;
}

export function ReviewStage({ plan, busy, onBack, onDryRun }: ReviewStageProps) {
  const { summary } = plan;
  return (
    <div>
      <div className="mb-4 grid grid-cols-2 gap-3 md:grid-cols-4">
        <StatCard label="Files to Move" value={formatCount(summary.total_files_to_move)} accent="yellow" />
        <StatCard label="Data to Move" value={formatSize(summary.total_bytes_to_move)} accent="blue" />
        <StatCard label="Already Organized" value={formatCount(summary.files_already_organized)} accent="success" />
        <StatCard label="Collisions" value={formatCount(summary.collision_count)} accent="danger" />
      </div>
      <section aria-label="Target Folder Structure" className={BOX}>
        <h3 className="mb-3 font-semibold text-kelv-text">Target Folder Structure</h3>
        <ul className="space-y-2 text-sm">
          {summary.target_folders.map((folder, index) => (
            <li key={index} className="flex flex-wrap items-baseline justify-between gap-2">
              <span>
                <span className="font-semibold text-kelv-yellow">{folder.name}/</span>{" "}
                <span className="text-kelv-muted">— {folder.description}</span>
              </span>
              <span className="text-kelv-text">
                {formatCount(folder.file_count)} files ({formatSize(folder.total_bytes)})
              </span>
            </li>
          ))}
        </ul>
      </section>
      <section aria-label="Execution Phases" className={BOX}>
        <h3 className="mb-3 font-semibold text-kelv-text">Execution Phases ({plan.phases.length})</h3>
        <ol className="space-y-2 text-sm">
          {plan.phases.map((phase, index) => (
            <li key={index} className="flex flex-wrap items-baseline justify-between gap-2">
              <span>
                <span className="font-semibold text-kelv-text">
                  Phase {index + 1}: {phase.name}
                </span>{" "}
                <span className="text-kelv-muted">— {phase.description}</span>
              </span>
              <span className="text-kelv-text">
                {formatCount(phase.file_count)} files ({formatSize(phase.total_bytes)})
              </span>
            </li>
          ))}
        </ol>
      </section>
      <div className="flex gap-3">
        <button type="button" onClick={onBack} className={SECONDARY_BUTTON}>
          Back
        </button>
        <button type="button" onClick={onDryRun} disabled={busy} className={PRIMARY_BUTTON}>
          Run Dry Run
        </button>
      </div>
    </div>
  );
}

export interface SimulateStageProps {
  simulation: ReorgSimulation;
  /** True while the question before execution is open. */
  busy: boolean;
  onBack: () => void;
  onExecute: () => void;
}

export function SimulateStage({ simulation, busy, onBack, onExecute }: SimulateStageProps) {
  return (
    <div>
      <section
        aria-label="Dry Run Complete"
        className="mb-4 rounded-lg border border-kelv-success/40 bg-kelv-success/15 p-5 text-sm"
      >
        <h3 className="mb-3 font-semibold text-kelv-success">Dry Run Complete</h3>
        <dl className="grid grid-cols-2 gap-2 md:grid-cols-4">
          <div>
            <dt className="text-kelv-muted">Total moves:</dt>
            <dd className="font-bold text-kelv-text">{formatCount(simulation.total_moves)}</dd>
          </div>
          <div>
            <dt className="text-kelv-muted">Collisions:</dt>
            <dd className="font-bold text-kelv-yellow">{formatCount(simulation.collisions)}</dd>
          </div>
          <div>
            <dt className="text-kelv-muted">Skip (dupes):</dt>
            <dd className="font-bold text-kelv-text">{formatCount(simulation.skip_duplicates)}</dd>
          </div>
          <div>
            <dt className="text-kelv-muted">Keep both:</dt>
            <dd className="font-bold text-kelv-blue">{formatCount(simulation.keep_both)}</dd>
          </div>
        </dl>
      </section>
      <section aria-label="Phase-by-Phase Preview" className={BOX}>
        <h3 className="mb-3 font-semibold text-kelv-text">Phase-by-Phase Preview</h3>
        <ul className="space-y-2 text-sm">
          {simulation.phase_summaries.map((phase, index) => (
            <li key={index} className="flex flex-wrap items-center justify-between gap-2">
              <span className="font-semibold text-kelv-text">{phase.name}</span>
              <span className="flex items-center gap-3">
                <span className="text-kelv-text">{formatCount(phase.moves)} moves</span>
                <span className="text-kelv-muted">{formatSize(phase.bytes)}</span>
                {phase.collisions > 0 && (
                  <span className="flex items-center gap-1 text-kelv-yellow">
                    <TriangleAlert className="h-3.5 w-3.5" aria-hidden="true" />
                    {formatCount(phase.collisions)} collisions
                  </span>
                )}
              </span>
            </li>
          ))}
        </ul>
      </section>
      <div className="flex gap-3">
        <button type="button" onClick={onBack} className={SECONDARY_BUTTON}>
          Back
        </button>
        <button type="button" onClick={onExecute} disabled={busy} className={PRIMARY_BUTTON}>
          <Play className="h-4 w-4" aria-hidden="true" /> Execute All Phases
        </button>
      </div>
    </div>
  );
}
