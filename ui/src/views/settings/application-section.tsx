import { useEffect, useState, type ReactNode } from "react";
import { Monitor } from "lucide-react";
import { useTheme } from "@/app/theme-context";
import { isInShell } from "@/shell/in-shell";
import { invoke, rejectionText } from "@/shell/invoke";
import type { AppInfo } from "@/types/records";
import { platformLabel } from "@/views/settings/settings-figures";
import { SettingsSection } from "@/views/settings/settings-section";

const PRODUCT_NAME = "Velmaris";

function Fact({ label, children }: { label: string; children: ReactNode }) {
  return (
    <div className="flex items-center justify-between gap-4 py-2">
      <dt className="text-sm text-kelv-muted">{label}</dt>
      <dd className="text-sm text-kelv-text">{children}</dd>
    </div>
  );
}

/** The application's name, version and platform, and the theme switch. */
export function ApplicationSection() {
  const { theme, toggleTheme } = useTheme();
  const [info, setInfo] = useState<AppInfo | null>(null);

  useEffect(() => {
    if (!isInShell()) return;
    let live = true;
    invoke("get_app_info", {})
      .then((answer) => {
        if (live) setInfo(answer);
      })
      .catch((reason: unknown) => console.warn(`get_app_info: ${rejectionText(reason)}`));
    return () => {
      live = false;
    };
  }, []);

  return (
    <SettingsSection title="Application" icon={Monitor}>
      <dl className="divide-y divide-kelv-surface-lighter rounded-lg border border-kelv-surface-lighter bg-kelv-surface px-4">
        <Fact label="App">{info?.name ?? PRODUCT_NAME}</Fact>
        <Fact label="Version">{info?.version ?? "—"}</Fact>
        <Fact label="Platform">{platformLabel(import.meta.env.VITE_VELMARIS_ARCH)}</Fact>
        <Fact label="Theme">
          <button
            type="button"
            onClick={toggleTheme}
            className="rounded-md bg-kelv-surface-light px-3 py-1 text-sm text-kelv-text hover:bg-kelv-surface-lighter"
          >
            {theme === "dark" ? "☀ Switch to Light" : "☾ Switch to Dark"}
          </button>
        </Fact>
      </dl>
    </SettingsSection>
  );
}
