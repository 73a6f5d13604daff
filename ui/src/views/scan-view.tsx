import { useEffect, useRef, useState } from "react";
import { FolderOpen, HardDrive } from "lucide-react";
import { formatCount } from "@/lib/format";
import { readLastScanPath, readLastScanResultJson, writeLastScan } from "@/lib/storage";
import { isOnVolume } from "@/lib/volumes";
import type { UnlistenFn } from "@/shell/bridge";
import { openOne } from "@/shell/dialog";
import { listen } from "@/shell/event";
import { invoke, rejectionText } from "@/shell/invoke";
import type { DriveInfo, ScanProgress, ScanResult } from "@/types/records";
import { ProgressPanel } from "@/views/scan/progress-panel";
import {
  estimatedJsonLength,
  parseKeptScan,
  shortenedScanResult,
  STORAGE_CHARACTER_LIMIT,
  type ShortenedWarnings,
} from "@/views/scan/scan-figures";
import { ScanSummary } from "@/views/scan/scan-summary";
import { WhatsNext } from "@/views/scan/whats-next";
import type { ViewProps } from "@/views/view-props";

/** The scan command's rejection when the user cancelled: shown as nothing. */
const SCAN_CANCELLED = "Scan cancelled";
const NO_EXTERNAL_DRIVES = "No external drives found. Plug in a drive and try again.";
const SUCCESS_MESSAGE_MS = 5000;

function text(value: unknown): string {
  return typeof value === "string" ? value : "";
}

const secondaryButton =
  "flex items-center gap-2 rounded-md bg-kelv-surface-light px-4 py-2 text-sm font-semibold text-kelv-text hover:bg-kelv-surface-lighter disabled:opacity-50";

/**
 * Stores the scan for the next visit, once the page has drawn its result:
 * writing out a result of several megabytes takes the main thread for a
 * while, which the user should not wait for before seeing the result.
 */
function keepLastScan(path: string, result: ScanResult): void {
  const tooLarge = estimatedJsonLength(result) > STORAGE_CHARACTER_LIMIT;
  requestAnimationFrame(() =>
    setTimeout(() => writeLastScan(path, result, () => shortenedScanResult(result), tooLarge), 0),
  );
}

export default function ScanView({ navigate }: ViewProps) {
  const [path, setPath] = useState<string | null>(readLastScanPath);
  const [scanning, setScanning] = useState(false);
  const [progress, setProgress] = useState<ScanProgress | null>(null);
  // The last result read back from local storage, and its shortened lists.
  const [kept] = useState(() => parseKeptScan(readLastScanResultJson()));
  const [result, setResult] = useState<ScanResult | null>(kept?.result ?? null);
  const [shortened, setShortened] = useState<ShortenedWarnings | null>(kept?.shortened ?? null);
  const [error, setError] = useState<string | null>(null);
  // Each shown result gets a fresh summary, so nothing of an earlier scan's
  // breakdowns stays behind.
  const [resultKey, setResultKey] = useState(0);
  const [success, setSuccess] = useState<string | null>(null);
  const [quickScan, setQuickScan] = useState(false);
  const unlisten = useRef<UnlistenFn | null>(null);
  const live = useRef(true);

  // Leaving the view ends the subscription; a scan still running completes on
  // the native side, and its result is neither shown nor stored here.
  useEffect(() => {
    live.current = true;
    return () => {
      live.current = false;
      unlisten.current?.();
      unlisten.current = null;
    };
  }, []);

  useEffect(() => {
    if (success === null) return;
    const timer = setTimeout(() => setSuccess(null), SUCCESS_MESSAGE_MS);
    return () => clearTimeout(timer);
  }, [success]);

  const selectFolder = async () => {
    try {
      const chosen = await openOne({ directory: true, title: "Select a drive or folder" });
      if (chosen === null || !live.current) return;
      setPath(chosen);
      setResult(null);
      setShortened(null);
      setError(null);
      setProgress(null);
    } catch (reason) {
      if (live.current) setError(rejectionText(reason));
    }
  };

  const startScan = async () => {
    if (path === null || scanning) return;
    const scannedPath = path;
    setScanning(true);
    setError(null);
    setResult(null);
    setShortened(null);
    setProgress(null);
    unlisten.current?.();
    unlisten.current = listen<ScanProgress>("scan-progress", (payload) => {
      if (live.current) setProgress(payload);
    });
    try {
      const scanned = await invoke("scan_drive", { path: scannedPath, quickScan });
      if (!live.current) return;
      setResult(scanned);
      setShortened(null);
      setResultKey((key) => key + 1);
      keepLastScan(scannedPath, scanned);
      setSuccess(`Scan complete: ${formatCount(scanned.total_files)} files found on ${scanned.drive_name}`);
    } catch (reason) {
      const message = rejectionText(reason);
      if (live.current && message !== SCAN_CANCELLED) setError(message);
    } finally {
      unlisten.current?.();
      unlisten.current = null;
      if (live.current) {
        setScanning(false);
        setProgress(null);
      }
    }
  };

  const scanAllMounted = async () => {
    if (scanning) return;
    let drives: DriveInfo[];
    try {
      drives = await invoke("list_mounted_drives", {});
    } catch (reason) {
      if (live.current) setError(rejectionText(reason));
      return;
    }
    if (!live.current) return;
    const kept = drives.filter((drive) => isOnVolume(text(drive.mount_point)));
    if (kept.length === 0) {
      setError(NO_EXTERNAL_DRIVES);
      return;
    }
    setError(null);
    const failures: string[] = [];
    let lastSucceeded: ScanResult | null = null;
    for (const drive of kept) {
      const mountPoint = text(drive.mount_point);
      if (!live.current) return;
      setPath(mountPoint);
      setScanning(true);
      setProgress(null);
      try {
        lastSucceeded = await invoke("scan_drive", { path: mountPoint, quickScan });
      } catch (reason) {
        const name = text(drive.volume_name);
        failures.push(`${name === "" ? mountPoint : name}: ${rejectionText(reason)}`);
      }
    }
    if (!live.current) return;
    if (lastSucceeded !== null) {
      setResult(lastSucceeded);
      setShortened(null);
      setResultKey((key) => key + 1);
    }
    if (failures.length > 0) setError(`Failed: ${failures.join("; ")}`);
    setScanning(false);
  };

  const cancel = () => {
    invoke("cancel_scan", {}).catch(() => {});
  };

  return (
    <section className="p-8" aria-label="Scan Drive">
      {success !== null && (
        <div role="status" className="fixed top-4 right-4 z-50 rounded-lg bg-kelv-success/90 px-4 py-3 text-sm font-semibold text-kelv-black shadow-lg">
          {success}
        </div>
      )}
      <div className="mb-6 flex items-center justify-between gap-4">
        <h1 className="text-2xl font-bold text-kelv-yellow">Scan Drive</h1>
        <label className="flex items-center gap-2 text-sm text-kelv-text">
          <span>Quick Scan</span>
          <input
            type="checkbox"
            role="switch"
            checked={quickScan}
            onChange={(event) => setQuickScan(event.target.checked)}
            className="h-4 w-4 accent-kelv-yellow"
          />
          <span className="text-xs text-kelv-muted">(filenames only, 10x faster)</span>
        </label>
      </div>

      <div className="mb-4 flex flex-wrap items-center gap-3">
        <button type="button" className={secondaryButton} onClick={() => void selectFolder()} disabled={scanning}>
          <FolderOpen className="h-4 w-4" aria-hidden="true" />
          Select Folder
        </button>
        <button type="button" className={secondaryButton} onClick={() => void scanAllMounted()} disabled={scanning}>
          <HardDrive className="h-4 w-4" aria-hidden="true" />
          Scan All Mounted Drives
        </button>
        {path !== null && (
          <span className="truncate font-mono text-sm text-kelv-muted" data-testid="scan-path">
            {path}
          </span>
        )}
      </div>

      {path !== null && isOnVolume(path) && !scanning && (
        <div className="mb-4 rounded-md border border-kelv-yellow/30 bg-kelv-yellow/10 p-3 text-sm text-kelv-yellow">
          This path is on an external volume. If this is a network drive (NAS/SMB), scanning will be significantly
          slower than a directly-connected USB or Thunderbolt drive. Large libraries on NAS may take 30+ minutes.
        </div>
      )}

      {path !== null && (
        <button
          type="button"
          onClick={() => void startScan()}
          disabled={scanning}
          className="mb-6 flex items-center gap-2 rounded-md bg-kelv-yellow px-6 py-2.5 text-sm font-bold text-kelv-black hover:bg-kelv-yellow-dim disabled:opacity-50"
        >
          {scanning && (
            <span className="h-4 w-4 animate-spin rounded-full border-2 border-kelv-black/30 border-t-kelv-black" aria-hidden="true" />
          )}
          {scanning ? "Scanning..." : "Start Scan"}
        </button>
      )}

      {scanning && <ProgressPanel path={path} progress={progress} onCancel={cancel} />}

      {error !== null && (
        <div role="alert" className="mb-4 rounded-md border border-kelv-danger/40 bg-kelv-danger/15 p-3 text-sm text-kelv-danger">
          {error}
        </div>
      )}

      {result !== null && (
        <>
          <ScanSummary key={resultKey} result={result} shortened={shortened} />
          <WhatsNext navigate={navigate} />
        </>
      )}
    </section>
  );
}
