import { StatCard } from "@/components/ui/stat-card";
import { formatCount, formatSize } from "@/lib/format";
import type { CorruptSummary } from "@/types/records";

export interface SummaryTilesProps {
  summary: CorruptSummary;
}

export function SummaryTiles({ summary }: SummaryTilesProps) {
  return (
    <div className="mb-4 grid grid-cols-2 gap-3 lg:grid-cols-4" role="group" aria-label="Corrupt summary">
      <StatCard label="Total Corrupt" value={formatCount(summary.total_count)} accent="danger" />
      <StatCard label="Zero-Byte" value={formatCount(summary.zero_byte_count)} accent="danger" />
      <StatCard label="Sub-1KB" value={formatCount(summary.sub_1kb_count)} accent="yellow" />
      <StatCard label="Wasted Space" value={formatSize(summary.total_size_bytes)} accent="muted" />
    </div>
  );
}
