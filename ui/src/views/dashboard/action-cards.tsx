import { useEffect, useRef, useState, type ComponentType } from "react";
import { BookOpen, FileDown, FolderSearch, RotateCw, ScanLine } from "lucide-react";
import { downloadText } from "@/lib/download";
import { openOne } from "@/shell/dialog";
import { invoke, rejectionText } from "@/shell/invoke";
import type { ScanProfile } from "@/types/records";
import { fleetReportFileName, fleetReportText, rescanPaths } from "@/views/dashboard/dashboard-figures";

export interface ActionCardsProps {
  profiles: ScanProfile[];
  version: string | null;
  navigate: (view: string) => void;
  /** Called once a re-scan of all drives has ended, to show the new scans. */
  onRescanned: () => Promise<void>;
}

interface CardProps {
  icon: ComponentType<{ className?: string }>;
  title: string;
  text: string;
  onClick: () => void;
  busy?: boolean;
}

function ActionCard({ icon: Icon, title, text, onClick, busy = false }: CardProps) {
  return (
    <button
      type="button"
      onClick={onClick}
      disabled={busy}
      aria-busy={busy}
      className="flex items-start gap-3 rounded-lg border border-kelv-surface-lighter bg-kelv-surface p-4 text-left hover:border-kelv-yellow disabled:cursor-wait"
    >
      {busy ? (
        <span
          className="mt-0.5 h-5 w-5 shrink-0 animate-spin rounded-full border-2 border-kelv-muted/30 border-t-kelv-yellow"
          aria-hidden="true"
        />
      ) : (
        <Icon className="mt-0.5 h-5 w-5 shrink-0 text-kelv-yellow" aria-hidden="true" />
      )}
      <span>
        <span className="block font-semibold text-kelv-text">{title}</span>
        <span className="block text-xs text-kelv-muted">{text}</span>
      </span>
    </button>
  );
}

function dropFailure(what: string) {
  return (reason: unknown) => console.warn(`${what}: ${rejectionText(reason)}`);
}

/** Shortcuts: quick audit, scan, songbook, the fleet report and a re-scan of every drive. */
export function ActionCards({ profiles, version, navigate, onRescanned }: ActionCardsProps) {
  const [auditing, setAuditing] = useState(false);
  // While Re-scan All runs: the drive being scanned (from 1) and how many there are.
  const [rescanning, setRescanning] = useState<{ done: number; of: number } | null>(null);
  const live = useRef(true);

  useEffect(() => {
    live.current = true;
    return () => {
      live.current = false;
    };
  }, []);

  const quickAudit = async () => {
    if (auditing) return;
    const path = await openOne({ directory: true, title: "Select a folder to audit" }).catch((reason: unknown) => {
      dropFailure("quick audit")(reason);
      return null;
    });
    if (path === null || !live.current) return;
    setAuditing(true);
    try {
      await invoke("scan_drive", { path });
      // Leaving the dashboard meanwhile is the user's choice of view.
      if (live.current) navigate("organize");
    } catch (reason) {
      dropFailure("quick audit")(reason);
    } finally {
      if (live.current) setAuditing(false);
    }
  };

  const exportAll = () => {
    const now = new Date();
    downloadText(fleetReportFileName(now), fleetReportText(profiles, { generatedAt: now.toLocaleString(), version }));
  };

  // One scan after the other, failures dropped; a second click while it runs
  // starts nothing. The dashboard then shows the new scans.
  const rescanAll = async () => {
    if (rescanning !== null) return;
    const paths = rescanPaths(profiles);
    setRescanning({ done: 0, of: paths.length });
    try {
      for (const [index, path] of paths.entries()) {
        if (live.current) setRescanning({ done: index, of: paths.length });
        await invoke("scan_drive", { path }).catch(dropFailure(`re-scan ${path}`));
      }
      if (live.current) await onRescanned();
    } finally {
      if (live.current) setRescanning(null);
    }
  };

  return (
    <div className="mb-6 grid grid-cols-3 gap-4">
      <ActionCard
        icon={FolderSearch}
        title={auditing ? "Scanning..." : "Quick Audit"}
        text={auditing ? "Please wait" : "Pick a folder, scan, and organize"}
        onClick={() => void quickAudit()}
        busy={auditing}
      />
      <ActionCard icon={ScanLine} title="Scan a Drive" text="Point at any folder or mounted drive" onClick={() => navigate("scan")} />
      <ActionCard icon={BookOpen} title="Songbook" text="Generate searchable karaoke songbook" onClick={() => navigate("songbook")} />
      <ActionCard icon={FileDown} title="Export All" text="Download inventory reports for all drives" onClick={exportAll} />
      <ActionCard
        icon={RotateCw}
        title="Re-scan All"
        text={rescanning === null ? "Update all drive profiles at once" : `Scanning ${rescanning.done + 1} of ${rescanning.of}...`}
        onClick={() => void rescanAll()}
        busy={rescanning !== null}
      />
    </div>
  );
}
