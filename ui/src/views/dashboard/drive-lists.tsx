// The dashboard's per-drive lists: leaderboard, scan timeline, drive activity.
import { formatCount, formatSize } from "@/lib/format";
import type { ScanProfile } from "@/types/records";
import {
  activityBadge,
  leaderboard,
  newestFirst,
  placeLabel,
  scoreTone,
  timelineChip,
} from "@/views/dashboard/dashboard-figures";
import { CHIP, FILL, TEXT } from "@/views/dashboard/tone-classes";

export interface DriveListProps {
  profiles: ScanProfile[];
  now: number;
  navigate: (view: string) => void;
}

const panel = "mb-6 rounded-lg border border-kelv-surface-lighter bg-kelv-surface p-4";
const heading = "mb-3 text-lg font-bold text-kelv-text";

// Places from the third on are muted too, not faded: a faded place number
// would be too faint to read.
function placeClass(index: number): string {
  return index === 0 ? "text-kelv-yellow" : "text-kelv-muted";
}

/** Every drive by its score, best first. */
export function Leaderboard({ profiles, now, navigate }: DriveListProps) {
  return (
    <section aria-label="Drive Leaderboard" className={panel}>
      <h2 className={heading}>Drive Leaderboard</h2>
      <ol className="flex flex-col gap-2">
        {leaderboard(profiles, now).map(({ profile, score }, index) => {
          const tone = scoreTone(score);
          return (
            <li key={`${profile.db_path}:${profile.scan_id}`}>
              <button
                type="button"
                onClick={() => navigate("drives")}
                className="flex w-full items-center gap-3 rounded-md px-2 py-1.5 text-left hover:bg-kelv-surface-light"
              >
                <span className={`w-8 shrink-0 text-center font-bold ${placeClass(index)}`}>{placeLabel(index)}</span>
                <span className="min-w-0 flex-1">
                  <span className="block truncate font-semibold text-kelv-text">{profile.drive_name}</span>
                  <span className="block text-xs text-kelv-muted">
                    {formatCount(profile.total_files)} files — {formatSize(profile.total_size_bytes)}
                  </span>
                </span>
                <span className="h-2 w-32 shrink-0 overflow-hidden rounded-full bg-kelv-surface-lighter">
                  <span className={`block h-full ${FILL[tone]}`} style={{ width: `${score}%` }} />
                </span>
                <span className={`w-8 shrink-0 text-right font-bold ${TEXT[tone]}`}>{score}</span>
              </button>
            </li>
          );
        })}
      </ol>
    </section>
  );
}

/** One chip per drive, newest scan first, coloured by the scan's age. */
export function ScanTimeline({ profiles, now, navigate }: DriveListProps) {
  return (
    <section aria-label="Scan Timeline" className={panel}>
      <h2 className={heading}>Scan Timeline</h2>
      <div className="flex flex-wrap gap-2">
        {newestFirst(profiles).map((profile) => {
          const chip = timelineChip(profile, now);
          return (
            <button
              key={`${profile.db_path}:${profile.scan_id}`}
              type="button"
              onClick={() => navigate("scan")}
              className={`rounded-full border px-3 py-1 text-xs ${CHIP[chip.tone]}`}
            >
              <span className="font-semibold">{profile.drive_name}</span> <span>{chip.text}</span>
            </button>
          );
        })}
      </div>
    </section>
  );
}

const ACTIVITY_ROWS = 3;

/** The three most recently scanned drives. */
export function DriveActivity({ profiles, now, navigate }: DriveListProps) {
  return (
    <section aria-label="Drive Activity" className={panel}>
      <h2 className={heading}>Drive Activity</h2>
      <ul className="flex flex-col gap-2">
        {newestFirst(profiles)
          .slice(0, ACTIVITY_ROWS)
          .map((profile) => {
            const badge = activityBadge(profile, now);
            return (
              <li key={`${profile.db_path}:${profile.scan_id}`}>
                <button
                  type="button"
                  onClick={() => navigate("drives")}
                  className="flex w-full items-center gap-3 rounded-md px-2 py-1.5 text-left text-sm hover:bg-kelv-surface-light"
                >
                  <span className="min-w-0 flex-1 truncate font-semibold text-kelv-text">{profile.drive_name}</span>
                  <span className={`rounded border px-2 py-0.5 text-xs ${CHIP[badge.tone]}`}>{badge.text}</span>
                  <span className="text-kelv-muted">{formatCount(profile.total_files)} files</span>
                  <span className="text-kelv-muted">{formatSize(profile.total_size_bytes)}</span>
                  {profile.corrupt_count > 0 && (
                    <span className="text-kelv-danger">{profile.corrupt_count} corrupt</span>
                  )}
                </button>
              </li>
            );
          })}
      </ul>
    </section>
  );
}
