import { useState } from "react";
import { FolderOpen } from "lucide-react";
import { DangerBox } from "@/components/ui/danger-box";
import { PrimaryButton } from "@/components/ui/primary-button";
import { useRounds } from "@/hooks/use-rounds";
import { openOne } from "@/shell/dialog";
import { invoke, rejectionText } from "@/shell/invoke";
import type { SpeedTestResult } from "@/types/records";
import type { DiagnosticsTabProps } from "@/views/diagnostics/tab-props";
import { ratingShown, speedBarPercent, type Tone } from "@/views/diagnostics/tools-figures";

const CARD_TONES: Record<Tone, string> = {
  success: "border-kelv-success/40 bg-kelv-success/10 text-kelv-success",
  blue: "border-kelv-blue/40 bg-kelv-blue/10 text-kelv-blue",
  yellow: "border-kelv-yellow/40 bg-kelv-yellow/10 text-kelv-yellow",
  danger: "border-kelv-danger/40 bg-kelv-danger/10 text-kelv-danger",
};

const REFERENCE: readonly { name: string; speed: string; tone: string }[] = [
  { name: "USB 2.0", speed: "~25 MB/s", tone: "text-kelv-danger" },
  { name: "USB 3.0 HDD", speed: "~100-150 MB/s", tone: "text-kelv-yellow" },
  { name: "USB 3.0 SSD", speed: "~300-450 MB/s", tone: "text-kelv-blue" },
  { name: "Thunderbolt NVMe", speed: "~1,000+ MB/s", tone: "text-kelv-success" },
];

function SpeedTile({ label, speed, tone }: { label: string; speed: number; tone: "yellow" | "blue" }) {
  const text = tone === "yellow" ? "text-kelv-yellow border-kelv-yellow/30" : "text-kelv-blue border-kelv-blue/30";
  const bar = tone === "yellow" ? "bg-kelv-yellow" : "bg-kelv-blue";
  return (
    <div role="group" aria-label={label} className={`rounded-lg border bg-kelv-surface-light p-4 ${text}`}>
      <div className="mb-1 text-xs font-medium tracking-wider text-kelv-muted uppercase">{label}</div>
      <div className="text-2xl font-bold">
        {String(speed)} <span className="text-sm font-normal text-kelv-muted">MB/s</span>
      </div>
      <div className="mt-2 h-2 rounded-full bg-kelv-surface-lighter">
        <div
          role="presentation"
          data-testid="speed-bar"
          className={`h-2 rounded-full ${bar}`}
          style={{ width: `${speedBarPercent(speed)}%` }}
        />
      </div>
    </div>
  );
}

function ResultCard({ result }: { result: SpeedTestResult }) {
  const shown = ratingShown(result);
  return (
    <div role="group" aria-label="Speed test result" className={`mb-4 rounded-lg border p-4 ${CARD_TONES[shown.tone]}`}>
      <div className="flex items-center gap-3">
        <span className="text-2xl" aria-hidden="true">
          {shown.mark}
        </span>
        <div>
          <div className="text-lg font-bold">{shown.rating}</div>
          <div className="text-sm text-kelv-text">{result.protocol}</div>
        </div>
      </div>
      <p className="mt-2 text-sm text-kelv-text">{result.recommendation}</p>
    </div>
  );
}

export default function SpeedTestTab(_props: DiagnosticsTabProps) {
  const [path, setPath] = useState<string | null>(null);
  const [result, setResult] = useState<SpeedTestResult | null>(null);
  const [running, setRunning] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const rounds = useRounds();
  const picking = useRounds();

  const pick = async () => {
    const current = picking.start();
    try {
      const chosen = await openOne({ directory: true });
      if (!current() || chosen === null) return;
      rounds.cancel();
      setPath(chosen);
      setResult(null);
      setError(null);
      setRunning(false);
    } catch (reason) {
      if (current()) setError(rejectionText(reason));
    }
  };

  const run = async () => {
    if (path === null || running) return;
    const current = rounds.start();
    setRunning(true);
    setResult(null);
    setError(null);
    try {
      const answer = await invoke("run_drive_speed_test", { drivePath: path });
      if (current()) setResult(answer);
    } catch (reason) {
      if (current()) setError(rejectionText(reason));
    } finally {
      if (current()) setRunning(false);
    }
  };

  return (
    <div className="rounded-lg border border-kelv-surface-lighter bg-kelv-surface p-6">
      <h2 className="mb-1 text-lg font-bold text-kelv-text">Drive Speed Test</h2>
      <p className="mb-4 text-sm text-kelv-muted">
        Test read/write speed of any connected drive. Detects USB 2.0 vs 3.0 vs Thunderbolt.
      </p>
      <div className="mb-4 flex flex-wrap items-end gap-3">
        <div className="min-w-80 flex-1">
          <div className="mb-1 text-sm text-kelv-muted">Drive or Folder</div>
          <button
            type="button"
            aria-label="Drive or Folder"
            title={path ?? undefined}
            onClick={() => void pick()}
            className="flex w-full items-center gap-2 rounded-md border border-kelv-surface-lighter bg-kelv-surface-light px-4 py-2.5 text-left text-sm text-kelv-text hover:border-kelv-blue/60"
          >
            <FolderOpen className="h-4 w-4 shrink-0 text-kelv-muted" aria-hidden="true" />
            <span data-testid="speed-path" className={`truncate ${path === null ? "text-kelv-muted" : "font-mono"}`}>
              {path ?? "Select a drive..."}
            </span>
          </button>
        </div>
        <PrimaryButton onClick={() => void run()} disabled={path === null || running} busy={running}>
          {running ? "Testing..." : "Run Speed Test"}
        </PrimaryButton>
      </div>

      {error !== null && <DangerBox>{error}</DangerBox>}

      {running && (
        <div role="status" className="mb-4 text-sm">
          <p className="text-kelv-text">Writing and reading 50 MB test file...</p>
          <p className="text-kelv-muted">This takes about 5-10 seconds</p>
        </div>
      )}

      {result !== null && (
        <>
          <ResultCard result={result} />
          <div className="mb-4 grid grid-cols-2 gap-4">
            <SpeedTile label="Write Speed" speed={result.write_speed_mbps} tone="yellow" />
            <SpeedTile label="Read Speed" speed={result.read_speed_mbps} tone="blue" />
          </div>
        </>
      )}

      <section aria-label="Speed Reference" className="rounded-lg border border-kelv-surface-lighter bg-kelv-surface-light p-4">
        <h3 className="mb-2 text-sm font-semibold text-kelv-text">Speed Reference</h3>
        <dl className="grid grid-cols-2 gap-2 text-sm md:grid-cols-4">
          {REFERENCE.map((entry) => (
            <div key={entry.name}>
              <dt className="text-kelv-muted">{entry.name}</dt>
              <dd className={`font-bold ${entry.tone}`}>{entry.speed}</dd>
            </div>
          ))}
        </dl>
      </section>
    </div>
  );
}
