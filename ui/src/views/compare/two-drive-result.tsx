import { useEffect, useRef, useState } from "react";
import { Check, Copy, Download, FileText, X } from "lucide-react";
import { StatCard } from "@/components/ui/stat-card";
import { useToast } from "@/hooks/use-toast";
import { downloadText } from "@/lib/download";
import { formatCount } from "@/lib/format";
import { ask, openOne } from "@/shell/dialog";
import { isInShell } from "@/shell/in-shell";
import { invoke, rejectionText } from "@/shell/invoke";
import { fileTarget, openPath } from "@/shell/opener";
import type { ComparisonResult, SyncPackagePreview } from "@/types/records";
import {
  comparisonSummary,
  copyPrompts,
  copyResultText,
  corruptNote,
  deltaCell,
  isFullMatch,
  missingFilesFileName,
  missingFilesText,
} from "@/views/compare/compare-figures";
import { DifferenceSection } from "@/views/compare/difference-section";
import { TONE_TEXT } from "@/views/compare/tone-classes";

interface Message {
  text: string;
  tone: "success" | "danger";
}

const MESSAGE_TEXT = { success: "text-kelv-success", danger: "text-kelv-danger" } as const;

const spinner = <span className="h-4 w-4 animate-spin rounded-full border-2 border-current/30 border-t-current" aria-hidden="true" />;

export interface TwoDriveResultProps {
  result: ComparisonResult;
}

/** A two-drive comparison: summary, figures, type table, differences and the actions on them. */
export function TwoDriveResult({ result }: TwoDriveResultProps) {
  const [exporting, setExporting] = useState(false);
  const [exportMessage, setExportMessage] = useState<Message | null>(null);
  const [copying, setCopying] = useState(false);
  const [copyMessage, setCopyMessage] = useState<Message | null>(null);
  // What a copy of the missing files would take: the package's own count,
  // which leaves the files marked corrupt out. Null until known.
  const [plan, setPlan] = useState<SyncPackagePreview | null>(null);
  const [planError, setPlanError] = useState<string | null>(null);
  const live = useRef(true);
  const { toast } = useToast();
  useEffect(() => {
    live.current = true;
    return () => {
      live.current = false;
    };
  }, []);

  const synced = isFullMatch(result.match_percentage);
  const [headline, detail] = comparisonSummary(result);
  const missing = result.missing_from_compare_count;
  const extra = result.extra_on_compare_count;
  const leftOutNote = plan === null ? null : corruptNote(plan.corrupt_left_out);

  useEffect(() => {
    if (missing === 0 || !isInShell()) return;
    let current = true;
    invoke("preview_sync_package", {
      sourceScanId: result.master_scan_id,
      sourceDriveName: result.master_name,
      targetScanId: result.compare_scan_id,
      targetDriveName: result.compare_name,
    }).then(
      (preview) => {
        if (current) setPlan(preview);
      },
      (reason: unknown) => {
        if (current) setPlanError(rejectionText(reason));
      },
    );
    return () => {
      current = false;
    };
  }, [result, missing]);

  const exportReport = async () => {
    if (exporting) return;
    setExporting(true);
    setExportMessage(null);
    try {
      const saved = await invoke("export_comparison_report", { result });
      if (!live.current) return;
      setExportMessage({ text: `Report saved to: ${saved.output_path}`, tone: "success" });
      try {
        await openPath(fileTarget(saved.output_path));
      } catch (reason) {
        if (live.current) toast("error", rejectionText(reason));
      }
    } catch (reason) {
      if (live.current) setExportMessage({ text: rejectionText(reason), tone: "danger" });
    } finally {
      if (live.current) setExporting(false);
    }
  };

  const downloadMissing = () => {
    const now = new Date();
    downloadText(missingFilesFileName(result, now), missingFilesText(result, now.toLocaleString()));
  };

  const copyMissing = async () => {
    if (copying || copyMessage !== null || plan === null) return;
    const toCopy = plan.files_to_copy;
    try {
      const folder = await openOne({ directory: true, title: copyPrompts(result, "", toCopy).title });
      if (folder === null || !live.current) return;
      const yes = await ask(copyPrompts(result, folder, toCopy).question, { title: "Copy Missing Files", kind: "info" });
      if (!yes || !live.current) return;
      setCopying(true);
      const copied = await invoke("build_sync_package", {
        sourceScanId: result.master_scan_id,
        sourceDriveName: result.master_name,
        sourceDrivePath: result.master_path,
        targetScanId: result.compare_scan_id,
        targetDriveName: result.compare_name,
        outputPath: folder,
      });
      if (live.current) setCopyMessage({ text: copyResultText(copied), tone: "success" });
    } catch (reason) {
      if (live.current) setCopyMessage({ text: `Copy failed: ${rejectionText(reason)}`, tone: "danger" });
    } finally {
      if (live.current) setCopying(false);
    }
  };

  return (
    <section aria-label="Comparison result">
      <div
        data-testid="compare-summary"
        className={`mb-4 flex items-start gap-3 rounded-lg border p-4 ${
          synced ? "border-kelv-success/40 bg-kelv-success/10" : "border-kelv-yellow/40 bg-kelv-yellow/10"
        }`}
      >
        {synced ? (
          <Check className="mt-0.5 h-6 w-6 shrink-0 text-kelv-success" aria-hidden="true" />
        ) : (
          <X className="mt-0.5 h-6 w-6 shrink-0 text-kelv-yellow" aria-hidden="true" />
        )}
        <div className="min-w-0">
          <p className={`font-bold break-words ${synced ? "text-kelv-success" : "text-kelv-yellow"}`}>{headline}</p>
          <p className="text-sm break-words text-kelv-muted">{detail}</p>
        </div>
      </div>

      <div className="mb-6 grid grid-cols-4 gap-4">
        <StatCard label={`${result.master_name} Files`} value={formatCount(result.master_total_files)} accent="yellow" />
        <StatCard label={`${result.compare_name} Files`} value={formatCount(result.compare_total_files)} accent="blue" />
        <StatCard label="Missing from Compare" value={formatCount(missing)} accent={missing > 0 ? "danger" : "success"} />
        <StatCard label="Extra on Compare" value={formatCount(extra)} accent={extra > 0 ? "yellow" : "success"} />
      </div>

      <section aria-label="File Type Breakdown" className="mb-6 rounded-lg border border-kelv-surface-lighter bg-kelv-surface p-4">
        <h3 className="mb-2 text-lg font-bold text-kelv-text">File Type Breakdown</h3>
        <table className="w-full table-fixed text-sm">
          <thead>
            <tr className="border-b border-kelv-surface-lighter text-left text-xs text-kelv-muted uppercase">
              <th className="py-2">Type</th>
              <th className="truncate py-2 text-right text-kelv-yellow" title={result.master_name}>
                {result.master_name}
              </th>
              <th className="truncate py-2 text-right text-kelv-blue" title={result.compare_name}>
                {result.compare_name}
              </th>
              <th className="py-2 text-right">Delta</th>
            </tr>
          </thead>
          <tbody>
            {result.type_comparison.map((row, index) => {
              const delta = deltaCell(row.delta);
              return (
                <tr key={index} className="border-b border-kelv-surface-lighter/50 text-kelv-text">
                  <td className="py-2">{row.media_type}</td>
                  <td className="py-2 text-right">{formatCount(row.master_count)}</td>
                  <td className="py-2 text-right">{formatCount(row.compare_count)}</td>
                  <td className={`py-2 text-right font-bold ${TONE_TEXT[delta.tone]}`}>{delta.text}</td>
                </tr>
              );
            })}
          </tbody>
        </table>
      </section>

      {missing > 0 && (
        <DifferenceSection
          title={`Missing from ${result.compare_name}`}
          subtitle={`Files on ${result.master_name} that are not on ${result.compare_name}`}
          total={missing}
          extensions={result.missing_by_extension}
          folders={result.missing_by_folder}
          files={result.missing_from_compare}
          tone="danger"
        />
      )}
      {extra > 0 && (
        <DifferenceSection
          title={`Extra on ${result.compare_name}`}
          subtitle={`Files on ${result.compare_name} that are not on ${result.master_name}`}
          total={extra}
          extensions={result.extra_by_extension}
          folders={result.extra_by_folder}
          files={result.extra_on_compare}
          tone="yellow"
        />
      )}

      <div className="flex flex-wrap gap-3">
        <button
          type="button"
          onClick={() => void exportReport()}
          disabled={exporting}
          className="flex items-center gap-2 rounded-md bg-kelv-blue px-4 py-2 text-sm font-bold text-white hover:bg-kelv-blue-dim disabled:opacity-50"
        >
          {exporting ? spinner : <FileText className="h-4 w-4" aria-hidden="true" />}
          Export HTML Report
        </button>
        {missing > 0 && (
          <button
            type="button"
            onClick={downloadMissing}
            className="flex items-center gap-2 rounded-md bg-kelv-surface-light px-4 py-2 text-sm font-semibold text-kelv-text hover:bg-kelv-surface-lighter"
          >
            <Download className="h-4 w-4" aria-hidden="true" />
            Export Missing Files List ({formatCount(missing)})
          </button>
        )}
        {missing > 0 && (
          <button
            type="button"
            onClick={() => void copyMissing()}
            disabled={copying || copyMessage !== null || plan === null || plan.files_to_copy === 0}
            className="flex items-center gap-2 rounded-md bg-kelv-success px-4 py-2 text-sm font-bold text-kelv-black hover:opacity-90 disabled:opacity-50"
          >
            {copying ? spinner : <Copy className="h-4 w-4" aria-hidden="true" />}
            {copying
              ? "Copying..."
              : copyMessage !== null
                ? "Done"
                : plan === null
                  ? "Copy Missing Files"
                  : `Copy ${formatCount(plan.files_to_copy)} Missing Files`}
          </button>
        )}
      </div>
      {leftOutNote !== null && copyMessage === null && <p className="mt-3 text-sm text-kelv-muted">{leftOutNote}</p>}
      {planError !== null && (
        <p role="alert" className="mt-3 text-sm break-all text-kelv-danger">
          {planError}
        </p>
      )}
      {exportMessage !== null && (
        <p role={exportMessage.tone === "danger" ? "alert" : "status"} className={`mt-3 text-sm break-all ${MESSAGE_TEXT[exportMessage.tone]}`}>
          {exportMessage.text}
        </p>
      )}
      {copyMessage !== null && (
        <p role={copyMessage.tone === "danger" ? "alert" : "status"} className={`mt-3 text-sm break-all ${MESSAGE_TEXT[copyMessage.tone]}`}>
          {copyMessage.text}
        </p>
      )}
    </section>
  );
}
