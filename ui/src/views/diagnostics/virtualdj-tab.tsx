import { useState } from "react";
import { AlertTriangle, ArrowRight, CheckCircle, FolderOpen } from "lucide-react";
import { DangerBox } from "@/components/ui/danger-box";
import { PrimaryButton } from "@/components/ui/primary-button";
import { StatCard } from "@/components/ui/stat-card";
import { useRounds } from "@/hooks/use-rounds";
import { formatCount } from "@/lib/format";
import { openOne } from "@/shell/dialog";
import { invoke, rejectionText } from "@/shell/invoke";
import type { BrokenPathsReport, PathFixResult, PathMapping } from "@/types/diagnostics-tools";
import type { DiagnosticsTabProps } from "@/views/diagnostics/tab-props";
import {
  brokenPathsText,
  healthText,
  pathMappings,
  suggestedNames,
  unmatchedLines,
} from "@/views/diagnostics/tools-figures";

const NO_MAPPINGS = "No path mappings configured. Enter new folder names for the broken paths.";

function ScanTiles({ report }: { report: BrokenPathsReport }) {
  return (
    <div role="group" aria-label="VirtualDJ scan" className="mb-4 grid grid-cols-2 gap-4 md:grid-cols-4">
      <StatCard label="Total Entries" value={formatCount(report.total_entries)} accent="blue" />
      <StatCard label="Broken" value={formatCount(report.broken_count)} accent="danger" />
      <StatCard label="OK" value={formatCount(report.ok_count)} accent="success" />
      <StatCard label="Health" value={healthText(report)} accent={report.broken_count === 0 ? "success" : "yellow"} />
    </div>
  );
}

/** A repair's answer with the mappings it was sent. */
interface FixAnswer {
  result: PathFixResult;
  mappings: PathMapping[];
}

/**
 * The repair's result: a success box when entries were updated; when none
 * was, a warning naming each prefix that matched nothing, and the backup
 * that was made all the same.
 */
function FixResult({ answer: { result, mappings } }: { answer: FixAnswer }) {
  if (result.paths_updated === 0) {
    return (
      <div
        role="group"
        aria-label="No Paths Updated"
        className="mt-4 rounded-md border border-kelv-yellow/40 bg-kelv-yellow/10 p-4 text-sm text-kelv-yellow"
      >
        {unmatchedLines(result, mappings).map((line) => (
          <div key={line} className="mb-1 flex items-center gap-2 font-bold break-all">
            <AlertTriangle className="h-4 w-4 shrink-0" aria-hidden="true" />
            {line}
          </div>
        ))}
        <p className="mt-2 text-kelv-text">Updated: {formatCount(result.paths_updated)}</p>
        <p className="text-kelv-text">Unmatched: {formatCount(result.paths_not_found)}</p>
        <p className="break-all text-kelv-text">Backup: {result.backup_path}</p>
        <p className="mt-2 text-kelv-muted">
          No entry&apos;s path was changed. The database was still written again, after a backup copy was made. Check
          the new folder names: each must name the folder as it is on this drive now.
        </p>
      </div>
    );
  }
  return (
    <div
      role="group"
      aria-label="Paths Updated Successfully"
      className="mt-4 rounded-md border border-kelv-success/40 bg-kelv-success/10 p-4 text-sm text-kelv-success"
    >
      <div className="mb-2 flex items-center gap-2 font-bold">
        <CheckCircle className="h-4 w-4" aria-hidden="true" />
        Paths Updated Successfully
      </div>
      <p className="text-kelv-text">Updated: {formatCount(result.paths_updated)}</p>
      <p className="text-kelv-text">Unmatched: {formatCount(result.paths_not_found)}</p>
      <p className="break-all text-kelv-text">Backup: {result.backup_path}</p>
      <p className="mt-2 text-kelv-muted">
        A backup was saved before changes were made. You can re-scan to verify all paths are now valid.
      </p>
    </div>
  );
}

export default function VirtualDjTab(_props: DiagnosticsTabProps) {
  const [drivePath, setDrivePath] = useState<string | null>(null);
  const [report, setReport] = useState<BrokenPathsReport | null>(null);
  const [newNames, setNewNames] = useState<string[]>([]);
  const [fixResult, setFixResult] = useState<FixAnswer | null>(null);
  const [scanning, setScanning] = useState(false);
  const [fixing, setFixing] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const [fixError, setFixError] = useState<string | null>(null);
  // One round per drive: a new choice drops every answer about the one before.
  const rounds = useRounds();
  const picking = useRounds();

  const clear = () => {
    setReport(null);
    setNewNames([]);
    setFixResult(null);
    setError(null);
    setFixError(null);
    setScanning(false);
    setFixing(false);
  };

  const pick = async () => {
    const current = picking.start();
    try {
      const chosen = await openOne({ directory: true, title: "Select DJ Drive" });
      if (!current() || chosen === null) return;
      rounds.cancel();
      clear();
      setDrivePath(chosen);
    } catch (reason) {
      if (current()) setError(rejectionText(reason));
    }
  };

  const scan = async () => {
    if (drivePath === null || scanning) return;
    const current = rounds.start();
    clear();
    setScanning(true);
    let answer: BrokenPathsReport;
    try {
      answer = await invoke("scan_virtualdj_broken_paths", { drivePath });
    } catch (reason) {
      if (current()) setError(rejectionText(reason));
      return;
    } finally {
      if (current()) setScanning(false);
    }
    if (!current()) return;
    setReport(answer);
    const folders = answer.broken_by_folder.map((entry) => entry.folder);
    setNewNames(folders.map(() => ""));
    if (folders.length === 0) return;
    let names: string[];
    try {
      names = await invoke("get_folder_filenames", { path: drivePath });
    } catch {
      // Suggestions are a convenience: without them every name starts empty.
      return;
    }
    if (!current()) return;
    const suggested = suggestedNames(folders, names);
    // A name the user typed meanwhile stays.
    setNewNames((typed) => typed.map((name, index) => (name === "" ? (suggested[index] ?? "") : name)));
  };

  const fix = async () => {
    if (drivePath === null || report === null || fixing) return;
    const mappings = pathMappings(
      drivePath,
      report.broken_by_folder.map((entry, index) => ({ folder: entry.folder, newName: newNames[index] ?? "" })),
    );
    setFixResult(null);
    if (mappings.length === 0) {
      setFixError(NO_MAPPINGS);
      return;
    }
    const current = rounds.start();
    setFixing(true);
    setFixError(null);
    try {
      const answer = await invoke("fix_virtualdj_paths", { drivePath, pathMappings: mappings });
      if (current()) setFixResult({ result: answer, mappings });
    } catch (reason) {
      if (current()) setFixError(rejectionText(reason));
    } finally {
      if (current()) setFixing(false);
    }
  };

  const rename = (index: number, name: string) =>
    setNewNames((names) => names.map((old, at) => (at === index ? name : old)));
  const anyName = newNames.some((name) => name !== "");
  const broken = report?.broken_by_folder ?? [];

  return (
    <div className="rounded-lg border border-kelv-surface-lighter bg-kelv-surface p-6">
      <p className="mb-4 text-sm text-kelv-muted">
        Scan your VirtualDJ database for broken file paths after reorganizing folders on your drive. Map old folder
        names to new ones and fix them all at once.
      </p>
      <div className="mb-4 flex flex-wrap items-center gap-3">
        <button
          type="button"
          onClick={() => void pick()}
          className="flex items-center gap-2 rounded-md bg-kelv-surface-light px-4 py-2.5 text-sm font-semibold text-kelv-text hover:bg-kelv-surface-lighter"
        >
          <FolderOpen className="h-4 w-4" aria-hidden="true" />
          Select Drive
        </button>
        {drivePath !== null && (
          <span data-testid="virtualdj-path" className="truncate font-mono text-sm text-kelv-text" title={drivePath}>
            {drivePath}
          </span>
        )}
        {drivePath !== null && (
          <PrimaryButton onClick={() => void scan()} disabled={scanning || fixing} busy={scanning}>
            Scan for Broken Paths
          </PrimaryButton>
        )}
      </div>

      {error !== null && <DangerBox>{error}</DangerBox>}

      {report !== null && <ScanTiles report={report} />}
      {report !== null && report.broken_count === 0 && (
        <div className="mb-4 rounded-md border border-kelv-success/40 bg-kelv-success/10 p-3 text-sm text-kelv-success">
          All VirtualDJ paths are valid. No fixes needed.
        </div>
      )}

      {broken.length > 0 && (
        <section aria-label="Broken Paths by Folder" className="rounded-lg border border-kelv-yellow/30 bg-kelv-surface-light p-4">
          <h3 className="mb-1 flex items-center gap-2 font-semibold text-kelv-yellow">
            <AlertTriangle className="h-4 w-4" aria-hidden="true" />
            Broken Paths by Folder ({formatCount(broken.length)} folders)
          </h3>
          <p className="mb-3 text-sm text-kelv-muted">
            For each broken folder, enter the new folder name it was renamed/moved to. Matching names (case changes)
            are auto-suggested.
          </p>
          <ul className="mb-4 space-y-2">
            {broken.map((entry, index) => (
              <li key={entry.folder} className="flex items-center gap-3 text-sm">
                <div className="min-w-0 flex-1">
                  <div className="truncate font-mono text-kelv-text" title={entry.folder}>
                    {entry.folder}
                  </div>
                  <div className="text-xs text-kelv-danger">{brokenPathsText(entry.count, formatCount(entry.count))}</div>
                </div>
                <ArrowRight className="h-4 w-4 shrink-0 text-kelv-muted" aria-hidden="true" />
                <input
                  type="text"
                  aria-label={`New name for ${entry.folder}`}
                  placeholder="New folder name..."
                  className="kelv-input min-w-0 flex-1"
                  value={newNames[index] ?? ""}
                  onChange={(event) => rename(index, event.target.value)}
                />
              </li>
            ))}
          </ul>
          <PrimaryButton onClick={() => void fix()} disabled={!anyName || fixing || scanning} busy={fixing}>
            Fix Paths
          </PrimaryButton>
          {!anyName && <p className="mt-2 text-xs text-kelv-muted">Enter at least one new folder name to enable fixing.</p>}
          {fixError !== null && (
            <div className="mt-4">
              <DangerBox>{fixError}</DangerBox>
            </div>
          )}
          {fixResult !== null && <FixResult answer={fixResult} />}
        </section>
      )}
    </div>
  );
}
