import { useState, type ReactNode } from "react";
import { ProfileChoice, profileFilesLabel } from "@/components/profile-choice";
import { PrimaryButton } from "@/components/ui/primary-button";
import type { ScanProfile } from "@/types/records";
import { FailureBox } from "@/views/diagnostics/tab-parts";
import { useTabCall } from "@/views/diagnostics/use-tab-call";

export interface ProfileRunLabels {
  /** The drive choice's label and placeholder. */
  label: string;
  placeholder: string;
  optionLabel?: (profile: ScanProfile) => string;
  id: string;
}

export interface ProfileRun<T> {
  /** The choice and the button, with the failure under the button. */
  controls: (button: ReactNode, busyButton?: ReactNode) => ReactNode;
  busy: boolean;
  /** The answer of the last run for the chosen drive, or null. */
  answer: T | null;
}

/**
 * A drive choice over the profiles and one command run for the chosen
 * profile's scan. Choosing a drive drops the answer (and a running call's
 * answer); the call is never cancelled.
 */
export function useProfileRun<T>(
  profiles: readonly ScanProfile[],
  labels: ProfileRunLabels,
  call: (profile: ScanProfile) => Promise<T>,
): ProfileRun<T> {
  const slot = useTabCall();
  const [chosen, setChosen] = useState<number | null>(null);
  const [answer, setAnswer] = useState<T | null>(null);
  const profile = chosen === null ? undefined : profiles[chosen];

  const choose = (index: number | null) => {
    setChosen(index);
    setAnswer(null);
    slot.reset();
  };

  const start = () => {
    if (profile === undefined) return;
    setAnswer(null);
    void slot.run(() => call(profile), (value) => setAnswer(() => value));
  };

  const controls = (button: ReactNode, busyButton: ReactNode = button) => (
    <>
    <div className="flex flex-wrap items-end gap-4">
      <div className="w-full max-w-md">
        <ProfileChoice
          profiles={profiles}
          value={chosen}
          onChange={choose}
          label={labels.label}
          placeholder={labels.placeholder}
          showLabel
          id={labels.id}
          optionLabel={labels.optionLabel ?? profileFilesLabel}
        />
      </div>
      <PrimaryButton onClick={start} disabled={profile === undefined || slot.busy} busy={slot.busy}>
        {slot.busy ? busyButton : button}
      </PrimaryButton>
    </div>
    <FailureBox error={slot.error} />
    </>
  );

  return { controls, busy: slot.busy, answer };
}
