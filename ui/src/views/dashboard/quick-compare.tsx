import { useMemo, useState } from "react";
import { GitCompare } from "lucide-react";
import { ProfileChoice } from "@/components/profile-choice";
import { writeQuickCompare } from "@/lib/storage";
import type { ScanProfile } from "@/types/records";
import { newestFirstOrder } from "@/views/dashboard/dashboard-figures";

export interface QuickCompareProps {
  profiles: ScanProfile[];
  navigate: (view: string) => void;
}

const choiceClass = "kelv-input min-w-0 flex-1 basis-0 truncate";

/**
 * Two drive choices whose pair the compare view takes up. A drive chosen on
 * one side is not offered on the other; the pair is handed on with each
 * side's scan id and drive name (an imported copy shares its original's scan
 * id).
 */
export function QuickCompare({ profiles, navigate }: QuickCompareProps) {
  const [master, setMaster] = useState<number | null>(null);
  const [target, setTarget] = useState<number | null>(null);
  const order = useMemo(() => newestFirstOrder(profiles), [profiles]);

  const compare = () => {
    const masterProfile = master === null ? undefined : profiles[master];
    const targetProfile = target === null ? undefined : profiles[target];
    if (masterProfile !== undefined && targetProfile !== undefined) {
      writeQuickCompare({
        master: { scan_id: masterProfile.scan_id, drive_name: masterProfile.drive_name },
        compare: { scan_id: targetProfile.scan_id, drive_name: targetProfile.drive_name },
      });
    }
    navigate("compare");
  };

  return (
    <section aria-label="Quick Compare" className="mb-6 rounded-lg border border-kelv-surface-lighter bg-kelv-surface p-4">
      <h2 className="mb-3 flex items-center gap-2 text-lg font-bold text-kelv-text">
        <GitCompare className="h-5 w-5 text-kelv-blue" aria-hidden="true" />
        Quick Compare
      </h2>
      <div className="flex min-w-0 items-center gap-3">
        <ProfileChoice
          profiles={profiles}
          order={order}
          value={master}
          onChange={setMaster}
          exclude={target}
          label="Master drive"
          placeholder="Select master..."
          placeholderDisabled
          className={choiceClass}
        />
        <span className="shrink-0 text-sm text-kelv-muted">vs</span>
        <ProfileChoice
          profiles={profiles}
          order={order}
          value={target}
          onChange={setTarget}
          exclude={master}
          label="Drive to compare"
          placeholder="Select compare..."
          placeholderDisabled
          className={choiceClass}
        />
        <button
          type="button"
          onClick={compare}
          className="shrink-0 rounded-md bg-kelv-yellow px-4 py-2 text-sm font-bold text-kelv-black hover:bg-kelv-yellow-dim"
        >
          Compare
        </button>
      </div>
    </section>
  );
}
