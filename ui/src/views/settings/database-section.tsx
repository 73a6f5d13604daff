import { useCallback, useEffect, useRef, useState } from "react";
import { Database } from "lucide-react";
import { Spinner } from "@/components/ui/spinner";
import { useToast } from "@/hooks/use-toast";
import { formatCount, formatSize } from "@/lib/format";
import { ask } from "@/shell/dialog";
import { isInShell } from "@/shell/in-shell";
import { invoke, rejectionText } from "@/shell/invoke";
import type { DbStatsEntry, ScanListEntry } from "@/types/records";
import { databaseOptionLabel, deleteScanQuestion, scanOptionLabel } from "@/views/settings/settings-figures";
import { DangerBox, SettingsSection } from "@/views/settings/settings-section";

/** The profile databases, and the deletion of single scans. */
export function DatabaseSection() {
  const { toast } = useToast();
  const [stats, setStats] = useState<DbStatsEntry[] | null>(null);
  const [loading, setLoading] = useState(false);
  const [error, setError] = useState<string | null>(null);
  // The chosen database's place in `stats`, or null.
  const [drive, setDrive] = useState<number | null>(null);
  const [scans, setScans] = useState<ScanListEntry[]>([]);
  const [scanId, setScanId] = useState("");
  const live = useRef(true);

  const loadStats = useCallback(async () => {
    if (!isInShell()) return;
    setLoading(true);
    try {
      const listed = await invoke("get_db_stats", {});
      if (live.current) setStats(listed);
    } catch (reason) {
      if (live.current) setError(rejectionText(reason));
    } finally {
      if (live.current) setLoading(false);
    }
  }, []);

  const loadScans = async (driveName: string) => {
    try {
      const listed = await invoke("list_scans", { driveName });
      if (live.current) setScans(listed);
    } catch (reason) {
      if (live.current) setError(rejectionText(reason));
    }
  };

  useEffect(() => {
    live.current = true;
    void loadStats();
    return () => {
      live.current = false;
    };
  }, [loadStats]);

  const chosen = drive === null ? undefined : stats?.[drive];

  const chooseDrive = (value: string) => {
    const index = value === "" ? null : Number(value);
    setDrive(index);
    setScanId("");
    setScans([]);
    const entry = index === null ? undefined : stats?.[index];
    if (entry !== undefined) void loadScans(entry.drive_name);
  };

  const deleteScan = async () => {
    if (chosen === undefined || scanId === "") return;
    const driveName = chosen.drive_name;
    if (!(await ask(deleteScanQuestion(driveName), { title: "Delete Scan", kind: "warning" }))) return;
    if (!live.current) return;
    setError(null);
    try {
      const reply = await invoke("delete_scan", { scanId, driveName });
      if (!live.current) return;
      toast("success", reply);
      setScanId("");
      await loadScans(driveName);
      await loadStats();
    } catch (reason) {
      if (live.current) setError(rejectionText(reason));
    }
  };

  return (
    <SettingsSection title="Database" icon={Database}>
      {error !== null && <DangerBox text={error} />}
      {loading && stats === null && <Spinner />}
      {stats !== null && stats.length > 0 && (
        <>
          <div className="mb-4 overflow-x-auto rounded-lg border border-kelv-surface-lighter">
            <table className="w-full text-sm" aria-label="Profile databases">
              <thead className="bg-kelv-surface text-left text-kelv-muted">
                <tr>
                  <th className="px-3 py-2">Drive</th>
                  <th className="px-3 py-2 text-right">Scans</th>
                  <th className="px-3 py-2 text-right">DB Size</th>
                  <th className="px-3 py-2">Path</th>
                </tr>
              </thead>
              <tbody>
                {stats.map((entry) => (
                  <tr key={entry.db_path} className="border-t border-kelv-surface-lighter">
                    <td className="px-3 py-2 text-kelv-text">{entry.drive_name}</td>
                    <td className="px-3 py-2 text-right text-kelv-text">{formatCount(entry.scan_count)}</td>
                    <td className="px-3 py-2 text-right text-kelv-text">{formatSize(entry.size_bytes)}</td>
                    <td className="max-w-96 truncate px-3 py-2 font-mono text-xs text-kelv-muted" title={entry.db_path}>
                      {entry.db_path}
                    </td>
                  </tr>
                ))}
              </tbody>
            </table>
          </div>

          <div className="rounded-lg border border-kelv-surface-lighter bg-kelv-surface p-4" role="group" aria-label="Delete a Scan">
            <h3 className="mb-3 text-sm font-semibold text-kelv-text">Delete a Scan</h3>
            <div className="flex flex-wrap items-end gap-3">
              <div className="min-w-60 flex-1">
                <label htmlFor="settings-scan-drive" className="block text-sm text-kelv-muted">
                  Drive
                </label>
                <select
                  id="settings-scan-drive"
                  className="kelv-input mt-1 w-full"
                  value={drive === null ? "" : String(drive)}
                  onChange={(event) => chooseDrive(event.target.value)}
                >
                  <option value="">Select drive...</option>
                  {stats.map((entry, index) => (
                    <option key={entry.db_path} value={String(index)}>
                      {databaseOptionLabel(entry)}
                    </option>
                  ))}
                </select>
              </div>
              {scans.length > 0 && (
                <div className="min-w-60 flex-1">
                  <label htmlFor="settings-scan" className="block text-sm text-kelv-muted">
                    Scan
                  </label>
                  <select
                    id="settings-scan"
                    className="kelv-input mt-1 w-full"
                    value={scanId}
                    onChange={(event) => setScanId(event.target.value)}
                  >
                    <option value="">Select scan...</option>
                    {scans.map((scan) => (
                      <option key={scan.id} value={scan.id}>
                        {scanOptionLabel(scan)}
                      </option>
                    ))}
                  </select>
                </div>
              )}
              <button
                type="button"
                disabled={scanId === ""}
                onClick={() => void deleteScan()}
                className="rounded-md bg-kelv-danger px-4 py-2 text-sm font-bold text-white hover:opacity-90 disabled:opacity-50"
              >
                Delete
              </button>
            </div>
          </div>
        </>
      )}
    </SettingsSection>
  );
}
