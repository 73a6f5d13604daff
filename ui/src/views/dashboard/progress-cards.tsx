import { ShieldAlert, Trophy } from "lucide-react";
import type { AchievementSummary } from "@/types/records";
import { quarantineTitle } from "@/views/dashboard/dashboard-figures";

export interface ProgressCardsProps {
  achievements: AchievementSummary | null;
  quarantined: number;
  navigate: (view: string) => void;
}

/** The achievements card (when known) and the quarantine card (when it holds files). */
export function ProgressCards({ achievements, quarantined, navigate }: ProgressCardsProps) {
  if (achievements === null && quarantined === 0) return null;
  return (
    <div className="mb-6 grid grid-cols-2 gap-4">
      {achievements !== null && (
        // There is no achievements view: its id shows the dashboard again.
        <button
          type="button"
          onClick={() => navigate("achievements")}
          aria-label="Achievements"
          className="rounded-lg border border-kelv-surface-lighter bg-kelv-surface p-4 text-left"
        >
          <div className="mb-2 flex items-center justify-between">
            <span className="flex items-center gap-2 font-semibold text-kelv-text">
              <Trophy className="h-5 w-5 text-kelv-yellow" aria-hidden="true" />
              Achievements
            </span>
            <span className="font-bold text-kelv-yellow" data-testid="achievements-count">
              {achievements.unlocked}/{achievements.total}
            </span>
          </div>
          <div className="h-2 overflow-hidden rounded-full bg-kelv-surface-lighter">
            <div className="h-full bg-kelv-yellow" style={{ width: `${achievements.percentage}%` }} />
          </div>
        </button>
      )}
      {quarantined > 0 && (
        <button
          type="button"
          onClick={() => navigate("settings")}
          className="rounded-lg border border-kelv-danger/30 bg-kelv-danger/10 p-4 text-left"
        >
          <div className="flex items-center gap-2 font-semibold text-kelv-danger">
            <ShieldAlert className="h-5 w-5" aria-hidden="true" />
            {quarantineTitle(quarantined)}
          </div>
          <div className="text-sm text-kelv-muted">Review in Settings to restore or manage</div>
        </button>
      )}
    </div>
  );
}
