import { useEffect, useState } from "react";
import { ChartColumn } from "lucide-react";
import { DangerBox } from "@/components/ui/danger-box";
import { PrimaryButton } from "@/components/ui/primary-button";
import { ProfileChoice, useProfileList } from "@/components/profile-choice";
import { useRounds } from "@/hooks/use-rounds";
import { invoke, rejectionText } from "@/shell/invoke";
import type { BrandHealth } from "@/types/records";
import { holdsKaraoke, karaokeOptionLabel } from "@/views/brand-health/brand-figures";
import { BrandReport } from "@/views/brand-health/brand-report";
import type { ViewProps } from "@/views/view-props";

export default function BrandHealthView(_props: ViewProps) {
  const { profiles, error: loadError } = useProfileList();
  const [choice, setChoice] = useState<number | null>(null);
  const [health, setHealth] = useState<BrandHealth | null>(null);
  const [loading, setLoading] = useState(false);
  const [error, setError] = useState<string | null>(null);
  // Each choice and each Analyze starts a new round; an older round's answer is not shown.
  const rounds = useRounds();

  useEffect(() => {
    if (loadError !== null) console.warn("list_profiles failed:", loadError);
  }, [loadError]);

  const offered = profiles?.some(holdsKaraoke) ?? false;

  // A new choice clears the result, not the error (Analyze clears that).
  const choose = (index: number | null) => {
    rounds.cancel();
    setChoice(index);
    setHealth(null);
    setLoading(false);
  };

  const analyze = async () => {
    const profile = choice === null ? undefined : profiles?.[choice];
    if (profile === undefined || loading) return;
    const current = rounds.start();
    setLoading(true);
    setError(null);
    setHealth(null);
    try {
      const result = await invoke("analyze_brand_health", { scanId: profile.scan_id, driveName: profile.drive_name });
      if (current()) setHealth(result);
    } catch (reason) {
      if (current()) setError(rejectionText(reason));
    } finally {
      if (current()) setLoading(false);
    }
  };

  return (
    <section className="p-8" aria-label="Brand Health">
      <div className="mb-6 flex items-center gap-3">
        <div className="rounded-lg bg-kelv-yellow/15 p-2">
          <ChartColumn className="h-6 w-6 text-kelv-yellow" aria-hidden="true" />
        </div>
        <div>
          <h1 className="text-2xl font-bold text-kelv-yellow">Brand Health</h1>
          <p className="text-sm text-kelv-muted">Karaoke brand distribution and quality analysis</p>
        </div>
      </div>

      {profiles !== null && !offered && (
        <div className="mb-4 rounded-md border border-kelv-yellow/30 bg-kelv-yellow/10 p-3 text-sm text-kelv-yellow">
          No profiles with karaoke files found. Scan a karaoke drive first.
        </div>
      )}
      {profiles !== null && offered && (
        <div className="mb-6 flex flex-wrap items-end gap-3">
          <div className="min-w-80 flex-1">
            <ProfileChoice
              id="brand-health-profile"
              profiles={profiles}
              value={choice}
              onChange={choose}
              label="Select Drive Profile"
              showLabel
              placeholder="Select a drive..."
              optionLabel={(profile) => karaokeOptionLabel(profile)}
              offer={holdsKaraoke}
            />
          </div>
          <PrimaryButton onClick={() => void analyze()} disabled={loading || choice === null} busy={loading}>
            Analyze
          </PrimaryButton>
        </div>
      )}

      {error !== null && <DangerBox>{error}</DangerBox>}

      {health !== null && <BrandReport health={health} />}
    </section>
  );
}
