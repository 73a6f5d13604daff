import { HardDrive } from "lucide-react";
import { StatCard } from "@/components/ui/stat-card";
import { formatCount, formatSize } from "@/lib/format";
import type { FileEntry, MultiDriveComparison } from "@/types/records";
import { isFullMatch, matrixHead, matrixTone, moreLine, pairPercentage, pairTone } from "@/views/compare/compare-figures";
import { TONE_TEXT } from "@/views/compare/tone-classes";

export interface MultiDriveResultProps {
  result: MultiDriveComparison;
}

const panel = "mb-6 rounded-lg border border-kelv-surface-lighter bg-kelv-surface p-4";
const headRow = "border-b border-kelv-surface-lighter text-left text-xs text-kelv-muted uppercase";
const bodyRow = "border-b border-kelv-surface-lighter/50 text-kelv-text";

function FileLines({ files, total }: { files: FileEntry[]; total: number }) {
  const more = moreLine(files.length, total);
  return (
    <ul className="mt-1 space-y-0.5 text-xs">
      {files.map((file, index) => (
        <li key={index} className="flex justify-between gap-3">
          <span className="truncate font-mono text-kelv-text" title={file.path}>
            {file.filename}
          </span>
          <span className="shrink-0 text-kelv-muted">{formatSize(file.size_bytes)}</span>
        </li>
      ))}
      {more !== null && <li className="text-kelv-muted">{more}</li>}
    </ul>
  );
}

/** Two to six drives side by side: coverage, the match of every pair, types, and what is unique or missing. */
export function MultiDriveResult({ result }: MultiDriveResultProps) {
  const drives = result.drives;
  const complete = isFullMatch(result.files_on_all_percentage);
  const uniqueDrives = result.per_drive_unique.filter((drive) => drive.unique_count > 0);
  const missingDrives = result.per_drive_missing.filter((drive) => drive.missing_count > 0);

  return (
    <section aria-label="Multi-drive result">
      <div
        data-testid="compare-summary"
        className={`mb-4 rounded-lg border p-4 ${
          complete ? "border-kelv-success/40 bg-kelv-success/10" : "border-kelv-yellow/40 bg-kelv-yellow/10"
        }`}
      >
        <p className={`font-bold ${complete ? "text-kelv-success" : "text-kelv-yellow"}`}>
          {result.files_on_all_percentage}% on all {drives.length} drives
        </p>
        <p className="text-sm text-kelv-muted">
          {formatCount(result.files_on_all_drives)} files present on every drive out of{" "}
          {formatCount(result.total_unique_files)} unique files.
        </p>
      </div>

      <div className="mb-6 grid grid-cols-4 gap-4">
        {drives.map((drive, index) => (
          <div key={index} className="min-w-0 rounded-lg border border-kelv-surface-lighter bg-kelv-surface-light p-3">
            <div className="flex items-center gap-1.5 text-xs text-kelv-muted uppercase">
              <HardDrive className="h-3.5 w-3.5" aria-hidden="true" />
              Drive {index + 1}
            </div>
            <div className="truncate font-bold text-kelv-text" title={drive.drive_name}>
              {drive.drive_name}
            </div>
            <div className="text-xs text-kelv-muted">
              {formatCount(drive.total_files)} files ({formatSize(drive.total_bytes)})
            </div>
          </div>
        ))}
        <StatCard label="Total Unique" value={formatCount(result.total_unique_files)} accent="yellow" />
      </div>

      {drives.length >= 3 && (
        <section aria-label="Fleet Sync Matrix" className={panel}>
          <h3 className="mb-2 text-lg font-bold text-kelv-text">Fleet Sync Matrix</h3>
          <table className="w-full text-sm">
            <thead>
              <tr className={headRow}>
                <th className="py-2" />
                {drives.map((drive, index) => (
                  <th key={index} className="py-2 text-center" title={drive.drive_name}>
                    {matrixHead(drive.drive_name)}
                  </th>
                ))}
              </tr>
            </thead>
            <tbody>
              {drives.map((row, a) => (
                <tr key={a} className={bodyRow}>
                  <th scope="row" className="max-w-40 truncate py-2 text-left font-semibold" title={row.drive_name}>
                    {row.drive_name}
                  </th>
                  {drives.map((_column, b) => {
                    const percentage = a === b ? 100 : pairPercentage(result.pairwise, drives.length, a, b);
                    const tone = a === b ? "success" : matrixTone(percentage);
                    return (
                      <td key={b} className={`py-2 text-center font-bold ${TONE_TEXT[tone]}`}>
                        {Math.round(percentage)}
                      </td>
                    );
                  })}
                </tr>
              ))}
            </tbody>
          </table>
        </section>
      )}

      <section aria-label="Pairwise Match %" className={panel}>
        <h3 className="mb-2 text-lg font-bold text-kelv-text">Pairwise Match %</h3>
        <table className="w-full table-fixed text-sm">
          <thead>
            <tr className={headRow}>
              <th className="py-2">Drive A</th>
              <th className="py-2">Drive B</th>
              <th className="py-2 text-right">Matching</th>
              <th className="py-2 text-right">Match %</th>
            </tr>
          </thead>
          <tbody>
            {result.pairwise.map((pair, index) => (
              <tr key={index} className={bodyRow}>
                <td className="truncate py-2" title={pair.drive_a}>
                  {pair.drive_a}
                </td>
                <td className="truncate py-2" title={pair.drive_b}>
                  {pair.drive_b}
                </td>
                <td className="py-2 text-right">{formatCount(pair.matching_files)}</td>
                <td className={`py-2 text-right font-bold ${TONE_TEXT[pairTone(pair.match_percentage)]}`}>
                  {pair.match_percentage}%
                </td>
              </tr>
            ))}
          </tbody>
        </table>
      </section>

      <section aria-label="File Type Breakdown" className={panel}>
        <h3 className="mb-2 text-lg font-bold text-kelv-text">File Type Breakdown</h3>
        <table className="w-full table-fixed text-sm">
          <thead>
            <tr className={headRow}>
              <th className="py-2">Type</th>
              {drives.map((drive, index) => (
                <th key={index} className="truncate py-2 text-right" title={drive.drive_name}>
                  {drive.drive_name}
                </th>
              ))}
            </tr>
          </thead>
          <tbody>
            {result.type_matrix.map((row, index) => {
              const even = row.counts.every((count) => count === row.counts[0]);
              return (
                <tr key={index} className={bodyRow}>
                  <td className="py-2">{row.media_type}</td>
                  {row.counts.map((count, column) => (
                    <td key={column} className={`py-2 text-right ${even ? "text-kelv-success" : ""}`}>
                      {formatCount(count)}
                    </td>
                  ))}
                </tr>
              );
            })}
          </tbody>
        </table>
      </section>

      {uniqueDrives.length > 0 && (
        <section aria-label="Files Unique to Each Drive" className={panel}>
          <h3 className="text-lg font-bold text-kelv-text">Files Unique to Each Drive</h3>
          <p className="mb-2 text-sm text-kelv-muted">Files that exist ONLY on this drive and no other.</p>
          {uniqueDrives.map((drive, index) => (
            <details key={index} className="border-b border-kelv-surface-lighter/50 py-1.5">
              <summary className="cursor-pointer text-sm">
                <span className="font-semibold text-kelv-blue">{drive.drive_name}</span>{" "}
                <span className="text-kelv-muted">{formatCount(drive.unique_count)} unique files</span>
              </summary>
              <FileLines files={drive.files} total={drive.unique_count} />
            </details>
          ))}
        </section>
      )}

      {missingDrives.length > 0 && (
        <section aria-label="Missing Files Per Drive" className={panel}>
          <h3 className="text-lg font-bold text-kelv-text">Missing Files Per Drive</h3>
          <p className="mb-2 text-sm text-kelv-muted">Files that exist on other drives but are missing from this one.</p>
          {missingDrives.map((drive, index) => (
            <details key={index} className="border-b border-kelv-surface-lighter/50 py-1.5">
              <summary className="cursor-pointer text-sm">
                <span className="font-semibold text-kelv-danger">{drive.drive_name}</span>{" "}
                <span className="text-kelv-muted">missing {formatCount(drive.missing_count)} files from other drives</span>
              </summary>
              {drive.missing_from.map((source, sourceIndex) => (
                <div key={sourceIndex} className="mt-1 pl-3">
                  <p className="text-xs font-semibold text-kelv-text">
                    {formatCount(source.count)} files from {source.source_drive}:
                  </p>
                  <FileLines files={source.files} total={source.count} />
                </div>
              ))}
            </details>
          ))}
        </section>
      )}
    </section>
  );
}
