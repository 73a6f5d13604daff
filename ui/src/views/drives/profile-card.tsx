import type { ComponentType } from "react";
import { AlertTriangle, Clock, Database, Download, Film, HardDrive, Mic, Music, Files } from "lucide-react";
import { formatRelativeAge, formatStoredTime } from "@/lib/dates";
import { formatCount, formatSize } from "@/lib/format";
import type { ScanProfile } from "@/types/records";

type FigureTone = "yellow" | "blue" | "danger" | "success";

const TONES: Record<FigureTone, string> = {
  yellow: "text-kelv-yellow",
  blue: "text-kelv-blue",
  danger: "text-kelv-danger",
  success: "text-kelv-success",
};

interface Figure {
  label: string;
  value: string;
  tone: FigureTone;
  icon: ComponentType<{ className?: string }>;
}

function figures(profile: ScanProfile): Figure[] {
  return [
    { label: "Total", value: formatCount(profile.total_files), tone: "yellow", icon: Files },
    { label: "Size", value: formatSize(profile.total_size_bytes), tone: "blue", icon: Database },
    { label: "Karaoke", value: formatCount(profile.karaoke_count), tone: "yellow", icon: Mic },
    { label: "Videos", value: formatCount(profile.music_video_count), tone: "blue", icon: Film },
    { label: "Audio", value: formatCount(profile.audio_count), tone: "blue", icon: Music },
    {
      label: "Corrupt",
      value: formatCount(profile.corrupt_count),
      tone: profile.corrupt_count > 0 ? "danger" : "success",
      icon: AlertTriangle,
    },
  ];
}

export interface ProfileCardProps {
  profile: ScanProfile;
  now: number;
  onExport: (profile: ScanProfile) => void;
}

/** One drive's latest scan: its name and path, when it was scanned, six figures. */
export function ProfileCard({ profile, now, onExport }: ProfileCardProps) {
  return (
    <li
      aria-label={profile.drive_name}
      className="rounded-lg border border-kelv-surface-lighter bg-kelv-surface-light p-4"
    >
      <div className="mb-3 flex items-start justify-between gap-4">
        <div className="flex min-w-0 items-start gap-3">
          <HardDrive className="mt-0.5 h-5 w-5 shrink-0 text-kelv-yellow" aria-hidden="true" />
          <div className="min-w-0">
            <h2 className="truncate font-semibold text-kelv-text">{profile.drive_name}</h2>
            <div className="truncate font-mono text-xs text-kelv-muted">{profile.drive_path}</div>
          </div>
        </div>
        <div className="flex shrink-0 flex-col items-end gap-1">
          <button
            type="button"
            title="Export profile as JSON"
            onClick={() => onExport(profile)}
            className="flex items-center gap-1.5 rounded-md bg-kelv-surface-lighter px-3 py-1 text-xs font-semibold text-kelv-text hover:bg-kelv-blue/30"
          >
            <Download className="h-3.5 w-3.5" aria-hidden="true" />
            Export
          </button>
          <div className="flex items-center gap-1 text-xs text-kelv-muted" data-testid="profile-scanned">
            <Clock className="h-3 w-3" aria-hidden="true" />
            <span>{formatRelativeAge(profile.scanned_at, now)}</span>
            <span>·</span>
            <span>{formatStoredTime(profile.scanned_at)}</span>
          </div>
        </div>
      </div>
      <dl className="grid grid-cols-6 gap-2">
        {figures(profile).map(({ label, value, tone, icon: Icon }) => (
          <div key={label} className="rounded-md bg-kelv-surface px-2 py-1.5">
            <dt className="flex items-center gap-1 text-[10px] tracking-wider text-kelv-muted uppercase">
              <Icon className="h-3 w-3" aria-hidden="true" />
              {label}
            </dt>
            <dd className={`text-sm font-bold ${TONES[tone]}`}>{value}</dd>
          </div>
        ))}
      </dl>
    </li>
  );
}
