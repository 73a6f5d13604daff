import { useState } from "react";
import { FileSearch } from "lucide-react";
import { ProfileChoice } from "@/components/profile-choice";
import { DangerBox } from "@/components/ui/danger-box";
import { PrimaryButton } from "@/components/ui/primary-button";
import { StatCard } from "@/components/ui/stat-card";
import { useRounds } from "@/hooks/use-rounds";
import { formatCount, formatSize } from "@/lib/format";
import { invoke, rejectionText } from "@/shell/invoke";
import type { MissingFilesReport } from "@/types/file-manager";
import type { ScanProfile } from "@/types/records";
import { driveFilesLabel, moreRowsText, SHOWN_ROWS } from "@/views/file-manager/file-manager-figures";
import { TabPanel } from "@/views/file-manager/parts";

export interface MissingFilesTabProps {
  profiles: readonly ScanProfile[];
}

/** A saved scan checked against the disk: which of its files are gone. */
export function MissingFilesTab({ profiles }: MissingFilesTabProps) {
  const rounds = useRounds();
  const [choice, setChoice] = useState<number | null>(null);
  const [report, setReport] = useState<MissingFilesReport | null>(null);
  const [loading, setLoading] = useState(false);
  const [error, setError] = useState<string | null>(null);

  const choose = (chosen: number | null) => {
    rounds.cancel();
    setChoice(chosen);
    setReport(null);
    setError(null);
    setLoading(false);
  };

  const check = async () => {
    const profile = choice === null ? undefined : profiles[choice];
    if (profile === undefined || loading) return;
    const current = rounds.start();
    setLoading(true);
    setError(null);
    setReport(null);
    try {
      const found = await invoke("detect_missing_files", { scanId: profile.scan_id, driveName: profile.drive_name });
      if (current()) setReport(found);
    } catch (reason) {
      if (current()) setError(rejectionText(reason));
    } finally {
      if (current()) setLoading(false);
    }
  };

  const more = report === null ? null : moreRowsText(report.missing.length);
  return (
    <TabPanel label="Missing Files" intro="Compare a saved scan against the actual filesystem. Find files that disappeared.">
      <div className="mb-6 flex max-w-2xl items-end gap-3">
        <div className="min-w-0 flex-1">
          <ProfileChoice
            id="missing-drive"
            label="Drive Profile"
            showLabel
            placeholder="Select drive..."
            profiles={profiles}
            value={choice}
            onChange={choose}
            optionLabel={(option) => driveFilesLabel(option)}
          />
        </div>
        <PrimaryButton onClick={() => void check()} disabled={loading || choice === null} busy={loading}>
          {!loading && <FileSearch className="h-4 w-4" aria-hidden="true" />}
          Check Files
        </PrimaryButton>
      </div>
      {error !== null && <DangerBox>{error}</DangerBox>}
      {report !== null && (
        <>
          <div role="group" aria-label="Missing files summary" className="mb-6 grid grid-cols-3 gap-4">
            <StatCard label="In Scan" value={formatCount(report.total_in_scan)} accent="muted" />
            <StatCard label="Still Present" value={formatCount(report.still_present)} accent="success" />
            <StatCard label="Missing" value={formatCount(report.missing.length)} accent="danger" />
          </div>
          {report.missing.length === 0 ? (
            <p className="text-sm text-kelv-success">All files accounted for! Nothing missing.</p>
          ) : (
            <section aria-label="Missing files" className="overflow-x-auto rounded-lg border border-kelv-surface-lighter">
              <table className="w-full table-fixed text-sm">
                <thead className="bg-kelv-surface text-left text-xs text-kelv-muted uppercase">
                  <tr>
                    <th className="w-1/4 px-3 py-2">Filename</th>
                    <th className="w-28 px-3 py-2">Type</th>
                    <th className="w-24 px-3 py-2 text-right">Size</th>
                    <th className="px-3 py-2">Original Path</th>
                  </tr>
                </thead>
                <tbody>
                  {report.missing.slice(0, SHOWN_ROWS).map((file, index) => (
                    <tr key={`${index}:${file.original_path}`} className="border-t border-kelv-surface-lighter">
                      <td className="truncate px-3 py-2 text-kelv-text" title={file.filename}>
                        {file.filename}
                      </td>
                      <td className="truncate px-3 py-2 text-kelv-muted">{file.media_type}</td>
                      <td className="px-3 py-2 text-right text-kelv-text">{formatSize(file.size_bytes)}</td>
                      <td className="truncate px-3 py-2 text-kelv-muted" title={file.original_path}>
                        {file.original_path}
                      </td>
                    </tr>
                  ))}
                </tbody>
              </table>
              {more !== null && <p className="px-3 py-2 text-sm text-kelv-muted">{more}</p>}
            </section>
          )}
        </>
      )}
    </TabPanel>
  );
}
