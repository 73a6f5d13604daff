import { Fingerprint } from "lucide-react";
import { StatCard } from "@/components/ui/stat-card";
import { formatCount, formatSize } from "@/lib/format";
import { invoke } from "@/shell/invoke";
import type { ContentDuplicateGroup, ContentDuplicateReport } from "@/types/diagnostics";
import { hashLabel } from "@/views/diagnostics/diagnostics-figures";
import { useProfileRun } from "@/views/diagnostics/profile-run";
import { tabPanel } from "@/views/diagnostics/tab-parts";
import type { DiagnosticsTabProps } from "@/views/diagnostics/tab-props";

/** The groups drawn; the figures count them all. */
const SHOWN_GROUPS = 100;

function GroupCard({ group }: { group: ContentDuplicateGroup }) {
  return (
    <li className="rounded-lg border border-kelv-surface-lighter bg-kelv-surface-light p-4">
      <div className="mb-2 flex items-center justify-between gap-4 text-xs">
        <span className="font-mono text-kelv-muted" title={group.hash}>
          {hashLabel(group.hash)}
        </span>
        <span className="text-kelv-danger">{`${formatSize(group.wasted_bytes)} wasted`}</span>
      </div>
      <ul className="space-y-1">
        {group.files.map((file, index) => {
          const best = index === group.best_quality_index;
          return (
            <li
              key={index}
              title={file.path}
              className={`flex items-center gap-3 rounded px-2 py-1 text-sm ${best ? "bg-kelv-success/10 text-kelv-success" : "text-kelv-text"}`}
            >
              {best && <span className="rounded bg-kelv-success px-1.5 py-0.5 text-[10px] font-bold text-kelv-black">BEST</span>}
              <span className="min-w-0 flex-1 truncate">{file.filename}</span>
              <span className="shrink-0 text-xs text-kelv-muted">.{file.extension}</span>
              <span className="shrink-0 text-xs text-kelv-muted">{formatSize(file.size_bytes)}</span>
              <span className="shrink-0 text-xs text-kelv-muted">Q:{file.quality_score}</span>
            </li>
          );
        })}
      </ul>
    </li>
  );
}

function ContentResult({ report }: { report: ContentDuplicateReport }) {
  return (
    <div className="mt-6 space-y-4">
      <div role="group" aria-label="Content duplicate totals" className="grid grid-cols-2 gap-4 lg:grid-cols-4">
        <StatCard label="Duplicate groups" value={formatCount(report.groups_found)} accent="yellow" />
        <StatCard label="Extra copies" value={formatCount(report.total_duplicate_count)} accent="danger" />
        <StatCard label="Wasted space" value={formatSize(report.total_wasted_bytes)} accent="blue" />
        <StatCard label="Files scanned" value={formatCount(report.files_scanned)} accent="muted" />
      </div>
      {report.groups_found === 0 ? (
        <div role="status" className="rounded-lg border border-kelv-success/40 bg-kelv-success/10 p-4 text-center">
          <p className="font-semibold text-kelv-success">No content duplicates found!</p>
          <p className="text-sm text-kelv-muted">All files have unique content.</p>
        </div>
      ) : (
        <ul aria-label="Content duplicate groups" className="space-y-3">
          {report.groups.slice(0, SHOWN_GROUPS).map((group, index) => (
            <GroupCard key={index} group={group} />
          ))}
        </ul>
      )}
    </div>
  );
}

/**
 * Files of identical content (MD5), whatever their names. A failure shows its
 * text like every other tab: a long hashing run that failed must not look
 * like one never started.
 */
export default function ContentDupesTab({ profiles }: DiagnosticsTabProps) {
  const run = useProfileRun(
    profiles,
    {
      label: "Drive",
      placeholder: "Select drive...",
      id: "diagnostics-content-drive",
      optionLabel: (profile) => `${profile.drive_name} — ${formatCount(profile.total_files)} files`,
    },
    (profile) => invoke("find_content_duplicates", { scanId: profile.scan_id, driveName: profile.drive_name }),
  );
  return (
    <div className={tabPanel}>
      <p className="mb-4 text-sm text-kelv-muted">
        Find files with identical content using MD5 checksums — catches duplicates even when filenames differ (e.g.
        &quot;Marlow Vane - Paper Lanterns.mp3&quot; and &quot;Marlow Vane - Paper Lanterns (HQ).mp3&quot;)
      </p>
      {run.controls(
        <>
          <Fingerprint className="h-4 w-4" aria-hidden="true" />
          Find Content Dupes
        </>,
        "Scanning...",
      )}
      {run.busy && (
        <div role="status" className="mt-6 flex items-center gap-3 text-sm text-kelv-muted">
          <span className="h-5 w-5 animate-spin rounded-full border-2 border-kelv-muted/30 border-t-kelv-yellow" aria-hidden="true" />
          Hashing files... This may take a while for large drives.
        </div>
      )}
      {run.answer !== null && <ContentResult report={run.answer} />}
    </div>
  );
}
