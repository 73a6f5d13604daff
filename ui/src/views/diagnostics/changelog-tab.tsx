import { useState } from "react";
import { FileText } from "lucide-react";
import { ProfileChoice } from "@/components/profile-choice";
import { StatCard } from "@/components/ui/stat-card";
import { formatLocalDate } from "@/lib/dates";
import { formatCount, formatSize } from "@/lib/format";
import { invoke } from "@/shell/invoke";
import type { ScanListEntry, ScanProfile } from "@/types/records";
import type { Changelog, ChangelogFile } from "@/types/diagnostics";
import { modifiedDetail, previousScans, signedCount } from "@/views/diagnostics/diagnostics-figures";
import { FoldOutList } from "@/views/diagnostics/fold-out-list";
import { RunButton, tabPanel } from "@/views/diagnostics/tab-parts";
import type { DiagnosticsTabProps } from "@/views/diagnostics/tab-props";
import { useTabCall } from "@/views/diagnostics/use-tab-call";

type Fold = "added" | "removed" | "modified";

function currentLabel(profile: ScanProfile): string {
  return `${profile.drive_name} — ${formatLocalDate(profile.scanned_at)} (${formatCount(profile.total_files)} files)`;
}

function previousLabel(scan: ScanListEntry): string {
  return `${formatLocalDate(scan.scanned_at)} (${formatCount(scan.total_files)} files)`;
}

function fileRow(file: ChangelogFile, index: number) {
  return { key: index, name: file.filename, detail: `${file.media_type} — ${formatSize(file.size_bytes)}`, title: file.path };
}

function ChangelogResult({ changelog }: { changelog: Changelog }) {
  const [open, setOpen] = useState<Fold | null>(null);
  const toggle = (fold: Fold) => () => setOpen((current) => (current === fold ? null : fold));
  return (
    <div className="mt-6 space-y-4">
      <div role="status" className="rounded-lg border border-kelv-blue/30 bg-kelv-blue/10 p-4 text-sm text-kelv-text">
        {changelog.summary}
      </div>
      <div role="group" aria-label="Changes" className="grid grid-cols-2 gap-4 lg:grid-cols-4">
        <StatCard
          label="Added"
          value={formatCount(changelog.added_count)}
          detail={`+${formatSize(changelog.added_bytes)}`}
          accent="success"
        />
        <StatCard
          label="Removed"
          value={formatCount(changelog.removed_count)}
          detail={`-${formatSize(changelog.removed_bytes)}`}
          accent="danger"
        />
        <StatCard label="Modified" value={formatCount(changelog.modified_count)} accent="yellow" />
        <StatCard
          label="Net Change"
          value={signedCount(changelog.net_change_files)}
          detail={formatSize(Math.abs(changelog.net_change_bytes))}
          accent="muted"
        />
      </div>
      <FoldOutList
        title={`Files Added (${formatCount(changelog.added_count)})`}
        items={changelog.files_added}
        row={fileRow}
        accent="success"
        open={open === "added"}
        onToggle={toggle("added")}
      />
      <FoldOutList
        title={`Files Removed (${formatCount(changelog.removed_count)})`}
        items={changelog.files_removed}
        row={fileRow}
        accent="danger"
        open={open === "removed"}
        onToggle={toggle("removed")}
      />
      <FoldOutList
        title={`Files Modified (${formatCount(changelog.modified_count)})`}
        items={changelog.files_modified}
        row={(file, index) => ({ key: index, name: file.filename, detail: modifiedDetail(file), title: file.path })}
        accent="yellow"
        open={open === "modified"}
        onToggle={toggle("modified")}
      />
    </div>
  );
}

/**
 * What changed between two scans of one drive. The earlier scans come from
 * `list_scans` of the current scan's drive: the profile list holds only the
 * newest scan of each drive.
 */
export default function ChangelogTab({ profiles }: DiagnosticsTabProps) {
  const scansCall = useTabCall();
  const generateCall = useTabCall();
  const [current, setCurrent] = useState<number | null>(null);
  const [earlier, setEarlier] = useState<ScanListEntry[]>([]);
  const [previous, setPrevious] = useState<string>("");
  const [changelog, setChangelog] = useState<Changelog | null>(null);

  const currentProfile = current === null ? undefined : profiles[current];

  const chooseCurrent = (index: number | null) => {
    setCurrent(index);
    setPrevious("");
    setEarlier([]);
    setChangelog(null);
    generateCall.reset();
    const profile = index === null ? undefined : profiles[index];
    if (profile === undefined) {
      scansCall.reset();
      return;
    }
    void scansCall.run(
      () => invoke("list_scans", { driveName: profile.drive_name }),
      (scans) => setEarlier(previousScans(scans, profile.scan_id)),
    );
  };

  const choosePrevious = (id: string) => {
    setPrevious(id);
    setChangelog(null);
    generateCall.reset();
  };

  const generate = () => {
    if (currentProfile === undefined || previous === "") return;
    setChangelog(null);
    void generateCall.run(
      () =>
        invoke("generate_changelog", {
          currentScanId: currentProfile.scan_id,
          previousScanId: previous,
          driveName: currentProfile.drive_name,
        }),
      setChangelog,
    );
  };

  return (
    <div className={tabPanel}>
      <p className="mb-4 text-sm text-kelv-muted">Compare two scans of the same drive to see what changed.</p>
      <div className="mb-4 grid grid-cols-1 gap-4 md:grid-cols-2">
        <ProfileChoice
          profiles={profiles}
          value={current}
          onChange={chooseCurrent}
          label="Current Scan"
          placeholder="Select scan..."
          showLabel
          id="diagnostics-changelog-current"
          optionLabel={currentLabel}
        />
        <div className="min-w-0">
          <label htmlFor="diagnostics-changelog-previous" className="mb-1 block text-sm text-kelv-muted">
            Previous Scan
          </label>
          <select
            id="diagnostics-changelog-previous"
            className="kelv-input w-full min-w-0 truncate"
            value={previous}
            disabled={currentProfile === undefined}
            onChange={(event) => choosePrevious(event.target.value)}
          >
            <option value="">Select earlier scan...</option>
            {earlier.map((scan) => (
              <option key={scan.id} value={scan.id}>
                {previousLabel(scan)}
              </option>
            ))}
          </select>
        </div>
      </div>
      <RunButton
        onClick={generate}
        disabled={currentProfile === undefined || previous === ""}
        busy={generateCall.busy}
        error={scansCall.error ?? generateCall.error}
      >
        <FileText className="h-4 w-4" aria-hidden="true" />
        Generate Changelog
      </RunButton>
      {changelog !== null && <ChangelogResult changelog={changelog} />}
    </div>
  );
}
