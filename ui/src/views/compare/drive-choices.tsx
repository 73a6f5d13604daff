import { Minus, Plus } from "lucide-react";
import { ProfileChoice, profileFilesLabel } from "@/components/profile-choice";
import type { ScanProfile } from "@/types/records";
import { MOST_SLOTS, FEWEST_SLOTS } from "@/views/compare/compare-figures";

const primaryButton =
  "flex items-center gap-2 rounded-md bg-kelv-yellow px-6 py-2.5 text-sm font-bold text-kelv-black hover:bg-kelv-yellow-dim disabled:opacity-50";

function Spinning() {
  return (
    <span className="h-4 w-4 animate-spin rounded-full border-2 border-kelv-black/30 border-t-kelv-black" aria-hidden="true" />
  );
}

export interface TwoDriveChoiceProps {
  profiles: ScanProfile[];
  master: number | null;
  target: number | null;
  busy: boolean;
  onMaster: (index: number | null) => void;
  onTarget: (index: number | null) => void;
  onCompare: () => void;
}

/** The master drive and the drive compared with it (never the same one). */
export function TwoDriveChoice({ profiles, master, target, busy, onMaster, onTarget, onCompare }: TwoDriveChoiceProps) {
  return (
    <div className="mb-6 flex flex-wrap items-end gap-3">
      <div className="min-w-64 flex-1">
        <ProfileChoice
          id="compare-master"
          label="Master Drive"
          showLabel
          placeholder="Select a drive profile..."
          profiles={profiles}
          value={master}
          exclude={target}
          onChange={onMaster}
          optionLabel={(profile) => profileFilesLabel(profile)}
        />
      </div>
      <div className="min-w-64 flex-1">
        <ProfileChoice
          id="compare-target"
          label="Compare Drive"
          showLabel
          placeholder="Select a drive profile..."
          profiles={profiles}
          value={target}
          exclude={master}
          onChange={onTarget}
          optionLabel={(profile) => profileFilesLabel(profile)}
        />
      </div>
      {master !== null && target !== null && (
        <button type="button" onClick={onCompare} disabled={busy} className={primaryButton}>
          {busy && <Spinning />}
          Compare Drives
        </button>
      )}
    </div>
  );
}

export interface MultiDriveChoiceProps {
  profiles: ScanProfile[];
  /** Two to six slots, each a place in `profiles` or null. */
  slots: (number | null)[];
  busy: boolean;
  onSlots: (slots: (number | null)[]) => void;
  onCompare: () => void;
}

/** Two to six drive slots, each drive in one slot at most. */
export function MultiDriveChoice({ profiles, slots, busy, onSlots, onCompare }: MultiDriveChoiceProps) {
  const chosen = slots.filter((slot) => slot !== null).length;
  const setSlot = (at: number, value: number | null) => onSlots(slots.map((slot, index) => (index === at ? value : slot)));
  return (
    <div className="mb-6 space-y-2">
      {slots.map((slot, at) => (
        <div key={at} className="flex items-center gap-3">
          <span className="w-8 text-sm font-bold text-kelv-muted">#{at + 1}</span>
          <div className="min-w-0 flex-1">
            <ProfileChoice
              label={`Drive ${at + 1}`}
              placeholder="Select a drive..."
              profiles={profiles}
              value={slot}
              offer={(_profile, index) => index === slot || !slots.includes(index)}
              onChange={(value) => setSlot(at, value)}
              optionLabel={(profile) => profileFilesLabel(profile)}
            />
          </div>
          {slots.length > FEWEST_SLOTS && (
            <button
              type="button"
              aria-label={`Remove drive ${at + 1}`}
              onClick={() => onSlots(slots.filter((_slot, index) => index !== at))}
              className="rounded-md bg-kelv-danger/15 p-2 text-kelv-danger hover:bg-kelv-danger/25"
            >
              <Minus className="h-4 w-4" aria-hidden="true" />
            </button>
          )}
        </div>
      ))}
      <div className="flex flex-wrap gap-3 pt-2">
        {slots.length < MOST_SLOTS && (
          <button
            type="button"
            onClick={() => onSlots([...slots, null])}
            className="flex items-center gap-2 rounded-md bg-kelv-surface-light px-4 py-2 text-sm font-semibold text-kelv-text hover:bg-kelv-surface-lighter"
          >
            <Plus className="h-4 w-4" aria-hidden="true" />
            Add Drive
          </button>
        )}
        {chosen >= FEWEST_SLOTS && (
          <button type="button" onClick={onCompare} disabled={busy} className={primaryButton}>
            {busy && <Spinning />}
            Compare {chosen} Drives
          </button>
        )}
      </div>
    </div>
  );
}
