import { useEffect, useRef, useState } from "react";
import { BookOpen, CircleCheck, FolderOpen, HardDrive, Music, Shield, Users, Zap } from "lucide-react";
import { formatCount, formatSize } from "@/lib/format";
import { openOne } from "@/shell/dialog";
import { listen } from "@/shell/event";
import type { UnlistenFn } from "@/shell/bridge";
import { invoke, rejectionText } from "@/shell/invoke";
import type { ScanProgress, ScanResult } from "@/types/records";

export const ONBOARDING_STEPS = ["Welcome", "Scan a Drive", "You're Ready"] as const;

function StepIndicator({ step }: { step: number }) {
  return (
    <ol className="mb-8 flex items-center justify-center gap-2" aria-label="Onboarding steps">
      {ONBOARDING_STEPS.map((label, index) => {
        const done = index < step;
        const current = index === step;
        return (
          <li key={label} className="flex items-center gap-2" aria-current={current ? "step" : undefined}>
            {index > 0 && <span className={`h-0.5 w-10 ${index <= step ? "bg-kelv-success" : "bg-kelv-surface-lighter"}`} />}
            <span
              className={`flex h-7 w-7 items-center justify-center rounded-full text-xs font-bold ${
                done
                  ? "text-kelv-success"
                  : current
                    ? "bg-kelv-yellow text-kelv-black"
                    : "bg-kelv-surface-light text-kelv-muted"
              }`}
            >
              {done ? "✓" : index + 1}
            </span>
            <span className={`text-xs ${current ? "text-kelv-text" : "text-kelv-muted"}`}>{label}</span>
          </li>
        );
      })}
    </ol>
  );
}

const primaryButton =
  "rounded-md bg-kelv-yellow px-5 py-2.5 text-sm font-bold text-kelv-black hover:bg-kelv-yellow-dim disabled:opacity-50";

function WelcomeStep({ onNext }: { onNext: () => void }) {
  const features = [
    { icon: HardDrive, text: "Scan & catalog drives" },
    { icon: Zap, text: "Compare libraries" },
    { icon: Shield, text: "Ziz-evare checklist" },
    { icon: Music, text: "Karaoke songbooks" },
  ];
  return (
    <div className="text-center">
      <img src="./logo.png" alt="" className="mx-auto mb-6 h-24 w-24" />
      <h1 className="mb-3 text-3xl font-bold text-kelv-yellow">Welcome to Velmaris</h1>
      <p className="mx-auto mb-6 max-w-md text-sm text-kelv-muted">
        Scan, catalog, and compare your DJ/KJ media libraries across multiple drives. Find corrupt files, organize
        folders, generate songbooks, and keep your drives ziz-evare.
      </p>
      <ul className="mx-auto mb-8 grid max-w-md grid-cols-2 gap-3 text-left text-sm">
        {features.map(({ icon: Icon, text }) => (
          <li key={text} className="flex items-center gap-2 rounded-md bg-kelv-surface-light px-3 py-2">
            <Icon className="h-4 w-4 text-kelv-yellow" aria-hidden="true" />
            {text}
          </li>
        ))}
      </ul>
      <button type="button" className={primaryButton} onClick={onNext}>
        Let's Get Started
      </button>
    </div>
  );
}

function ScanStep({ onNext }: { onNext: () => void }) {
  const [path, setPath] = useState<string | null>(null);
  const [scanning, setScanning] = useState(false);
  const [progress, setProgress] = useState<ScanProgress | null>(null);
  const [error, setError] = useState<string | null>(null);
  const [result, setResult] = useState<ScanResult | null>(null);
  const unlisten = useRef<UnlistenFn | null>(null);

  useEffect(
    () => () => {
      unlisten.current?.();
      unlisten.current = null;
    },
    [],
  );

  const choose = async () => {
    try {
      const chosen = await openOne({ directory: true, title: "Select a drive or folder" });
      if (chosen !== null) setPath(chosen);
    } catch (reason) {
      setError(rejectionText(reason));
    }
  };

  const scan = async () => {
    if (path === null) return;
    setScanning(true);
    setError(null);
    setProgress(null);
    unlisten.current = listen<ScanProgress>("scan-progress", setProgress);
    try {
      setResult(await invoke("scan_drive", { path }));
    } catch (reason) {
      setError(rejectionText(reason));
    } finally {
      unlisten.current?.();
      unlisten.current = null;
      setScanning(false);
    }
  };

  return (
    <div>
      <h1 className="mb-3 text-center text-2xl font-bold text-kelv-yellow">Scan Your First Drive</h1>
      <p className="mx-auto mb-6 max-w-md text-center text-sm text-kelv-muted">
        Select a DJ drive or media folder to catalog. This creates a profile you can use for comparisons, gig checks,
        and more.
      </p>
      {result === null ? (
        <>
          <button
            type="button"
            onClick={() => void choose()}
            disabled={scanning}
            className="mb-4 flex w-full items-center gap-3 rounded-lg border border-dashed border-kelv-surface-lighter bg-kelv-surface-light px-4 py-4 text-left text-sm hover:border-kelv-blue"
          >
            <FolderOpen className="h-5 w-5 text-kelv-yellow" aria-hidden="true" />
            <span className="truncate">{path ?? "Select a drive or folder..."}</span>
          </button>
          {path !== null && !scanning && (
            <button type="button" className={`${primaryButton} mb-4 w-full`} onClick={() => void scan()}>
              Start Scan
            </button>
          )}
          {scanning && progress !== null && (
            <div className="mb-4 text-sm">
              <div className="text-kelv-text">{formatCount(progress.files_scanned)} files scanned</div>
              <div className="truncate text-xs text-kelv-muted">{progress.current_path}</div>
            </div>
          )}
          {error !== null && (
            <div role="alert" className="mb-4 rounded-md border border-kelv-danger/40 bg-kelv-danger/15 p-3 text-sm text-kelv-danger">
              {error}
            </div>
          )}
          <div className="text-center">
            <button type="button" className="text-sm text-kelv-muted hover:text-kelv-text" onClick={onNext}>
              Skip for now
            </button>
          </div>
        </>
      ) : (
        <div className="text-center">
          <div className="mb-4 flex items-center justify-center gap-2 text-lg font-bold text-kelv-success">
            <CircleCheck className="h-5 w-5" aria-hidden="true" />
            Scan Complete!
          </div>
          <div className="mb-6 grid grid-cols-3 gap-3">
            {[
              { label: "Files", value: formatCount(result.total_files) },
              { label: "Karaoke", value: formatCount(result.karaoke_count) },
              { label: "Size", value: formatSize(result.total_size_bytes) },
            ].map((tile) => (
              <div key={tile.label} className="rounded-lg bg-kelv-surface-light p-3">
                <div className="text-xs text-kelv-muted uppercase">{tile.label}</div>
                <div className="text-xl font-bold text-kelv-yellow">{tile.value}</div>
              </div>
            ))}
          </div>
          <button type="button" className={primaryButton} onClick={onNext}>
            Continue
          </button>
        </div>
      )}
    </div>
  );
}

function ReadyStep({ onFinish }: { onFinish: () => void }) {
  const items = [
    { icon: Zap, title: "Compare drives", text: "See what's different between two libraries" },
    { icon: Users, title: "Check gig readiness", text: "6-point health check before your next event" },
    { icon: BookOpen, title: "Generate songbook", text: "Searchable karaoke song list for your venue" },
  ];
  return (
    <div className="text-center">
      <h1 className="mb-3 text-2xl font-bold text-kelv-yellow">You're All Set!</h1>
      <p className="mb-6 text-sm text-kelv-muted">Your drive is cataloged and ready. Here's what you can do next:</p>
      <ul className="mx-auto mb-8 max-w-md space-y-3 text-left">
        {items.map(({ icon: Icon, title, text }) => (
          <li key={title} className="flex items-start gap-3 rounded-lg bg-kelv-surface-light p-3">
            <Icon className="mt-0.5 h-5 w-5 text-kelv-yellow" aria-hidden="true" />
            <div>
              <div className="text-sm font-semibold text-kelv-text">{title}</div>
              <div className="text-xs text-kelv-muted">{text}</div>
            </div>
          </li>
        ))}
      </ul>
      <button type="button" className={primaryButton} onClick={onFinish}>
        Get Started
      </button>
    </div>
  );
}

export interface OnboardingProps {
  onFinish: () => void;
}

/** The first-run guide; `onFinish` runs when its last step is confirmed. */
export function Onboarding({ onFinish }: OnboardingProps) {
  const [step, setStep] = useState(0);
  return (
    <div className="flex flex-1 items-center justify-center overflow-y-auto bg-kelv-black p-8">
      <div className="w-full max-w-xl rounded-2xl border border-kelv-surface-lighter bg-kelv-surface p-8">
        <StepIndicator step={step} />
        {step === 0 && <WelcomeStep onNext={() => setStep(1)} />}
        {step === 1 && <ScanStep onNext={() => setStep(2)} />}
        {step === 2 && <ReadyStep onFinish={onFinish} />}
      </div>
    </div>
  );
}
