import { useMemo } from "react";
import { Layers } from "lucide-react";
import { StatCard } from "@/components/ui/stat-card";
import { formatCount, formatSize } from "@/lib/format";
import { invoke } from "@/shell/invoke";
import type { FormatUpgradeGroup } from "@/types/diagnostics";
import { bestVariantIndex, songName, variantTotal } from "@/views/diagnostics/diagnostics-figures";
import { useProfileRun } from "@/views/diagnostics/profile-run";
import { SuccessBox, tabPanel } from "@/views/diagnostics/tab-parts";
import type { DiagnosticsTabProps } from "@/views/diagnostics/tab-props";

/** The groups drawn in the table; the tiles count them all. */
const SHOWN_GROUPS = 200;

function GroupRow({ group }: { group: FormatUpgradeGroup }) {
  const best = group.variants[bestVariantIndex(group.variants)];
  return (
    <tr className="border-t border-kelv-surface-lighter align-top">
      <td className="py-2 pr-4">
        <div className="text-kelv-text">{songName(group)}</div>
        {group.title !== "" && <div className="text-xs text-kelv-muted">{group.title}</div>}
      </td>
      <td className="py-2 pr-4">
        <div className="flex flex-wrap gap-1.5">
          {group.variants.map((variant, index) => (
            <span
              key={index}
              title={variant.path}
              className={`rounded-full px-2 py-0.5 text-xs ${
                best !== undefined && variant.quality_rank === best.quality_rank
                  ? "bg-kelv-success/15 text-kelv-success"
                  : "bg-kelv-surface-lighter text-kelv-muted"
              }`}
            >
              .{variant.extension} ({formatSize(variant.size_bytes)})
            </span>
          ))}
        </div>
      </td>
      <td className="py-2 font-semibold text-kelv-success">{best === undefined ? "" : `.${best.extension}`}</td>
    </tr>
  );
}

function UpgradeResult({ groups }: { groups: FormatUpgradeGroup[] }) {
  const variants = useMemo(() => variantTotal(groups), [groups]);
  if (groups.length === 0) {
    return <SuccessBox>No format duplicates found. Your library is clean!</SuccessBox>;
  }
  return (
    <div className="mt-6 space-y-4">
      <div role="group" aria-label="Format upgrade totals" className="grid grid-cols-2 gap-4">
        <StatCard label="Format Groups" value={formatCount(groups.length)} accent="yellow" />
        <StatCard label="Total Variants" value={formatCount(variants)} accent="muted" />
      </div>
      <table className="w-full text-sm" aria-label="Format groups">
        <thead>
          <tr className="text-left text-kelv-muted">
            <th className="py-1 pr-4">Song</th>
            <th className="py-1 pr-4">Formats</th>
            <th className="py-1">Best</th>
          </tr>
        </thead>
        <tbody>
          {groups.slice(0, SHOWN_GROUPS).map((group, index) => (
            <GroupRow key={index} group={group} />
          ))}
        </tbody>
      </table>
    </div>
  );
}

/** Songs held in several formats, with the best one marked. */
export default function FormatUpgradesTab({ profiles }: DiagnosticsTabProps) {
  const run = useProfileRun(
    profiles,
    { label: "Select Drive Profile", placeholder: "Select a drive...", id: "diagnostics-formats-drive" },
    (profile) => invoke("detect_format_upgrades", { scanId: profile.scan_id, driveName: profile.drive_name }),
  );
  return (
    <div className={tabPanel}>
      <p className="mb-4 text-sm text-kelv-muted">
        Find files that exist in multiple formats (e.g., .mpg + .mp4) so you can keep the best quality version.
      </p>
      {run.controls(
        <>
          <Layers className="h-4 w-4" aria-hidden="true" />
          Detect Format Upgrades
        </>,
      )}
      {run.answer !== null && <UpgradeResult groups={run.answer} />}
    </div>
  );
}
