import { useMemo, useState } from "react";
import { ChevronDown, ChevronRight, Copy } from "lucide-react";
import { StatCard } from "@/components/ui/stat-card";
import { formatCount, formatSize } from "@/lib/format";
import { invoke } from "@/shell/invoke";
import type { NameDuplicateGroup } from "@/types/diagnostics";
import { duplicateFigures } from "@/views/diagnostics/diagnostics-figures";
import { useProfileRun } from "@/views/diagnostics/profile-run";
import { SuccessBox, tabPanel } from "@/views/diagnostics/tab-parts";
import type { DiagnosticsTabProps } from "@/views/diagnostics/tab-props";

/** The groups drawn; the tiles count them all. */
const SHOWN_GROUPS = 200;

interface GroupRowProps {
  group: NameDuplicateGroup;
  open: boolean;
  onToggle: () => void;
}

function GroupRow({ group, open, onToggle }: GroupRowProps) {
  const Chevron = open ? ChevronDown : ChevronRight;
  return (
    <li className="rounded-lg border border-kelv-surface-lighter bg-kelv-surface-light">
      <button
        type="button"
        aria-expanded={open}
        onClick={onToggle}
        className="flex w-full items-center gap-3 px-4 py-2.5 text-left text-sm"
      >
        <Chevron className="h-4 w-4 shrink-0 text-kelv-muted" aria-hidden="true" />
        <span className="min-w-0 flex-1 truncate text-kelv-text" title={group.filename}>
          {group.filename}
        </span>
        <span className="shrink-0 text-kelv-muted">{`${formatCount(group.locations.length)} copies`}</span>
        <span className="shrink-0 text-kelv-danger">{`${formatSize(group.total_wasted_bytes)} wasted`}</span>
      </button>
      {open && (
        <ul aria-label={`Copies of ${group.filename}`} className="space-y-1 border-t border-kelv-surface-lighter px-4 py-2">
          {group.locations.map((location, index) => (
            <li key={index} className="flex justify-between gap-4 text-xs">
              <span className="min-w-0 truncate font-mono text-kelv-text" title={location.path}>
                {location.path}
              </span>
              <span className="shrink-0 text-kelv-muted">{formatSize(location.size_bytes)}</span>
            </li>
          ))}
        </ul>
      )}
    </li>
  );
}

function DuplicateResult({ groups }: { groups: NameDuplicateGroup[] }) {
  const figures = useMemo(() => duplicateFigures(groups), [groups]);
  const [open, setOpen] = useState<number | null>(null);
  if (groups.length === 0) {
    return <SuccessBox>No cross-folder duplicates found!</SuccessBox>;
  }
  return (
    <div className="mt-6 space-y-4">
      <div role="group" aria-label="Duplicate totals" className="grid grid-cols-3 gap-4">
        <StatCard label="Duplicate Groups" value={formatCount(groups.length)} accent="yellow" />
        <StatCard label="Total Copies" value={formatCount(figures.copies)} accent="muted" />
        <StatCard label="Wasted Space" value={formatSize(figures.wasted)} accent="danger" />
      </div>
      <ul aria-label="Duplicate groups" className="space-y-2">
        {figures.sorted.slice(0, SHOWN_GROUPS).map((group, index) => (
          <GroupRow
            key={index}
            group={group}
            open={open === index}
            onToggle={() => setOpen((current) => (current === index ? null : index))}
          />
        ))}
      </ul>
    </div>
  );
}

/** Files of one name in several folders of a drive. */
export default function DuplicatesTab({ profiles }: DiagnosticsTabProps) {
  const run = useProfileRun(
    profiles,
    { label: "Select Drive Profile", placeholder: "Select a drive...", id: "diagnostics-duplicates-drive" },
    (profile) => invoke("find_duplicates", { scanId: profile.scan_id, driveName: profile.drive_name }),
  );
  return (
    <div className={tabPanel}>
      <p className="mb-4 text-sm text-kelv-muted">Find exact filename duplicates across different folders on the same drive.</p>
      {run.controls(
        <>
          <Copy className="h-4 w-4" aria-hidden="true" />
          Find Duplicates
        </>,
      )}
      {run.answer !== null && <DuplicateResult groups={run.answer} />}
    </div>
  );
}
