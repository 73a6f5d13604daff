import type { ComponentType } from "react";
import { Clock, Database, Files, HardDrive, TriangleAlert } from "lucide-react";
import { StatCard, type StatAccent } from "@/components/ui/stat-card";
import { formatCount, formatSize } from "@/lib/format";
import type { ScanProfile } from "@/types/records";
import {
  formatDollars,
  isStale,
  lastScanText,
  libraryValueCents,
  newestProfile,
  profileAge,
  totals,
  valueCardLine,
} from "@/views/dashboard/dashboard-figures";

export interface OverviewCardsProps {
  profiles: ScanProfile[];
  now: number;
  navigate: (view: string) => void;
}

interface StatSpec {
  label: string;
  value: string;
  accent: StatAccent;
  icon: ComponentType<{ className?: string }>;
  view: string;
  pulse?: boolean;
}

/** The value card, the four stat cards and the stale-scan warning. */
export function OverviewCards({ profiles, now, navigate }: OverviewCardsProps) {
  const cents = libraryValueCents(profiles);
  const sum = totals(profiles);
  const newest = newestProfile(profiles);
  const age = newest === null ? null : profileAge(newest, now);
  const stale = isStale(age);

  const stats: StatSpec[] = [
    { label: "Drives Scanned", value: String(profiles.length), accent: "yellow", icon: HardDrive, view: "drives" },
    { label: "Total Files", value: formatCount(sum.files), accent: "blue", icon: Files, view: "drives" },
    {
      label: "Total Size",
      value: sum.bytes === 0 ? "—" : formatSize(sum.bytes),
      accent: "muted",
      icon: Database,
      view: "drives",
    },
    {
      label: "Last Scan",
      value: lastScanText(age, newest !== null),
      accent: stale ? "danger" : "success",
      icon: Clock,
      view: "scan",
      pulse: stale,
    },
  ];

  return (
    <>
      {cents > 0 && (
        <button
          type="button"
          onClick={() => navigate("insurance")}
          aria-label="Estimated Library Replacement Value"
          className="mb-6 w-full rounded-xl border border-kelv-yellow/30 bg-gradient-to-r from-kelv-yellow/10 to-kelv-blue/10 p-6 text-center"
        >
          <div className="text-sm text-kelv-muted">Estimated Library Replacement Value</div>
          <div className="my-1 text-4xl font-bold text-kelv-yellow" data-testid="library-value">
            ${formatDollars(cents)}
          </div>
          <div className="text-sm text-kelv-muted">{valueCardLine(sum.files, profiles.length)}</div>
        </button>
      )}

      <div className="mb-6 grid grid-cols-4 gap-4">
        {stats.map((stat) => (
          <button
            key={stat.label}
            type="button"
            onClick={() => navigate(stat.view)}
            className={`text-left ${stat.pulse === true ? "animate-pulse" : ""}`}
          >
            <StatCard label={stat.label} value={stat.value} accent={stat.accent} icon={stat.icon} />
          </button>
        ))}
      </div>

      {stale && newest !== null && (
        <button
          type="button"
          onClick={() => navigate("scan")}
          className="mb-6 flex w-full items-start gap-3 rounded-lg border border-kelv-yellow/30 bg-kelv-yellow/10 p-4 text-left"
        >
          <TriangleAlert className="mt-0.5 h-5 w-5 shrink-0 text-kelv-yellow" aria-hidden="true" />
          <div>
            <div className="font-semibold text-kelv-yellow">Stale Scan Warning</div>
            <div className="text-sm text-kelv-text">
              {newest.drive_name} hasn't been scanned in {age} days. Rescan to keep your profile current.
            </div>
          </div>
        </button>
      )}
    </>
  );
}
