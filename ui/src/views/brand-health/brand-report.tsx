import { StatCard } from "@/components/ui/stat-card";
import { formatCount } from "@/lib/format";
import type { BrandHealth } from "@/types/records";
import { topBrandText } from "@/views/brand-health/brand-figures";
import { BrandTable } from "@/views/brand-health/brand-table";

export interface BrandReportProps {
  health: BrandHealth;
}

/** The tiles, the brand table (when there are brands) and the recommendations (when there are any). */
export function BrandReport({ health }: BrandReportProps) {
  return (
    <section aria-label="Brand Report">
      <div className="mb-6 grid grid-cols-2 gap-4 lg:grid-cols-4">
        <StatCard label="Karaoke Files" value={formatCount(health.total_karaoke_files)} accent="yellow" />
        <StatCard label="Brands Detected" value={health.total_brands_detected} accent="blue" />
        <StatCard label="Top Brand" value={topBrandText(health.top_brand)} accent="success" />
        <StatCard label="Unbranded" value={formatCount(health.unbranded_count)} accent="muted" />
      </div>
      {health.brands.length > 0 && <BrandTable brands={health.brands} />}
      {health.recommendations.length > 0 && (
        <div className="rounded-lg border border-kelv-surface-lighter bg-kelv-surface p-5">
          <h2 className="mb-3 text-lg font-semibold text-kelv-text">Recommendations</h2>
          <ul className="space-y-2 text-sm text-kelv-text">
            {health.recommendations.map((line, index) => (
              <li key={index} className="flex gap-2">
                <span className="text-kelv-yellow" aria-hidden="true">
                  *
                </span>
                <span>{line}</span>
              </li>
            ))}
          </ul>
        </div>
      )}
    </section>
  );
}
