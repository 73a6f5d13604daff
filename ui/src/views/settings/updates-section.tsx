import { useEffect, useRef, useState } from "react";
import { CircleCheck, Download } from "lucide-react";
import { useToast } from "@/hooks/use-toast";
import { isInShell } from "@/shell/in-shell";
import { rejectionText } from "@/shell/invoke";
import { relaunch } from "@/shell/process";
import { checkForUpdate, closeUpdate, downloadAndInstall, isNoUpdater, type Update } from "@/shell/updater";
import { downloadPercent, releasedLine } from "@/views/settings/settings-figures";
import { SettingsSection } from "@/views/settings/settings-section";

const OUTSIDE_SHELL = "Updates require the desktop app — not available in browser preview.";

/** Checking for, downloading and installing a new version through the shell's updater. */
export function UpdatesSection() {
  const { toast } = useToast();
  const [checking, setChecking] = useState(false);
  const [upToDate, setUpToDate] = useState(false);
  const [update, setUpdate] = useState<Update | null>(null);
  const [downloading, setDownloading] = useState(false);
  const [percent, setPercent] = useState(0);
  const live = useRef(true);
  // The handle of the update shown, released when another replaces it or the
  // view goes.
  const shown = useRef<Update | null>(null);

  const show = (next: Update | null) => {
    if (shown.current !== null && shown.current !== next) void closeUpdate(shown.current);
    shown.current = next;
    setUpdate(next);
  };

  useEffect(() => {
    live.current = true;
    return () => {
      live.current = false;
      if (shown.current !== null) void closeUpdate(shown.current);
      shown.current = null;
    };
  }, []);

  const check = async () => {
    if (!isInShell()) {
      toast("info", OUTSIDE_SHELL);
      return;
    }
    setUpToDate(false);
    show(null);
    setChecking(true);
    try {
      const found = await checkForUpdate();
      if (!live.current) {
        if (found !== null) void closeUpdate(found);
        return;
      }
      if (found === null) setUpToDate(true);
      else show(found);
    } catch (reason) {
      if (!live.current) return;
      if (isNoUpdater(reason)) toast("info", OUTSIDE_SHELL);
      else toast("error", `Update check failed: ${rejectionText(reason)}`);
    } finally {
      if (live.current) setChecking(false);
    }
  };

  const install = async () => {
    if (!isInShell()) {
      toast("info", OUTSIDE_SHELL);
      return;
    }
    setPercent(0);
    setDownloading(true);
    let again: Update | null = null;
    try {
      again = await checkForUpdate();
      if (again === null) {
        if (live.current) {
          toast("info", "No update available anymore.");
          setDownloading(false);
        }
        return;
      }
      let total = 0;
      let received = 0;
      await downloadAndInstall(again, (event) => {
        if (event.event === "Started") {
          total = event.data.contentLength ?? 0;
        } else if (event.event === "Progress") {
          received += event.data.chunkLength;
          if (live.current) setPercent(downloadPercent(received, total));
        }
      });
      toast("success", "Update installed. Restarting...");
      await relaunch();
    } catch (reason) {
      if (!live.current) return;
      if (isNoUpdater(reason)) toast("info", OUTSIDE_SHELL);
      else toast("error", `Update failed: ${rejectionText(reason)}`);
      setDownloading(false);
    } finally {
      if (again !== null) void closeUpdate(again);
    }
  };

  return (
    <SettingsSection title="Updates" icon={Download}>
      <div className="rounded-lg border border-kelv-surface-lighter bg-kelv-surface p-4">
        {update !== null ? (
          <div className="flex flex-col gap-3">
            <div>
              <p className="text-sm font-semibold text-kelv-text">Velmaris {update.version} is available</p>
              {update.date !== null && update.date !== "" && (
                <p className="text-xs text-kelv-muted">{releasedLine(update.date)}</p>
              )}
              {update.body !== null && update.body !== "" && (
                <p className="mt-2 text-sm whitespace-pre-wrap text-kelv-text">{update.body}</p>
              )}
            </div>
            {downloading ? (
              <div className="flex flex-col gap-1">
                <div className="flex items-center justify-between text-xs text-kelv-muted">
                  <span>Downloading…</span>
                  <span>{percent}%</span>
                </div>
                <div
                  role="progressbar"
                  aria-label="Download progress"
                  aria-valuemin={0}
                  aria-valuemax={100}
                  aria-valuenow={percent}
                  className="h-2 overflow-hidden rounded-full bg-kelv-surface-lighter"
                >
                  <div className="h-full bg-kelv-yellow transition-all" style={{ width: `${percent}%` }} />
                </div>
              </div>
            ) : (
              <button
                type="button"
                onClick={() => void install()}
                className="self-start rounded-md bg-kelv-yellow px-4 py-2 text-sm font-semibold text-kelv-black hover:bg-kelv-yellow-dim"
              >
                Download &amp; Install
              </button>
            )}
          </div>
        ) : upToDate ? (
          <p className="flex items-center gap-2 text-sm text-kelv-text">
            <CircleCheck className="h-4 w-4 text-kelv-success" aria-hidden="true" />
            You&apos;re on the latest version.
          </p>
        ) : (
          <div className="flex flex-wrap items-center justify-between gap-3">
            <p className="text-sm text-kelv-muted">Check for new versions of Velmaris.</p>
            <button
              type="button"
              onClick={() => void check()}
              disabled={checking}
              className="flex items-center gap-2 rounded-md bg-kelv-surface-light px-4 py-2 text-sm font-semibold text-kelv-text hover:bg-kelv-surface-lighter disabled:opacity-50"
            >
              {checking && (
                <span
                  className="h-4 w-4 animate-spin rounded-full border-2 border-kelv-muted/30 border-t-kelv-yellow"
                  aria-hidden="true"
                />
              )}
              {checking ? "Checking…" : "Check for Updates"}
            </button>
          </div>
        )}
      </div>
    </SettingsSection>
  );
}
