import { Download, FileText, TriangleAlert } from "lucide-react";
import { StatCard } from "@/components/ui/stat-card";
import { formatCount, formatSize } from "@/lib/format";
import type { InsuranceReport } from "@/types/records";
import { formatDollars, formatHours, formatPrice, riskTone } from "@/views/insurance/insurance-figures";

const PDF_TIP = "Opens in browser — use Cmd+P to save as PDF";

const exportButton =
  "flex items-center gap-2 rounded-md bg-kelv-surface-light px-3 py-1.5 text-sm font-semibold text-kelv-text hover:bg-kelv-surface-lighter disabled:opacity-50";

export interface ReportPanelProps {
  report: InsuranceReport;
  exporting: boolean;
  onExport: () => void;
}

/** The insurance report: value cards, the risk box, the breakdown and the advice. */
export function ReportPanel({ report, exporting, onExport }: ReportPanelProps) {
  const tone = riskTone(report.risk_level);
  return (
    <section aria-label="Insurance Report" className="mb-6">
      <div className="mb-4 flex items-center justify-between gap-4">
        <h2 className="text-xl font-bold text-kelv-text">Insurance Report</h2>
        <div className="flex gap-2">
          <button type="button" className={exportButton} onClick={onExport} disabled={exporting}>
            {exporting ? (
              <span
                className="h-4 w-4 animate-spin rounded-full border-2 border-kelv-muted/30 border-t-kelv-yellow"
                aria-hidden="true"
              />
            ) : (
              <Download className="h-4 w-4" aria-hidden="true" />
            )}
            Export HTML
          </button>
          <button type="button" className={exportButton} onClick={onExport} disabled={exporting} title={PDF_TIP}>
            <FileText className="h-4 w-4" aria-hidden="true" />
            Save as PDF
          </button>
        </div>
      </div>

      <div className="mb-4 grid grid-cols-4 gap-4">
        <StatCard label="Estimated Value" value={formatDollars(report.estimated_value_usd)} accent="yellow" />
        <StatCard label="Total Files" value={formatCount(report.total_files)} accent="blue" />
        <StatCard label="Total Size" value={report.total_size_display} accent="muted" />
        <StatCard label="Replacement Time" value={formatHours(report.replacement_hours)} accent="muted" />
      </div>

      <div className={`mb-4 rounded-lg border p-4 ${tone.box}`} data-testid="risk-box">
        <div className={`mb-1 flex items-center gap-2 font-bold ${tone.text}`}>
          <TriangleAlert className="h-4 w-4" aria-hidden="true" />
          Risk Level: {report.risk_level}
        </div>
        <p className={`text-sm ${tone.text}`}>{report.risk_message}</p>
      </div>

      <table className="mb-4 w-full text-sm">
        <thead>
          <tr className="border-b border-kelv-surface-lighter text-left text-xs text-kelv-muted uppercase">
            <th className="py-2">Media Type</th>
            <th className="py-2 text-right">Files</th>
            <th className="py-2 text-right">Size</th>
            <th className="py-2 text-right">$/File</th>
            <th className="py-2 text-right">Value</th>
          </tr>
        </thead>
        <tbody>
          {report.breakdown.map((line) => (
            <tr key={line.media_type} className="border-b border-kelv-surface-lighter/50 text-kelv-text">
              <td className="py-2">{line.media_type}</td>
              <td className="py-2 text-right">{formatCount(line.file_count)}</td>
              <td className="py-2 text-right">{formatSize(line.size_bytes)}</td>
              <td className="py-2 text-right">{formatPrice(line.price_per_file)}</td>
              <td className="py-2 text-right text-kelv-yellow">{formatDollars(line.estimated_value_usd)}</td>
            </tr>
          ))}
        </tbody>
      </table>

      {report.recommendations.length > 0 && (
        <div>
          <h3 className="mb-2 font-semibold text-kelv-text">Recommendations</h3>
          <ul className="space-y-1 text-sm text-kelv-text">
            {report.recommendations.map((advice, index) => (
              <li key={index} className="flex gap-2">
                <span className="text-kelv-yellow" aria-hidden="true">
                  *
                </span>
                <span>{advice}</span>
              </li>
            ))}
          </ul>
        </div>
      )}
    </section>
  );
}
