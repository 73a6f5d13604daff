import { useCallback, useEffect, useRef, useState } from "react";
import { TabBar } from "@/components/ui/tab-bar";
import { isInShell } from "@/shell/in-shell";
import { ask, openOne } from "@/shell/dialog";
import { invoke, rejectionText } from "@/shell/invoke";
import type { SyncDryRun, SyncOperation, SyncProgress } from "@/types/records";
import { DryRunPanel } from "@/views/sync/dry-run-panel";
import { ErrorPanel } from "@/views/sync/error-panel";
import { FolderPickers } from "@/views/sync/folder-pickers";
import { InterruptedBanner } from "@/views/sync/interrupted-banner";
import { PackageTab } from "@/views/sync/package-tab";
import {
  DISMISS_RUNNING_QUESTION,
  SAME_PATH_ERROR,
  isInProgress,
  showsProgressPanel,
  stopsPolling,
} from "@/views/sync/sync-figures";
import { SyncProgressPanel } from "@/views/sync/sync-progress-panel";
import type { ViewProps } from "@/views/view-props";

/** How often a running sync is polled. */
const POLL_INTERVAL_MS = 3000;

type Tab = "full" | "package";
type Busy = "none" | "dry_run" | "starting" | "resuming";

const TABS: readonly { id: Tab; label: string }[] = [
  { id: "full", label: "Full Sync" },
  { id: "package", label: "Sync Package" },
];

export default function SyncView(_props: ViewProps) {
  const [tab, setTab] = useState<Tab>("full");
  const [source, setSource] = useState<string | null>(null);
  const [destination, setDestination] = useState<string | null>(null);
  const [dryRun, setDryRun] = useState<SyncDryRun | null>(null);
  const [operation, setOperation] = useState<SyncOperation | null>(null);
  const [progress, setProgress] = useState<SyncProgress | null>(null);
  const [busy, setBusy] = useState<Busy>("none");
  const [error, setError] = useState<string | null>(null);
  // The polling timer's round: 0 while none runs. Each start replaces the
  // timer before it, and answers of an older round are dropped.
  const [pollRound, setPollRound] = useState(0);
  const currentRound = useRef(0);
  const live = useRef(true);

  const startPolling = useCallback(() => setPollRound((round) => round + 1), []);
  const stopPolling = useCallback(() => setPollRound(0), []);

  useEffect(() => {
    live.current = true;
    if (isInShell()) {
      invoke("sync_get_resumable", {})
        .then((recorded) => {
          if (!live.current || recorded === null) return;
          setOperation(recorded);
          setSource(recorded.source);
          setDestination(recorded.destination);
          if (isInProgress(recorded.status)) startPolling();
          // A sync that failed: its figures and rsync's lines, asked once
          // (and dropped once a resume or a start polls a new sync).
          if (recorded.status === "failed") {
            invoke("sync_check_progress", {})
              .then((answer) => {
                if (live.current && currentRound.current === 0) setProgress(answer);
              })
              .catch(() => {
                // As a failed poll: the panel shows without its lines.
              });
          }
        })
        .catch((reason: unknown) => console.warn("sync_get_resumable:", rejectionText(reason)));
    }
    return () => {
      live.current = false;
    };
  }, [startPolling]);

  // Polls only while the view is shown: leaving it clears the timer.
  useEffect(() => {
    currentRound.current = pollRound;
    if (pollRound === 0) return;
    const round = pollRound;
    const timer = setInterval(() => {
      invoke("sync_check_progress", {})
        .then((answer) => {
          if (!live.current || currentRound.current !== round) return;
          setProgress(answer);
          if (stopsPolling(answer.status)) {
            setPollRound(0);
            setOperation((recorded) => (recorded === null ? null : { ...recorded, status: answer.status }));
          }
        })
        .catch(() => {
          // A failed poll changes nothing; the next tick asks again.
        });
    }, POLL_INTERVAL_MS);
    return () => clearInterval(timer);
  }, [pollRound]);

  const pick = async (side: "source" | "destination") => {
    try {
      const chosen = await openOne({ directory: true, title: side === "source" ? "Select source folder" : "Select destination folder" });
      if (chosen === null || !live.current) return;
      (side === "source" ? setSource : setDestination)(chosen);
      setDryRun(null);
      setError(null);
    } catch (reason) {
      if (live.current) setError(rejectionText(reason));
    }
  };

  const runDryRun = async () => {
    if (source === null || destination === null || busy !== "none") return;
    if (source === destination) {
      setError(SAME_PATH_ERROR);
      return;
    }
    setBusy("dry_run");
    setError(null);
    try {
      const previewed = await invoke("sync_dry_run", { source, destination });
      if (live.current) setDryRun(previewed);
    } catch (reason) {
      if (live.current) setError(rejectionText(reason));
    } finally {
      if (live.current) setBusy("none");
    }
  };

  const start = async () => {
    if (source === null || destination === null || busy !== "none") return;
    if (source === destination) {
      setError(SAME_PATH_ERROR);
      return;
    }
    setBusy("starting");
    setError(null);
    try {
      const started = await invoke("sync_start", { source, destination });
      if (!live.current) return;
      setOperation(started);
      setProgress(null);
      startPolling();
    } catch (reason) {
      if (live.current) setError(rejectionText(reason));
    } finally {
      if (live.current) setBusy("none");
    }
  };

  const resume = async () => {
    if (busy !== "none") return;
    setBusy("resuming");
    setError(null);
    try {
      const resumed = await invoke("sync_resume", {});
      if (!live.current) return;
      setOperation(resumed);
      setProgress(null);
      startPolling();
    } catch (reason) {
      if (live.current) setError(rejectionText(reason));
    } finally {
      if (live.current) setBusy("none");
    }
  };

  const dismiss = async () => {
    try {
      // rsync is never stopped: while it may still run, the user is told so first.
      if (isInProgress(operation?.status)) {
        if (!(await ask(DISMISS_RUNNING_QUESTION, { title: "Dismiss Sync", kind: "warning" }))) return;
        if (!live.current) return;
      }
      await invoke("sync_clear_state", {});
      if (!live.current) return;
      stopPolling();
      setOperation(null);
      setProgress(null);
      setDryRun(null);
    } catch (reason) {
      if (live.current) setError(rejectionText(reason));
    }
  };

  const status = operation?.status;
  const panelShown = operation !== null && showsProgressPanel(status);

  return (
    <section className="p-8" aria-label="Sync Drives">
      <h1 className="mb-1 text-2xl font-bold text-kelv-yellow">Sync Drives</h1>
      <p className="mb-6 text-sm text-kelv-muted">
        Copy files from source to destination via nohup rsync. Process survives app close. Never deletes files.
      </p>

      <TabBar tabs={TABS} active={tab} onChoose={setTab} label="Sync mode" />

      {tab === "package" ? (
        <PackageTab setError={setError} />
      ) : (
        <>
          {operation !== null && status === "paused" && (
            <InterruptedBanner
              operation={operation}
              progress={progress}
              busy={busy !== "none"}
              resuming={busy === "resuming"}
              onResume={() => void resume()}
              onDismiss={() => void dismiss()}
            />
          )}
          {!panelShown && (
            <FolderPickers
              source={source}
              destination={destination}
              busy={busy !== "none"}
              dryRunBusy={busy === "dry_run"}
              onPick={(side) => void pick(side)}
              onDryRun={() => void runDryRun()}
            />
          )}
          {dryRun !== null && !panelShown && (
            <DryRunPanel dryRun={dryRun} busy={busy !== "none"} starting={busy === "starting"} onStart={() => void start()} />
          )}
          {operation !== null && panelShown && (
            <SyncProgressPanel
              operation={operation}
              progress={progress}
              busy={busy !== "none"}
              resuming={busy === "resuming"}
              onDismiss={() => void dismiss()}
              onResume={() => void resume()}
            />
          )}
        </>
      )}

      {error !== null && <ErrorPanel text={error} />}
    </section>
  );
}
