import { useMemo, useState } from "react";
import { ChevronDown, ChevronRight, Copy } from "lucide-react";
import { DangerBox } from "@/components/ui/danger-box";
import { PrimaryButton } from "@/components/ui/primary-button";
import { StatCard } from "@/components/ui/stat-card";
import { useRounds } from "@/hooks/use-rounds";
import { formatCount, formatSize } from "@/lib/format";
import { invoke, rejectionText } from "@/shell/invoke";
import type { CrossDriveDuplicate } from "@/types/file-manager";
import { copiesLine, crossDriveTotals, SHOWN_ROWS, wastedLine } from "@/views/file-manager/file-manager-figures";
import { TabPanel } from "@/views/file-manager/parts";

interface DuplicateRowProps {
  group: CrossDriveDuplicate;
  open: boolean;
  onToggle: () => void;
}

function DuplicateRow({ group, open, onToggle }: DuplicateRowProps) {
  const Chevron = open ? ChevronDown : ChevronRight;
  return (
    <li className="rounded-lg border border-kelv-surface-lighter bg-kelv-surface-light">
      <button type="button" aria-expanded={open} onClick={onToggle} className="flex w-full items-center gap-3 px-4 py-2.5 text-left text-sm">
        <Chevron className="h-4 w-4 shrink-0 text-kelv-muted" aria-hidden="true" />
        <span className="min-w-0 flex-1 truncate font-medium text-kelv-text" title={group.filename}>
          {group.filename}
        </span>
        <span className="shrink-0 text-kelv-muted">{copiesLine(group)}</span>
        <span className="shrink-0 text-kelv-danger">{wastedLine(group)}</span>
      </button>
      {open && (
        <ul aria-label={`Copies of ${group.filename}`} className="border-t border-kelv-surface-lighter px-4 py-2 text-sm">
          {group.drives.map((copy, index) => (
            <li key={`${index}:${copy.drive_name}:${copy.path}`} className="flex items-center gap-3 py-1">
              <span className="shrink-0 rounded bg-kelv-blue/20 px-2 py-0.5 text-xs text-kelv-blue">{copy.drive_name}</span>
              <span className="min-w-0 flex-1 truncate text-kelv-muted" title={copy.path}>
                {copy.path}
              </span>
              <span className="shrink-0 text-kelv-text">{formatSize(copy.size_bytes)}</span>
            </li>
          ))}
        </ul>
      )}
    </li>
  );
}

/** File names present on two or more profiled drives, over every saved profile. */
export function CrossDriveTab() {
  const rounds = useRounds();
  const [result, setResult] = useState<CrossDriveDuplicate[] | null>(null);
  const [loading, setLoading] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const [openRow, setOpenRow] = useState<number | null>(null);

  const totals = useMemo(() => (result === null ? null : crossDriveTotals(result)), [result]);

  const scanAll = async () => {
    if (loading) return;
    const current = rounds.start();
    setLoading(true);
    setError(null);
    try {
      const found = await invoke("find_cross_drive_duplicates", {});
      if (!current()) return;
      setResult(found);
      setOpenRow(null);
    } catch (reason) {
      if (!current()) return;
      setResult(null);
      setError(rejectionText(reason));
    } finally {
      if (current()) setLoading(false);
    }
  };

  return (
    <TabPanel label="Cross-Drive Duplicates" intro="Find files that exist on multiple drives. Scans all saved profiles.">
      <div className="mb-6">
        <PrimaryButton onClick={() => void scanAll()} disabled={loading} busy={loading}>
          {!loading && <Copy className="h-4 w-4" aria-hidden="true" />}
          Scan All Drives
        </PrimaryButton>
      </div>
      {error !== null && <DangerBox>{error}</DangerBox>}
      {result !== null && totals !== null && result.length === 0 && (
        <p className="text-sm text-kelv-success">No cross-drive duplicates found!</p>
      )}
      {result !== null && totals !== null && result.length > 0 && (
        <>
          <div role="group" aria-label="Cross-drive summary" className="mb-6 grid grid-cols-3 gap-4">
            <StatCard label="Duplicate Groups" value={formatCount(totals.groups)} accent="yellow" />
            <StatCard label="Total Copies" value={formatCount(totals.copies)} accent="muted" />
            <StatCard label="Wasted Space" value={formatSize(totals.wastedBytes)} accent="danger" />
          </div>
          <ul aria-label="Cross-drive duplicates" className="flex flex-col gap-2">
            {result.slice(0, SHOWN_ROWS).map((group, index) => (
              <DuplicateRow
                key={`${index}:${group.filename}`}
                group={group}
                open={openRow === index}
                onToggle={() => setOpenRow((shown) => (shown === index ? null : index))}
              />
            ))}
          </ul>
        </>
      )}
    </TabPanel>
  );
}
