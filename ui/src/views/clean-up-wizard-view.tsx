import { useEffect, useRef, useState } from "react";
import { FolderOpen, Play } from "lucide-react";
import { useAppVersion } from "@/hooks/use-app-version";
import { useToast } from "@/hooks/use-toast";
import { readLeftBehind } from "@/components/merge-left-behind";
import { downloadText } from "@/lib/download";
import type { FailedItem } from "@/lib/failed-items";
import { isMergeAnswer, mergeReport, renameFailureType } from "@/lib/merge-report";
import { joinPath, parentPath } from "@/lib/picker";
import { undoRefusalType, undoReplyType } from "@/lib/undo-reply";
import { ask, openOne } from "@/shell/dialog";
import { invoke, rejectionText } from "@/shell/invoke";
import type { OutdatedFormat, TypoFolder, WizardActionResult, WizardScanResult } from "@/types/records";
import type { ViewProps } from "@/views/view-props";
import { FoldersStep, FormatsStep, JunkStep, LooseStep, SpeedStep, TYPOS_KEY, type StepContext } from "@/views/wizard/review-steps";
import { SummaryPanel } from "@/views/wizard/summary-panel";
import {
  formatFilesCsv,
  formatFilesCsvName,
  nextStep,
  previousStep,
  reportFileName,
  reportText,
  stepNumber,
  stepPercent,
  TOTAL_STEPS,
  type ActionReport,
  type ActionStep,
  type BatchQuestion,
  type TakenAction,
  type WizardStep,
} from "@/views/wizard/wizard-figures";

export default function CleanUpWizardView(_props: ViewProps) {
  const { toast } = useToast();
  const version = useAppVersion();
  const [step, setStep] = useState<WizardStep>("select");
  const [drivePath, setDrivePath] = useState("");
  const [survey, setSurvey] = useState<WizardScanResult | null>(null);
  const [busy, setBusy] = useState(false);
  const [actions, setActions] = useState<TakenAction[]>([]);
  // What the last action could not do, kept under the key of the place that shows it.
  const [failures, setFailures] = useState<{ key: string; items: FailedItem[] } | null>(null);
  // Answers that arrive after the view is left change nothing.
  const live = useRef(true);
  useEffect(() => {
    live.current = true;
    return () => {
      live.current = false;
    };
  }, []);

  const selectDrive = async () => {
    try {
      const chosen = await openOne({ directory: true, title: "Select a drive to clean up" });
      if (chosen !== null && live.current) setDrivePath(chosen);
    } catch (reason) {
      if (live.current) toast("error", rejectionText(reason));
    }
  };

  const startAnalysis = async () => {
    setStep("scanning");
    try {
      const result = await invoke("run_wizard_scan", { drivePath, includeSpeedTest: true });
      if (!live.current) return;
      setSurvey(result);
      setActions([]);
      setFailures(null);
      setStep("junk");
    } catch (reason) {
      if (!live.current) return;
      toast("error", rejectionText(reason));
      setStep("select");
    }
  };

  const runAction = async (
    actionStep: ActionStep,
    key: string,
    call: () => Promise<WizardActionResult>,
    report: (result: WizardActionResult) => ActionReport | Promise<ActionReport>,
    question?: BatchQuestion,
  ) => {
    setBusy(true);
    try {
      if (question !== undefined && !(await ask(question.text, { title: question.title, kind: "warning" }))) return;
      if (!live.current) return;
      setFailures(null);
      const result = await call();
      if (!live.current) return;
      setActions((taken) => [...taken, { ...result, step: actionStep }]);
      const shown = await report(result);
      if (!live.current) return;
      toast(shown.type, shown.message);
      setFailures({ key, items: shown.failures });
    } catch (reason) {
      if (live.current) toast("error", rejectionText(reason));
    } finally {
      if (live.current) setBusy(false);
    }
  };

  // A folder of the corrected name may exist already: the command then merges
  // into it, and what stayed behind is read and listed as Merge All does.
  const renameTypo = async (typo: TypoFolder) => {
    setFailures(null);
    try {
      const answer = await invoke("wizard_rename_folder", { drivePath, oldPath: typo.path, newName: typo.suggested_name });
      const parent = parentPath(typo.path);
      const leftBehind =
        isMergeAnswer(answer) && parent !== null ? await readLeftBehind(typo.path, joinPath(parent, typo.suggested_name)) : [];
      if (!live.current) return;
      const shown = mergeReport([answer], leftBehind.length, 0, "");
      toast(shown.type, shown.message);
      setFailures({ key: TYPOS_KEY, items: leftBehind });
    } catch (reason) {
      if (!live.current) return;
      const text = rejectionText(reason);
      toast(renameFailureType(text), text);
    }
  };

  const exportFormat = async (format: OutdatedFormat) => {
    try {
      const paths = await invoke("wizard_list_format_files", { drivePath, extension: format.extension });
      if (!live.current) return;
      if (paths.length === 0) {
        toast("info", `No .${format.extension} files found`);
        return;
      }
      const now = new Date();
      downloadText(
        formatFilesCsvName(format.extension, now),
        formatFilesCsv(paths, format.extension, format.suggested_format),
        "text/csv",
      );
      toast("success", `Exported ${paths.length} .${format.extension} file paths`);
    } catch (reason) {
      if (live.current) toast("error", rejectionText(reason));
    }
  };

  const undoLast = async () => {
    try {
      const message = await invoke("wizard_undo_last", { drivePath });
      if (live.current) toast(undoReplyType(message), message);
    } catch (reason) {
      const text = rejectionText(reason);
      if (live.current) toast(undoRefusalType(text), text);
    }
  };

  const exportReport = () => {
    if (survey === null) return;
    const now = new Date();
    downloadText(
      reportFileName(survey.drive_name, now),
      reportText(survey, actions, { generatedAt: now.toLocaleString(), version }),
    );
    toast("success", "Report exported successfully!");
  };

  const cleanAnother = () => {
    setSurvey(null);
    setActions([]);
    setFailures(null);
    setStep("select");
  };

  const context: StepContext | null =
    survey === null
      ? null
      : {
          survey,
          drivePath,
          busy,
          actionsTaken: actions.length,
          onBack: () => setStep(previousStep),
          onNext: () => setStep(nextStep),
          runAction,
          failuresOf: (key) => (failures !== null && failures.key === key ? failures.items : []),
          renameTypo,
          exportFormat,
        };

  return (
    <div className="mx-auto max-w-4xl p-6">
      <h1 className="text-2xl font-bold text-kelv-text">Clean Up Wizard</h1>
      <p className="mb-6 text-sm text-kelv-muted">Step-by-step drive cleanup with preview before every action</p>

      {step !== "select" && step !== "scanning" && (
        <div className="mb-6" aria-label="Wizard progress">
          <div className="mb-1 flex justify-between text-xs text-kelv-muted">
            <span>
              Step {stepNumber(step)} of {TOTAL_STEPS}
            </span>
            <span>{stepPercent(step)}%</span>
          </div>
          <div className="h-2 rounded-full bg-kelv-surface-lighter">
            <div
              className="h-2 rounded-full bg-kelv-yellow transition-all"
              style={{ width: `${(stepNumber(step) / TOTAL_STEPS) * 100}%` }}
            />
          </div>
        </div>
      )}

      {step === "select" && (
        <section aria-label="Select a drive" className="rounded-lg border border-kelv-surface-lighter bg-kelv-surface p-8 text-center">
          <h2 className="mb-2 text-xl font-bold text-kelv-text">Let's clean up your drive</h2>
          <p className="mb-6 text-sm text-kelv-muted">
            This wizard will analyze your drive and walk you through cleaning up junk, organizing files, and fixing
            issues — with a preview before every action.
          </p>
          <div className="flex flex-col items-center gap-3">
            <button
              type="button"
              onClick={() => void selectDrive()}
              className="flex items-center gap-2 rounded-md bg-kelv-surface-light px-4 py-2 text-sm text-kelv-text hover:bg-kelv-surface-lighter"
            >
              <FolderOpen className="h-4 w-4" aria-hidden="true" />
              {drivePath === "" ? "Select a drive to clean up..." : <span className="font-mono">{drivePath}</span>}
            </button>
            {drivePath !== "" && (
              <button
                type="button"
                onClick={() => void startAnalysis()}
                className="flex items-center gap-2 rounded-md bg-kelv-yellow px-6 py-2 text-sm font-semibold text-kelv-black hover:bg-kelv-yellow-dim"
              >
                <Play className="h-4 w-4" aria-hidden="true" /> Start Analysis
              </button>
            )}
          </div>
        </section>
      )}

      {step === "scanning" && (
        <section aria-label="Analyzing" className="rounded-lg border border-kelv-surface-lighter bg-kelv-surface p-8 text-center">
          <div className="mx-auto mb-4 h-10 w-10 animate-spin rounded-full border-2 border-kelv-muted/30 border-t-kelv-yellow" />
          <h2 className="mb-2 text-xl font-bold text-kelv-text">Analyzing Drive...</h2>
          <p className="text-sm text-kelv-muted">Scanning files, detecting issues, testing speed. This may take a minute.</p>
        </section>
      )}

      {context !== null && step === "junk" && <JunkStep {...context} />}
      {context !== null && step === "loose" && <LooseStep {...context} />}
      {context !== null && step === "folders" && <FoldersStep {...context} />}
      {context !== null && step === "formats" && <FormatsStep {...context} />}
      {context !== null && step === "speed" && <SpeedStep {...context} />}
      {survey !== null && step === "done" && (
        <SummaryPanel
          survey={survey}
          actions={actions}
          onCleanAnother={cleanAnother}
          onUndo={() => void undoLast()}
          onExport={exportReport}
        />
      )}
    </div>
  );
}
