import { useEffect, useMemo, useRef, useState } from "react";
import { FolderTree } from "lucide-react";
import { FailedItemsList } from "@/components/failed-items-list";
import { useProfileList } from "@/components/profile-choice";
import { DangerBox } from "@/components/ui/danger-box";
import { useToast } from "@/hooks/use-toast";
import { ask } from "@/shell/dialog";
import { invoke, rejectionText } from "@/shell/invoke";
import type { PhaseResult, ReorgPlan, ReorgSimulation } from "@/types/reorg";
import { DoneSummary, PhaseList } from "@/views/reorg/execution-panel";
import { FlattenTool } from "@/views/reorg/flatten-tool";
import { PlanningStage, ReviewStage, SelectStage, SimulateStage } from "@/views/reorg/plan-stages";
import {
  addExcluded,
  DEFAULT_EXCLUDED,
  executeQuestion,
  executionTotals,
  failedMoves,
  phaseToast,
  type ReorgStage,
} from "@/views/reorg/reorg-figures";
import type { ViewProps } from "@/views/view-props";

const NO_RESULTS: ReadonlyMap<number, PhaseResult> = new Map();

/**
 * Two tools: flattening one folder, and a whole drive's reorganisation from
 * a scan, planned, dry-run and then executed phase by phase. The plan lives
 * only here and goes back whole to the commands that act on it.
 */
export default function ReorgPlannerView(_props: ViewProps) {
  const { toast } = useToast();
  const { profiles, error: loadError } = useProfileList();
  const [stage, setStage] = useState<ReorgStage>("select");
  const [choice, setChoice] = useState<number | null>(null);
  const [excluded, setExcluded] = useState<string[]>([...DEFAULT_EXCLUDED]);
  const [plan, setPlan] = useState<ReorgPlan | null>(null);
  const [simulation, setSimulation] = useState<ReorgSimulation | null>(null);
  // Keyed by phase index: a phase whose call was rejected has no entry.
  const [results, setResults] = useState<ReadonlyMap<number, PhaseResult>>(NO_RESULTS);
  const [running, setRunning] = useState<number | null>(null);
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);
  // Once the view is left, answers change nothing and no further phase starts.
  const live = useRef(true);
  useEffect(() => {
    live.current = true;
    return () => {
      live.current = false;
    };
  }, []);

  useEffect(() => {
    if (loadError !== null) console.warn("list_profiles failed:", loadError);
  }, [loadError]);

  const totals = useMemo(() => executionTotals(results.values()), [results]);
  const failures = useMemo(() => (plan === null ? [] : failedMoves(plan.phases, results)), [plan, results]);

  const generate = async () => {
    const profile = choice === null ? undefined : profiles?.[choice];
    if (profile === undefined) return;
    setError(null);
    setStage("planning");
    try {
      const generated = await invoke("generate_reorg_plan", {
        scanId: profile.scan_id,
        driveName: profile.drive_name,
        excludedFolders: excluded,
      });
      if (!live.current) return;
      setPlan(generated);
      setSimulation(null);
      setResults(NO_RESULTS);
      setStage("review");
    } catch (reason) {
      if (!live.current) return;
      setError(rejectionText(reason));
      setStage("select");
    }
  };

  const dryRun = async () => {
    if (plan === null) return;
    setBusy(true);
    setError(null);
    try {
      const simulated = await invoke("simulate_reorg", { plan });
      if (!live.current) return;
      setSimulation(simulated);
      setStage("simulate");
    } catch (reason) {
      if (live.current) setError(rejectionText(reason));
    } finally {
      if (live.current) setBusy(false);
    }
  };

  const executeAll = async () => {
    if (plan === null || simulation === null || busy) return;
    setBusy(true);
    let confirmed = false;
    try {
      confirmed = await ask(executeQuestion(simulation, plan.phases.length), {
        title: "Execute All Phases",
        kind: "warning",
      });
    } catch (reason) {
      if (live.current) toast("error", rejectionText(reason));
    } finally {
      if (live.current) setBusy(false);
    }
    if (!confirmed || !live.current) return;
    setStage("execute");
    setResults(NO_RESULTS);
    for (let index = 0; index < plan.phases.length; index += 1) {
      if (!live.current) return;
      setRunning(index);
      try {
        const result = await invoke("execute_reorg_phase", { plan, phaseIndex: index });
        if (!live.current) return;
        setResults((received) => new Map(received).set(index, result));
        const shown = phaseToast(result);
        toast(shown.type, shown.message);
      } catch (reason) {
        if (live.current) toast("error", rejectionText(reason));
      }
    }
    if (!live.current) return;
    setRunning(null);
    setStage("done");
  };

  const startOver = () => {
    setPlan(null);
    setSimulation(null);
    setResults(NO_RESULTS);
    setStage("select");
  };

  return (
    <section className="p-8" aria-label="Reorganize Drive">
      <div className="mb-6 flex items-center gap-3">
        <div className="rounded-lg bg-kelv-yellow/15 p-2">
          <FolderTree className="h-6 w-6 text-kelv-yellow" aria-hidden="true" />
        </div>
        <div>
          <h1 className="text-2xl font-bold text-kelv-yellow">Smart Reorganizer</h1>
          <p className="text-sm text-kelv-muted">
            Automatically plan and execute drive reorganization — consolidate scattered content into clean folders
          </p>
        </div>
      </div>

      <FlattenTool />

      <div className="mb-6 flex items-center gap-3" role="separator" aria-label="Full Drive Reorganization">
        <div className="h-px flex-1 bg-kelv-surface-lighter" />
        <h2 className="text-sm font-semibold tracking-wider text-kelv-muted uppercase">Full Drive Reorganization</h2>
        <div className="h-px flex-1 bg-kelv-surface-lighter" />
      </div>

      {error !== null && <DangerBox>{error}</DangerBox>}

      {stage === "select" && (
        <SelectStage
          profiles={profiles ?? []}
          choice={choice}
          onChoose={setChoice}
          excluded={excluded}
          onAddExcluded={(text) => setExcluded((names) => addExcluded(names, text))}
          onRemoveExcluded={(name) => setExcluded((names) => names.filter((listed) => listed !== name))}
          onGenerate={() => void generate()}
        />
      )}
      {stage === "planning" && <PlanningStage />}
      {stage === "review" && plan !== null && (
        <ReviewStage plan={plan} busy={busy} onBack={() => setStage("select")} onDryRun={() => void dryRun()} />
      )}
      {stage === "simulate" && simulation !== null && (
        <SimulateStage
          simulation={simulation}
          busy={busy}
          onBack={() => setStage("review")}
          onExecute={() => void executeAll()}
        />
      )}
      {(stage === "execute" || stage === "done") && plan !== null && (
        <>
          <PhaseList plan={plan} results={results} running={running} done={stage === "done"} />
          <FailedItemsList title="Failed moves" items={failures} />
        </>
      )}
      {stage === "done" && plan !== null && (
        <DoneSummary plan={plan} totals={totals} completed={results.size} onStartOver={startOver} />
      )}
    </section>
  );
}
