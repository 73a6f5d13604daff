import { useEffect, useRef, useState } from "react";
import { FailedItemsList } from "@/components/failed-items-list";
import { ProfileChoice, useProfileList } from "@/components/profile-choice";
import { StatCard } from "@/components/ui/stat-card";
import { formatCount, formatSize } from "@/lib/format";
import { openOne } from "@/shell/dialog";
import { invoke, rejectionText } from "@/shell/invoke";
import type { ScanProfile, SyncPackagePreview, SyncPackageResult } from "@/types/records";
import { buttonSpinner, primaryButton } from "@/views/sync/buttons";
import {
  corruptLeftOutNote,
  direction,
  packageFailures,
  packageFileList,
  packageProfileLabel,
} from "@/views/sync/sync-figures";

export interface PackageTabProps {
  /** Shows a failed action's text in the view's error panel (null clears it). */
  setError: (text: string | null) => void;
}

function PreviewPanel({
  preview,
  busy,
  building,
  onBuild,
}: {
  preview: SyncPackagePreview;
  busy: boolean;
  building: boolean;
  onBuild: () => void;
}) {
  const { listed, more } = packageFileList(preview);
  const leftOut = corruptLeftOutNote(preview.corrupt_left_out);
  return (
    <section aria-label="Sync Package Preview" className="mb-6 rounded-lg border border-kelv-surface-lighter bg-kelv-surface p-6">
      <h2 className="mb-4 text-lg font-semibold text-kelv-text">Sync Package Preview</h2>
      <div className="mb-4 grid grid-cols-3 gap-4">
        <StatCard label="Files to Copy" value={formatCount(preview.files_to_copy)} accent="yellow" />
        <StatCard label="Total Size" value={preview.total_display} accent="blue" />
        <StatCard label="Direction" value={direction(preview.source_drive, preview.target_drive)} accent="muted" />
      </div>
      {leftOut !== null && <p className="mb-4 text-sm text-kelv-muted">{leftOut}</p>}
      {listed.length > 0 && (
        <ul aria-label="Files to copy" className="mb-4 max-h-80 overflow-y-auto rounded-md bg-kelv-surface-light p-3 text-sm">
          {listed.map((file, index) => (
            <li key={index} className="flex justify-between gap-4 py-0.5">
              <span className="truncate text-kelv-text" title={file.path}>
                {file.filename}
              </span>
              <span className="shrink-0 text-kelv-muted">{formatSize(file.size_bytes)}</span>
            </li>
          ))}
          {more > 0 && <li className="pt-1 text-kelv-muted">...and {formatCount(more)} more files</li>}
        </ul>
      )}
      <button type="button" className={primaryButton} onClick={onBuild} disabled={busy || preview.files_to_copy === 0}>
        {building && <span className={buttonSpinner} aria-hidden="true" />}
        Build Package (select output folder)
      </button>
    </section>
  );
}

function ResultPanel({ result }: { result: SyncPackageResult }) {
  const leftOut = corruptLeftOutNote(result.corrupt_left_out);
  return (
    <section aria-label="Package Built" className="mb-6 rounded-lg border border-kelv-success/40 bg-kelv-success/10 p-6 text-sm">
      <h2 className="mb-3 text-lg font-semibold text-kelv-success">Package Built</h2>
      <p>Files Copied: {formatCount(result.files_copied)}</p>
      {result.files_failed > 0 && <p className="text-kelv-danger">Failed: {formatCount(result.files_failed)}</p>}
      <p>Total: {formatSize(result.total_bytes_copied)}</p>
      <p className="truncate font-mono">Output: {result.output_dir}</p>
      <p className="truncate font-mono">Manifest: {result.manifest_path}</p>
      {leftOut !== null && <p className="text-kelv-muted">{leftOut}</p>}
      <FailedItemsList title="Failed files" {...packageFailures(result)} />
    </section>
  );
}

/**
 * The files of one drive profile that another lacks, copied into a folder the
 * user picks. The drives are chosen by their place in the `list_profiles`
 * answer (an imported copy shares its original's scan id).
 */
export function PackageTab({ setError }: PackageTabProps) {
  const { profiles } = useProfileList();
  const [source, setSource] = useState<number | null>(null);
  const [target, setTarget] = useState<number | null>(null);
  const [preview, setPreview] = useState<SyncPackagePreview | null>(null);
  const [result, setResult] = useState<SyncPackageResult | null>(null);
  const [busy, setBusy] = useState<"none" | "preview" | "build">("none");
  const live = useRef(true);

  useEffect(() => {
    live.current = true;
    return () => {
      live.current = false;
    };
  }, []);

  const listed = profiles ?? [];
  const chosen = (index: number | null): ScanProfile | undefined => (index === null ? undefined : listed[index]);

  const choose = (side: "source" | "target", index: number | null) => {
    (side === "source" ? setSource : setTarget)(index);
    setPreview(null);
    setResult(null);
  };

  const previewPackage = async () => {
    const from = chosen(source);
    const to = chosen(target);
    if (from === undefined || to === undefined || busy !== "none") return;
    setError(null);
    setPreview(null);
    setResult(null);
    setBusy("preview");
    try {
      const previewed = await invoke("preview_sync_package", {
        sourceScanId: from.scan_id,
        sourceDriveName: from.drive_name,
        targetScanId: to.scan_id,
        targetDriveName: to.drive_name,
      });
      if (live.current) setPreview(previewed);
    } catch (reason) {
      if (live.current) setError(rejectionText(reason));
    } finally {
      if (live.current) setBusy("none");
    }
  };

  const buildPackage = async () => {
    const from = chosen(source);
    const to = chosen(target);
    if (from === undefined || to === undefined || busy !== "none") return;
    setBusy("build");
    try {
      const folder = await openOne({ directory: true, title: "Select output folder for the sync package" });
      if (folder === null || !live.current) return;
      setError(null);
      setResult(null);
      const built = await invoke("build_sync_package", {
        sourceScanId: from.scan_id,
        sourceDriveName: from.drive_name,
        sourceDrivePath: from.drive_path,
        targetScanId: to.scan_id,
        targetDriveName: to.drive_name,
        outputPath: folder,
      });
      if (live.current) setResult(built);
    } catch (reason) {
      if (live.current) setError(rejectionText(reason));
    } finally {
      if (live.current) setBusy("none");
    }
  };

  return (
    <div>
      <p className="mb-4 text-sm text-kelv-muted">
        Build a USB-ready folder with only the files missing from the target drive. No full rsync needed.
      </p>
      <div className="mb-4 grid grid-cols-1 gap-4 md:grid-cols-2">
        <ProfileChoice
          id="sync-package-source"
          profiles={listed}
          value={source}
          onChange={(index) => choose("source", index)}
          label="Source (copy from)"
          placeholder="Select source drive..."
          showLabel
          optionLabel={packageProfileLabel}
          exclude={target}
        />
        <ProfileChoice
          id="sync-package-target"
          profiles={listed}
          value={target}
          onChange={(index) => choose("target", index)}
          label="Target (missing from)"
          placeholder="Select target drive..."
          showLabel
          optionLabel={packageProfileLabel}
          exclude={source}
        />
      </div>
      <button
        type="button"
        className={`${primaryButton} mb-6`}
        onClick={() => void previewPackage()}
        disabled={busy !== "none" || chosen(source) === undefined || chosen(target) === undefined}
      >
        {busy === "preview" && <span className={buttonSpinner} aria-hidden="true" />}
        Preview Package
      </button>
      {preview !== null && (
        <PreviewPanel
          preview={preview}
          busy={busy !== "none"}
          building={busy === "build"}
          onBuild={() => void buildPackage()}
        />
      )}
      {result !== null && <ResultPanel result={result} />}
    </div>
  );
}
