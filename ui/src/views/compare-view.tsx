import { useEffect, useRef, useState } from "react";
import { GitCompare } from "lucide-react";
import { useProfileList } from "@/components/profile-choice";
import { readLastCompareJson, readQuickCompare, writeLastCompare } from "@/lib/storage";
import { invoke, rejectionText } from "@/shell/invoke";
import type { ComparisonResult, DriveInput, MultiDriveComparison, ScanProfile } from "@/types/records";
import { handOverIndex, parseComparisonResult } from "@/views/compare/compare-figures";
import { MultiDriveChoice, TwoDriveChoice } from "@/views/compare/drive-choices";
import { MultiDriveResult } from "@/views/compare/multi-drive-result";
import { TwoDriveResult } from "@/views/compare/two-drive-result";
import type { ViewProps } from "@/views/view-props";

type Mode = "two" | "multi";

function NotEnoughDrives() {
  return (
    <div className="rounded-lg border border-kelv-surface-lighter bg-kelv-surface p-8 text-center">
      <div className="mb-3 text-4xl" aria-hidden="true">
        🔍
      </div>
      <h2 className="mb-2 text-lg font-bold text-kelv-text">Need at least 2 scanned drives to compare</h2>
      <p className="mb-3 text-sm text-kelv-muted">
        Go to <strong className="text-kelv-text">Scan Drive</strong> and scan your master drive and a contractor drive.
        Then come back here to see what's missing.
      </p>
      <p className="text-xs text-kelv-muted">
        Tip: Scan your reference drive (KELV BACKUP) as the master, then compare each contractor drive against it.
      </p>
    </div>
  );
}

export default function CompareView(_props: ViewProps) {
  const { profiles } = useProfileList();
  const [mode, setMode] = useState<Mode>("two");
  // The dashboard's quick compare is taken (and removed) once, as the view opens.
  const [handOver] = useState(readQuickCompare);
  const [master, setMaster] = useState<number | null>(null);
  const [target, setTarget] = useState<number | null>(null);
  const [slots, setSlots] = useState<(number | null)[]>([null, null]);
  const [result, setResult] = useState<ComparisonResult | null>(() => parseComparisonResult(readLastCompareJson()));
  const [multi, setMulti] = useState<MultiDriveComparison | null>(null);
  // Each new result gets fresh actions (export and copy messages).
  const [resultKey, setResultKey] = useState(0);
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const live = useRef(true);

  useEffect(() => {
    live.current = true;
    return () => {
      live.current = false;
    };
  }, []);

  useEffect(() => {
    if (profiles === null || handOver === null) return;
    const chosenMaster = handOverIndex(profiles, handOver.master);
    const chosenTarget = handOverIndex(profiles, handOver.compare);
    setMaster(chosenMaster);
    setTarget(chosenTarget === chosenMaster ? null : chosenTarget);
  }, [profiles, handOver]);

  const switchMode = (next: Mode) => {
    if (next === mode) return;
    setMode(next);
    setError(null);
    if (next === "two") setMulti(null);
    else setResult(null);
  };

  const run = async (compare: () => Promise<void>) => {
    if (busy) return;
    setBusy(true);
    setError(null);
    setResult(null);
    setMulti(null);
    try {
      await compare();
      if (live.current) setResultKey((key) => key + 1);
    } catch (reason) {
      if (live.current) setError(rejectionText(reason));
    } finally {
      if (live.current) setBusy(false);
    }
  };

  const compareTwo = (masterProfile: ScanProfile, targetProfile: ScanProfile) =>
    run(async () => {
      const compared = await invoke("compare_drives", {
        masterScanId: masterProfile.scan_id,
        masterDriveName: masterProfile.drive_name,
        compareScanId: targetProfile.scan_id,
        compareDriveName: targetProfile.drive_name,
      });
      writeLastCompare(compared);
      if (live.current) setResult(compared);
    });

  const compareMany = (drives: DriveInput[]) =>
    run(async () => {
      const compared = await invoke("compare_multi_drives", { drives });
      if (live.current) setMulti(compared);
    });

  const switchButton = (value: Mode, label: string) => (
    <button
      type="button"
      aria-pressed={mode === value}
      onClick={() => switchMode(value)}
      className={`rounded-md px-4 py-1.5 text-sm font-semibold ${
        mode === value ? "bg-kelv-yellow text-kelv-black" : "text-kelv-muted hover:text-kelv-text"
      }`}
    >
      {label}
    </button>
  );

  const enough = profiles !== null && profiles.length >= 2;
  return (
    <section className="p-8" aria-label="Compare">
      <div className="mb-6 flex items-center justify-between gap-4">
        <div className="flex items-center gap-3">
          <div className="rounded-lg bg-kelv-blue/15 p-2">
            <GitCompare className="h-6 w-6 text-kelv-blue" aria-hidden="true" />
          </div>
          <div>
            <h1 className="text-2xl font-bold text-kelv-yellow">Compare Drives</h1>
            <p className="text-sm text-kelv-muted">Compare scanned drive profiles to find differences.</p>
          </div>
        </div>
        <div role="group" aria-label="Comparison mode" className="flex gap-1 rounded-lg bg-kelv-surface-light p-1">
          {switchButton("two", "2 Drives")}
          {switchButton("multi", "Multi-Drive")}
        </div>
      </div>

      {profiles !== null && !enough && <NotEnoughDrives />}
      {enough && mode === "two" && (
        <TwoDriveChoice
          profiles={profiles}
          master={master}
          target={target}
          busy={busy}
          onMaster={setMaster}
          onTarget={setTarget}
          onCompare={() => {
            const masterProfile = master === null ? undefined : profiles[master];
            const targetProfile = target === null ? undefined : profiles[target];
            if (masterProfile !== undefined && targetProfile !== undefined) void compareTwo(masterProfile, targetProfile);
          }}
        />
      )}
      {enough && mode === "multi" && (
        <MultiDriveChoice
          profiles={profiles}
          slots={slots}
          busy={busy}
          onSlots={setSlots}
          onCompare={() => {
            const drives = slots.flatMap((slot) => {
              const profile = slot === null ? undefined : profiles[slot];
              return profile === undefined ? [] : [{ scan_id: profile.scan_id, drive_name: profile.drive_name }];
            });
            void compareMany(drives);
          }}
        />
      )}

      {error !== null && (
        <div role="alert" className="mb-4 rounded-md border border-kelv-danger/40 bg-kelv-danger/15 p-3 text-sm text-kelv-danger">
          {error}
        </div>
      )}

      {mode === "two" && result !== null && <TwoDriveResult key={resultKey} result={result} />}
      {mode === "multi" && multi !== null && <MultiDriveResult result={multi} />}
    </section>
  );
}
