import { useEffect, useRef, useState } from "react";
import { CircleCheck, Download } from "lucide-react";
import { useToast } from "@/hooks/use-toast";
import { isInShell } from "@/shell/in-shell";
import { rejectionText } from "@/shell/invoke";
import { checkForUpdate } from "@/shell/updater";
import { SettingsSection } from "@/views/settings/settings-section";

/** Checking for a new version through the shell's updater. */
export function UpdatesSection() {
  const { toast } = useToast();
  const [checking, setChecking] = useState(false);
  const [upToDate, setUpToDate] = useState(false);
  const live = useRef(true);

  useEffect(() => {
    live.current = true;
    return () => {
      live.current = false;
    };
  }, []);

  const check = async () => {
    if (!isInShell()) {
      toast("info", "Updates require the desktop app — not available in browser preview.");
      return;
    }
    setUpToDate(false);
    setChecking(true);
    try {
      const update = await checkForUpdate();
      if (live.current && update === null) setUpToDate(true);
    } catch (reason) {
      if (live.current) toast("error", `Update check failed: ${rejectionText(reason)}`);
    } finally {
      if (live.current) setChecking(false);
    }
  };

  return (
    <SettingsSection title="Updates" icon={Download}>
      <div className="rounded-lg border border-kelv-surface-lighter bg-kelv-surface p-4">
        {upToDate ? (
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
