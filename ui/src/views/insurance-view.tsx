import { useEffect, useRef, useState } from "react";
import { Shield } from "lucide-react";
import { NoProfilesNotice, ProfileChoice, useProfileList } from "@/components/profile-choice";
import { DangerBox } from "@/components/ui/danger-box";
import { PrimaryButton } from "@/components/ui/primary-button";
import { useRounds } from "@/hooks/use-rounds";
import { useToast } from "@/hooks/use-toast";
import { invoke, rejectionText } from "@/shell/invoke";
import { fileTarget, openPath } from "@/shell/opener";
import type { InsuranceReport, ScanProfile } from "@/types/records";
import { HardwarePanel } from "@/views/insurance/hardware-panel";
import {
  profileOptionLabel,
  readDriveFacts,
  readHardwareAdvice,
  readVirtualDjCheck,
  showsHardwarePanel,
  type HardwareAdviceShown,
  type VirtualDjShown,
} from "@/views/insurance/insurance-figures";
import { ReportPanel } from "@/views/insurance/report-panel";
import { VirtualDjPanel } from "@/views/insurance/virtualdj-panel";
import type { ViewProps } from "@/views/view-props";

/**
 * Advice for the drive that holds the profile: its facts, then the advice
 * for them. Null when either call fails (the drive is not mounted, or the
 * subsystem is missing): the panel then stays hidden, silently.
 */
async function hardwareAdvice(profile: ScanProfile): Promise<HardwareAdviceShown | null> {
  try {
    const facts = readDriveFacts(await invoke("get_drive_health", { path: profile.drive_path }));
    if (facts === null) return null;
    const advice = await invoke("get_hardware_recommendations", { ...facts, driveName: profile.drive_name });
    return readHardwareAdvice(advice);
  } catch {
    return null;
  }
}

/** What the drive holds of VirtualDJ; null when the check fails (silently). */
async function virtualDjCheck(profile: ScanProfile): Promise<VirtualDjShown | null> {
  try {
    return readVirtualDjCheck(await invoke("check_virtualdj", { drivePath: profile.drive_path }));
  } catch {
    return null;
  }
}

export default function InsuranceView(_props: ViewProps) {
  const list = useProfileList();
  const profiles = list.profiles;
  const { toast } = useToast();
  // The chosen profile's place in the list, null for none. Not its scan id: an
  // imported profile keeps the scan id of the drive it was exported from.
  const [choice, setChoice] = useState<number | null>(null);
  const [report, setReport] = useState<InsuranceReport | null>(null);
  const [advice, setAdvice] = useState<HardwareAdviceShown | null>(null);
  const [check, setCheck] = useState<VirtualDjShown | null>(null);
  const [generating, setGenerating] = useState(false);
  const [exporting, setExporting] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const live = useRef(true);
  // Each choice and each Generate starts a new round; answers of an older
  // round are not shown.
  const rounds = useRounds();

  useEffect(() => {
    live.current = true;
    return () => {
      live.current = false;
    };
  }, []);

  const choose = (chosen: number | null) => {
    rounds.cancel();
    setChoice(chosen);
    setReport(null);
    setAdvice(null);
    setCheck(null);
    setError(null);
    setGenerating(false);
  };

  const generate = async () => {
    const profile = choice === null ? undefined : profiles?.[choice];
    if (profile === undefined || generating) return;
    const current = rounds.start();
    setGenerating(true);
    setError(null);
    setReport(null);
    setAdvice(null);
    setCheck(null);
    try {
      let made: InsuranceReport;
      try {
        made = await invoke("generate_insurance_report", { scanId: profile.scan_id, driveName: profile.drive_name });
      } catch (reason) {
        if (current()) setError(rejectionText(reason));
        return;
      }
      if (!current()) return;
      setReport(made);
      const shownAdvice = await hardwareAdvice(profile);
      if (!current()) return;
      setAdvice(shownAdvice);
      const shownCheck = await virtualDjCheck(profile);
      if (!current()) return;
      setCheck(shownCheck);
    } finally {
      if (current()) setGenerating(false);
    }
  };

  const exportReport = async () => {
    if (report === null || exporting) return;
    setExporting(true);
    setError(null);
    try {
      const path = await invoke("export_insurance_html", { report });
      if (live.current) toast("success", `Report saved to: ${path}`);
      await openPath(fileTarget(path));
    } catch (reason) {
      if (live.current) setError(rejectionText(reason));
    } finally {
      if (live.current) setExporting(false);
    }
  };

  return (
    <section className="p-8" aria-label="Insurance">
      <div className="mb-6 flex items-center gap-3">
        <div className="rounded-lg bg-kelv-success/15 p-2">
          <Shield className="h-6 w-6 text-kelv-success" aria-hidden="true" />
        </div>
        <div>
          <h1 className="text-2xl font-bold text-kelv-yellow">Insurance &amp; Hardware</h1>
          <p className="text-sm text-kelv-muted">Replacement value, hardware recommendations, and VirtualDJ detection</p>
        </div>
      </div>

      {profiles !== null && profiles.length === 0 && list.error === null && (
        <NoProfilesNotice />
      )}
      {profiles !== null && profiles.length > 0 && (
        <div className="mb-6 flex flex-wrap items-end gap-3">
          <div className="min-w-80 flex-1">
            <ProfileChoice
              id="insurance-profile"
              profiles={profiles}
              value={choice}
              onChange={choose}
              label="Select Drive Profile"
              showLabel
              placeholder="Select a drive..."
              optionLabel={profileOptionLabel}
            />
          </div>
          <PrimaryButton onClick={() => void generate()} disabled={generating || choice === null} busy={generating}>
            Generate Report
          </PrimaryButton>
        </div>
      )}

      {(error ?? list.error) !== null && <DangerBox>{error ?? list.error}</DangerBox>}

      {report !== null && (
        <ReportPanel report={report} exporting={exporting} onExport={() => void exportReport()} />
      )}
      {showsHardwarePanel(advice) && <HardwarePanel advice={advice} />}
      {check !== null && <VirtualDjPanel check={check} />}
    </section>
  );
}
