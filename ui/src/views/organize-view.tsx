import { useCallback, useEffect, useRef, useState } from "react";
import { ExternalLink, FileText, FolderSearch, Search, Undo2 } from "lucide-react";
import { NoProfilesNotice, ProfileChoice, profileFilesLabel, useProfileList } from "@/components/profile-choice";
import { DangerBox } from "@/components/ui/danger-box";
import { PrimaryButton } from "@/components/ui/primary-button";
import { useRounds } from "@/hooks/use-rounds";
import { useToast } from "@/hooks/use-toast";
import { undoRefusalType, undoReplyType } from "@/lib/undo-reply";
import { invoke, rejectionText } from "@/shell/invoke";
import { fileTarget, openPath } from "@/shell/opener";
import type { OrganizeAnalysis, ScanProfile } from "@/types/records";
import { Findings } from "@/views/organize/findings";
import { useOrganizeActions } from "@/views/organize/organize-actions";
import type { ViewProps } from "@/views/view-props";

interface AnalysisPanelProps {
  analysis: OrganizeAnalysis;
  profile: ScanProfile;
  onTrashed: (drivePath: string) => void;
}

/** The findings of one analysis with the actions on its profile's drive. */
function AnalysisPanel({ analysis, profile, onTrashed }: AnalysisPanelProps) {
  const actions = useOrganizeActions(profile, onTrashed);
  return <Findings analysis={analysis} profile={profile} actions={actions} />;
}

export default function OrganizeView(_props: ViewProps) {
  const list = useProfileList();
  const profiles = list.profiles;
  // The chosen profile's place in the list (an imported copy shares its original's scan id).
  const [choice, setChoice] = useState<number | null>(null);
  const [analysis, setAnalysis] = useState<{ result: OrganizeAnalysis; profile: ScanProfile; serial: number } | null>(null);
  // Each analysis shown gets a new serial, so that its cards start afresh.
  const serial = useRef(0);
  const [analysing, setAnalysing] = useState(false);
  const [exporting, setExporting] = useState(false);
  const [reportPath, setReportPath] = useState<string | null>(null);
  const [error, setError] = useState<string | null>(null);
  // The drive path of the last trash of this visit: its undo is offered.
  const [trashedDrive, setTrashedDrive] = useState<string | null>(null);
  const onTrashed = useCallback((drivePath: string) => setTrashedDrive(drivePath), []);
  const [undoing, setUndoing] = useState(false);
  const { toast } = useToast();
  const rounds = useRounds();
  const live = useRef(true);

  useEffect(() => {
    live.current = true;
    return () => {
      live.current = false;
    };
  }, []);

  useEffect(() => {
    if (list.error !== null) console.warn("list_profiles failed:", list.error);
  }, [list.error]);

  const choose = (chosen: number | null) => {
    rounds.cancel();
    setChoice(chosen);
    setAnalysis(null);
    setError(null);
    setReportPath(null);
    setAnalysing(false);
  };

  const analyze = async () => {
    const profile = choice === null ? undefined : profiles?.[choice];
    if (profile === undefined || analysing) return;
    const current = rounds.start();
    setAnalysing(true);
    setError(null);
    // A failed run must not leave an older analysis on show as if it were the answer.
    setAnalysis(null);
    try {
      const result = await invoke("analyze_drive_organization", {
        scanId: profile.scan_id,
        driveName: profile.drive_name,
      });
      if (current()) setAnalysis({ result, profile, serial: ++serial.current });
    } catch (reason) {
      if (current()) setError(rejectionText(reason));
    } finally {
      if (current()) setAnalysing(false);
    }
  };

  const openReport = (path: string) => {
    openPath(fileTarget(path)).catch((reason: unknown) => {
      if (live.current) setError(rejectionText(reason));
    });
  };

  const exportReport = async () => {
    if (analysis === null || exporting) return;
    setExporting(true);
    setError(null);
    try {
      const written = await invoke("export_organize_report", { analysis: analysis.result });
      if (!live.current) return;
      setReportPath(written.output_path);
      openReport(written.output_path);
    } catch (reason) {
      if (live.current) setError(rejectionText(reason));
    } finally {
      if (live.current) setExporting(false);
    }
  };

  // One click reverts the newest trashed item of the drive, as in the Cleanup Wizard.
  const undoLast = async (drivePath: string) => {
    setUndoing(true);
    try {
      const message = await invoke("wizard_undo_last", { drivePath });
      if (live.current) toast(undoReplyType(message), message);
    } catch (reason) {
      const text = rejectionText(reason);
      if (live.current) toast(undoRefusalType(text), text);
    } finally {
      if (live.current) setUndoing(false);
    }
  };

  const undoDrive = analysis !== null && analysis.profile.drive_path === trashedDrive ? trashedDrive : null;

  return (
    <section className="p-8" aria-label="Clean Up">
      <div className="mb-6 flex items-center gap-3">
        <div className="rounded-lg bg-kelv-yellow/15 p-2">
          <FolderSearch className="h-6 w-6 text-kelv-yellow" aria-hidden="true" />
        </div>
        <div>
          <h1 className="text-2xl font-bold text-kelv-yellow">Folder Organization</h1>
          <p className="text-sm text-kelv-muted">Analyze drive structure — find junk, duplicates, and scattered content</p>
        </div>
      </div>

      {(profiles === null || profiles.length === 0) && (
        <NoProfilesNotice />
      )}
      {profiles !== null && profiles.length > 0 && (
        <>
          <div className="mb-4 flex flex-wrap items-end gap-3">
            <div className="min-w-80 flex-1">
              <ProfileChoice
                id="organize-profile"
                profiles={profiles}
                value={choice}
                onChange={choose}
                label="Select Drive Profile"
                showLabel
                placeholder="Select a drive..."
                optionLabel={(profile) => profileFilesLabel(profile)}
              />
            </div>
            <PrimaryButton onClick={() => void analyze()} disabled={analysing || choice === null} busy={analysing}>
              <Search className="h-4 w-4" aria-hidden="true" /> Analyze
            </PrimaryButton>
            {analysis !== null && (
              <button
                type="button"
                onClick={() => void exportReport()}
                disabled={exporting}
                className="flex items-center gap-2 rounded-md bg-kelv-surface-light px-4 py-2.5 text-sm text-kelv-text hover:bg-kelv-surface-lighter disabled:opacity-50"
              >
                <FileText className="h-4 w-4" aria-hidden="true" /> Export Report
              </button>
            )}
            {undoDrive !== null && (
              <button
                type="button"
                onClick={() => void undoLast(undoDrive)}
                disabled={undoing}
                className="flex items-center gap-2 rounded-md bg-kelv-yellow/15 px-4 py-2.5 text-sm font-semibold text-kelv-yellow hover:bg-kelv-yellow/25 disabled:opacity-50"
              >
                <Undo2 className="h-4 w-4" aria-hidden="true" /> Undo Last Action
              </button>
            )}
          </div>
          {analysing && <p className="mb-4 text-sm text-kelv-muted">Analyzing folder structure...</p>}
          {error !== null && <DangerBox>{error}</DangerBox>}
          {reportPath !== null && (
            <div
              role="status"
              className="mb-4 flex items-center justify-between gap-3 rounded-md border border-kelv-success/30 bg-kelv-success/10 p-3 text-sm text-kelv-success"
            >
              <span className="min-w-0 truncate font-mono" title={reportPath}>
                {reportPath}
              </span>
              <button
                type="button"
                onClick={() => openReport(reportPath)}
                className="flex shrink-0 items-center gap-1 rounded-md bg-kelv-success/20 px-3 py-1 text-xs hover:bg-kelv-success/30"
              >
                <ExternalLink className="h-3.5 w-3.5" aria-hidden="true" /> Open Report
              </button>
            </div>
          )}
          {analysis !== null && (
            <AnalysisPanel
              key={analysis.serial}
              analysis={analysis.result}
              profile={analysis.profile}
              onTrashed={onTrashed}
            />
          )}
        </>
      )}
    </section>
  );
}
