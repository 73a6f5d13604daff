import { useEffect, useState } from "react";
import { HeaderSearch } from "@/app/header-search";
import { isInShell } from "@/shell/in-shell";
import { invoke, rejectionText } from "@/shell/invoke";
import type { AppInfo } from "@/types/records";

const PRODUCT_NAME = "Velmaris";
const TAGLINE = "Media library manager for DJs & KJs";

export function Header() {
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
    <header className="flex h-16 shrink-0 items-center border-b border-kelv-surface-lighter bg-kelv-surface px-4">
      <div className="flex min-w-0 items-center gap-3">
        <img src="./logo.png" alt="" width={36} height={36} className="h-9 w-9 rounded" />
        <div className="min-w-0">
          <div className="text-base leading-tight font-bold text-kelv-text">{info?.codename || PRODUCT_NAME}</div>
          <div className="truncate text-xs text-kelv-muted" data-testid="app-version-line">
            {TAGLINE} v{info?.version ?? "..."}
          </div>
        </div>
      </div>
      <div className="flex flex-1 justify-center">
        <HeaderSearch />
      </div>
      <div className="shrink-0 text-xs text-kelv-muted">Kelvarro Productions</div>
    </header>
  );
}
