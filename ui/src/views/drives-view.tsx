import { useCallback, useEffect, useRef, useState } from "react";
import { HardDrive, RefreshCw, Upload } from "lucide-react";
import { useProfileList } from "@/components/profile-choice";
import { Spinner } from "@/components/ui/spinner";
import { useToast } from "@/hooks/use-toast";
import { openOne, save, type DialogFilter } from "@/shell/dialog";
import { invoke, rejectionText } from "@/shell/invoke";
import type { ScanProfile } from "@/types/records";
import { ProfileCard } from "@/views/drives/profile-card";
import type { ViewProps } from "@/views/view-props";

const JSON_FILTER: DialogFilter[] = [{ name: "JSON", extensions: ["json"] }];

const smallButton =
  "flex items-center gap-1.5 rounded-md bg-kelv-surface-light px-3 py-1.5 text-xs font-semibold text-kelv-text hover:bg-kelv-surface-lighter disabled:opacity-50";

/** The file name the save dialog proposes for a drive's export. */
function exportFileName(driveName: string): string {
  return `VELMARIS_Profile_${driveName}.json`;
}

export default function DrivesView(_props: ViewProps) {
  const { toast } = useToast();
  const list = useProfileList();
  const [loading, setLoading] = useState(true);
  const [importing, setImporting] = useState(false);
  // The failure of an action (import, export); a failed load is the list's own.
  const [error, setError] = useState<string | null>(null);
  const live = useRef(true);
  const profiles = list.profiles ?? [];
  const { reload } = list;

  useEffect(() => {
    live.current = true;
    return () => {
      live.current = false;
    };
  }, []);

  useEffect(() => {
    if (list.profiles !== null) setLoading(false);
  }, [list.profiles]);

  const refresh = useCallback(async () => {
    setLoading(true);
    setError(null);
    await reload();
    if (live.current) setLoading(false);
  }, [reload]);

  const importProfile = async () => {
    setImporting(true);
    setError(null);
    try {
      const filePath = await openOne({ filters: JSON_FILTER });
      if (filePath === null) return;
      const reply = await invoke("import_drive_profile", { filePath });
      if (!live.current) return;
      toast("success", reply);
      await refresh();
    } catch (reason) {
      if (live.current) setError(rejectionText(reason));
    } finally {
      if (live.current) setImporting(false);
    }
  };

  const exportProfile = async (profile: ScanProfile) => {
    setError(null);
    try {
      const outputPath = await save({ defaultPath: exportFileName(profile.drive_name), filters: JSON_FILTER });
      if (outputPath === null) return;
      const written = await invoke("export_drive_profile", {
        scanId: profile.scan_id,
        driveName: profile.drive_name,
        outputPath,
      });
      if (live.current) toast("success", `Exported to ${written}`);
    } catch (reason) {
      if (live.current) setError(rejectionText(reason));
    }
  };

  const now = Date.now();
  return (
    <section className="p-8" aria-label="Drive Profiles">
      <div className="mb-2 flex items-center justify-between gap-4">
        <h1 className="text-2xl font-bold text-kelv-yellow">Drive Profiles</h1>
        <div className="flex items-center gap-2">
          <button type="button" className={smallButton} onClick={() => void importProfile()} disabled={importing}>
            {importing ? (
              <span
                className="h-3.5 w-3.5 animate-spin rounded-full border-2 border-kelv-muted/30 border-t-kelv-yellow"
                aria-hidden="true"
              />
            ) : (
              <Upload className="h-3.5 w-3.5" aria-hidden="true" />
            )}
            Import
          </button>
          <button type="button" className={smallButton} onClick={() => void refresh()} disabled={loading}>
            <RefreshCw className={`h-3.5 w-3.5 ${loading ? "animate-spin" : ""}`} aria-hidden="true" />
            Refresh
          </button>
        </div>
      </div>
      <p className="mb-6 text-sm text-kelv-muted">
        Saved scan profiles from previous scans. Load any profile to view its data without rescanning.
      </p>

      {(error ?? list.error) !== null && (
        <div role="alert" className="mb-4 rounded-md border border-kelv-danger/40 bg-kelv-danger/15 p-3 text-sm text-kelv-danger">
          {error ?? list.error}
        </div>
      )}

      {loading && profiles.length === 0 ? (
        <Spinner />
      ) : list.error !== null && profiles.length === 0 ? null : profiles.length === 0 ? (
        <div className="flex flex-col items-center py-16 text-center text-kelv-muted">
          <HardDrive className="mb-4 h-16 w-16 opacity-40" aria-hidden="true" />
          <p className="text-kelv-text">No drive profiles yet.</p>
          <p className="text-sm">Scan a drive to create its first profile.</p>
        </div>
      ) : (
        <ul aria-label="Profiles" className="flex flex-col gap-3">
          {profiles.map((profile, index) => (
            <ProfileCard
              key={index}
              profile={profile}
              now={now}
              onExport={(chosen) => void exportProfile(chosen)}
            />
          ))}
        </ul>
      )}
    </section>
  );
}
