import { formatCount, formatSize } from "@/lib/format";
import type { BrandStat } from "@/types/records";
import { formatShare, qualityBadgeClass, shareBarWidth } from "@/views/brand-health/brand-figures";

export interface BrandTableProps {
  brands: readonly BrandStat[];
}

/** One row per brand, in the order received. */
export function BrandTable({ brands }: BrandTableProps) {
  return (
    <div className="mb-6 overflow-x-auto rounded-lg border border-kelv-surface-lighter bg-kelv-surface">
      <table className="w-full text-sm" aria-label="Brands">
        <thead>
          <tr className="border-b border-kelv-surface-lighter text-left text-xs uppercase tracking-wider text-kelv-muted">
            <th className="px-4 py-3 font-medium">Brand</th>
            <th className="px-4 py-3 text-right font-medium">Files</th>
            <th className="px-4 py-3 font-medium">Share</th>
            <th className="px-4 py-3 text-right font-medium">Size</th>
            <th className="px-4 py-3 font-medium">Quality</th>
          </tr>
        </thead>
        <tbody>
          {brands.map((brand, index) => (
            <tr key={`${index}\u0000${brand.brand}`} className="border-b border-kelv-surface-lighter/50 last:border-0">
              <td className="px-4 py-2.5 font-medium text-kelv-text">{brand.brand}</td>
              <td className="px-4 py-2.5 text-right text-kelv-text">{formatCount(brand.file_count)}</td>
              <td className="px-4 py-2.5">
                <div className="flex items-center gap-2">
                  <div className="h-2 w-32 overflow-hidden rounded-full bg-kelv-surface-lighter" aria-hidden="true">
                    <div
                      className="h-full rounded-full bg-kelv-blue"
                      data-testid="share-bar"
                      style={{ width: `${shareBarWidth(brand.percentage_of_library)}%` }}
                    />
                  </div>
                  <span className="text-kelv-muted">{formatShare(brand.percentage_of_library)}</span>
                </div>
              </td>
              <td className="px-4 py-2.5 text-right text-kelv-muted">{formatSize(brand.total_bytes)}</td>
              <td className="px-4 py-2.5">
                <span
                  className={`rounded border px-2 py-0.5 text-xs font-semibold ${qualityBadgeClass(brand.quality_rating)}`}
                >
                  {brand.quality_rating}
                </span>
              </td>
            </tr>
          ))}
        </tbody>
      </table>
    </div>
  );
}
