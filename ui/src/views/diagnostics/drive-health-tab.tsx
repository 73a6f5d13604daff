import { useCallback, useEffect, useState } from "react";
import { AlertTriangle, HardDrive, RefreshCw } from "lucide-react";
import { Spinner } from "@/components/ui/spinner";
import { DangerBox } from "@/components/ui/danger-box";
import { formatSize } from "@/lib/format";
import { invoke } from "@/shell/invoke";
import type { DriveInfo } from "@/types/records";
import { healthBadge, usageBarTone, usedPercent, type Tone } from "@/views/diagnostics/diagnostics-figures";
import { tabPanel } from "@/views/diagnostics/tab-parts";
import type { DiagnosticsTabProps } from "@/views/diagnostics/tab-props";
import { useTabCall } from "@/views/diagnostics/use-tab-call";

const BADGES: Record<Tone, string> = {
  success: "bg-kelv-success/15 text-kelv-success border-kelv-success/40",
  yellow: "bg-kelv-yellow/15 text-kelv-yellow border-kelv-yellow/40",
  danger: "bg-kelv-danger/15 text-kelv-danger border-kelv-danger/40",
  blue: "bg-kelv-blue/15 text-kelv-blue border-kelv-blue/40",
  muted: "bg-kelv-muted/15 text-kelv-muted border-kelv-muted/40",
};

const BARS = { danger: "bg-kelv-danger", yellow: "bg-kelv-yellow", blue: "bg-kelv-blue" } as const;

function DriveCard({ drive }: { drive: DriveInfo }) {
  const name = drive.volume_name === "" ? drive.mount_point : drive.volume_name;
  const badge = healthBadge(drive.health_status);
  const percent = usedPercent(drive.used_percentage);
  const tone = usageBarTone(percent);
  const facts = [
    ["Type: ", drive.disk_type],
    ["Protocol: ", drive.protocol],
    ["Filesystem: ", drive.filesystem],
    ["Removable: ", drive.is_removable ? "Yes" : "No"],
  ] as const;
  return (
    <li aria-label={name} className="rounded-lg border border-kelv-surface-lighter bg-kelv-surface-light p-5">
      <div className="mb-3 flex items-start justify-between gap-3">
        <div className="flex min-w-0 items-center gap-3">
          <HardDrive className="h-6 w-6 shrink-0 text-kelv-blue" aria-hidden="true" />
          <div className="min-w-0">
            <h3 className="truncate font-bold text-kelv-text" title={name}>
              {name}
            </h3>
            <p className="truncate font-mono text-xs text-kelv-muted" title={drive.mount_point}>
              {drive.mount_point}
            </p>
          </div>
        </div>
        <span className={`shrink-0 rounded-full border px-2.5 py-0.5 text-xs font-semibold ${BADGES[badge.tone]}`}>
          {badge.label}
        </span>
      </div>
      <div className="mb-1 flex justify-between text-xs text-kelv-muted">
        <span>{`${formatSize(drive.used_bytes)} used`}</span>
        <span>{`${formatSize(drive.free_bytes)} free`}</span>
      </div>
      <div
        className="h-2 rounded-full bg-kelv-surface-lighter"
        role="meter"
        aria-label="Used space"
        aria-valuemin={0}
        aria-valuemax={100}
        aria-valuenow={percent}
        data-tone={tone}
      >
        <div className={`h-2 rounded-full ${BARS[tone]}`} style={{ width: `${Math.max(0, Math.min(100, percent))}%` }} />
      </div>
      <p className="mt-1 text-xs text-kelv-muted">
        {`${percent}% of ${formatSize(drive.total_bytes)}`}
      </p>
      <dl className="mt-3 grid grid-cols-2 gap-x-4 gap-y-1 text-xs">
        {facts.map(([term, value]) => (
          <div key={term}>
            <dt className="inline text-kelv-muted">{term}</dt>
            <dd className="inline text-kelv-text">{value}</dd>
          </div>
        ))}
      </dl>
      {drive.warnings.length > 0 && (
        <ul className="mt-3 space-y-1">
          {drive.warnings.map((warning, index) => (
            <li key={index} className="flex items-start gap-2 text-xs text-kelv-yellow">
              <AlertTriangle className="mt-0.5 h-3.5 w-3.5 shrink-0" aria-hidden="true" />
              <span>{warning}</span>
            </li>
          ))}
        </ul>
      )}
    </li>
  );
}

/** The mounted drives, read when the tab opens and on "Refresh". */
export default function DriveHealthTab(_props: DiagnosticsTabProps) {
  const call = useTabCall();
  const { run } = call;
  const [drives, setDrives] = useState<DriveInfo[]>([]);

  const refresh = useCallback(() => run(() => invoke("list_mounted_drives", {}), setDrives), [run]);

  useEffect(() => {
    void refresh();
  }, [refresh]);

  return (
    <div className={tabPanel}>
      <div className="mb-4 flex items-center justify-between gap-4">
        <p className="text-sm text-kelv-muted">External drives detected on this system</p>
        <button
          type="button"
          onClick={() => void refresh()}
          disabled={call.busy}
          className="flex items-center gap-2 rounded-md bg-kelv-surface-light px-4 py-2 text-sm font-semibold text-kelv-text hover:bg-kelv-surface-lighter disabled:opacity-50"
        >
          <RefreshCw className={`h-4 w-4 ${call.busy ? "animate-spin" : ""}`} aria-hidden="true" />
          Refresh
        </button>
      </div>
      {call.error !== null && <DangerBox>{call.error}</DangerBox>}
      {call.busy && drives.length === 0 && <Spinner />}
      {!call.busy && call.error === null && drives.length === 0 && (
        <p className="py-8 text-center text-sm text-kelv-muted">No external drives detected.</p>
      )}
      {drives.length > 0 && (
        <ul aria-label="Drives" className="grid grid-cols-1 gap-4 xl:grid-cols-2">
          {drives.map((drive) => (
            <DriveCard key={drive.mount_point} drive={drive} />
          ))}
        </ul>
      )}
    </div>
  );
}
