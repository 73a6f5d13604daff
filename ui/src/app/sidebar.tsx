import { useEffect, useState } from "react";
import { ChevronDown, ChevronRight } from "lucide-react";
import { VIEW_ICONS } from "@/app/view-icons";
import { GROUPS, isGroupCollapsed, VIEWS, type GroupLabel, type ViewId } from "@/app/view-table";
import { formatAge } from "@/lib/dates";
import { readCollapsedGroups, writeCollapsedGroups, type CollapsedGroups, type Theme } from "@/lib/storage";
import { isInShell } from "@/shell/in-shell";
import { invoke, rejectionText } from "@/shell/invoke";
import type { ScanProfile } from "@/types/records";

/** The Drive Profiles tooltip: one line per profile, "name: age". */
export function profileAgesTooltip(profiles: readonly ScanProfile[], now: number): string {
  return profiles
    .map((profile) => `${profile.drive_name}: ${formatAge(profile.scanned_at, now) ?? profile.scanned_at}`)
    .join("\n");
}

export interface SidebarProps {
  currentView: string;
  onNavigate: (view: ViewId) => void;
  theme: Theme;
  onToggleTheme: () => void;
}

export function Sidebar({ currentView, onNavigate, theme, onToggleTheme }: SidebarProps) {
  const [stored, setStored] = useState<CollapsedGroups | null>(() => readCollapsedGroups());
  const [quarantined, setQuarantined] = useState(0);
  const [profiles, setProfiles] = useState<ScanProfile[]>([]);

  useEffect(() => {
    if (!isInShell()) return;
    let live = true;
    invoke("list_quarantined", {})
      .then((files) => {
        if (live) setQuarantined(files.length);
      })
      .catch((reason: unknown) => console.warn(`list_quarantined: ${rejectionText(reason)}`));
    invoke("list_profiles", {})
      .then((list) => {
        if (live) setProfiles(list);
      })
      .catch((reason: unknown) => console.warn(`list_profiles: ${rejectionText(reason)}`));
    return () => {
      live = false;
    };
  }, []);

  const toggleGroup = (group: GroupLabel) => {
    const next: CollapsedGroups = {};
    for (const label of GROUPS) next[label] = isGroupCollapsed(label, stored, currentView);
    next[group] = !next[group];
    setStored(next);
    writeCollapsedGroups(next);
  };

  return (
    <nav
      aria-label="Main navigation"
      className="flex w-52 shrink-0 flex-col border-r border-kelv-surface-lighter bg-kelv-surface"
    >
      <div className="flex-1 overflow-y-auto px-2 py-3">
        {GROUPS.map((group) => {
          const collapsed = isGroupCollapsed(group, stored, currentView);
          const Chevron = collapsed ? ChevronRight : ChevronDown;
          return (
            <div key={group} className="mb-2">
              <button
                type="button"
                aria-expanded={!collapsed}
                onClick={() => toggleGroup(group)}
                className="flex w-full items-center justify-between px-2 py-1 text-[10px] font-semibold tracking-widest text-kelv-muted uppercase hover:text-kelv-text"
              >
                <span>{group}</span>
                <Chevron className="h-3 w-3" aria-hidden="true" />
              </button>
              {!collapsed && (
                <ul>
                  {VIEWS.filter((view) => view.group === group).map((view) => {
                    const Icon = VIEW_ICONS[view.id];
                    const current = view.id === currentView;
                    const labelTip =
                      view.id === "drives" && profiles.length > 0
                        ? profileAgesTooltip(profiles, Date.now())
                        : undefined;
                    return (
                      <li key={view.id}>
                        <button
                          type="button"
                          title={view.tip}
                          aria-current={current ? "page" : undefined}
                          onClick={() => onNavigate(view.id)}
                          className={`mb-0.5 flex w-full items-center gap-2.5 rounded-md border px-2.5 py-1.5 text-left text-sm transition-colors ${
                            current
                              ? "border-kelv-blue/40 bg-kelv-blue/20 text-kelv-yellow"
                              : "border-transparent text-kelv-muted hover:bg-kelv-surface-light hover:text-kelv-text"
                          }`}
                        >
                          <Icon className="h-4 w-4 shrink-0" aria-hidden="true" />
                          <span className="flex-1 truncate" title={labelTip}>
                            {view.label}
                          </span>
                          {view.id === "corrupt" && quarantined > 0 && (
                            <span
                              data-testid="quarantine-dot"
                              title={`${quarantined} quarantined files`}
                              className="h-2 w-2 shrink-0 animate-pulse rounded-full bg-kelv-danger"
                            />
                          )}
                        </button>
                      </li>
                    );
                  })}
                </ul>
              )}
            </div>
          );
        })}
      </div>
      <div className="border-t border-kelv-surface-lighter p-3">
        <button
          type="button"
          onClick={onToggleTheme}
          className="w-full rounded-md bg-kelv-surface-light px-3 py-1.5 text-xs text-kelv-text hover:bg-kelv-surface-lighter"
        >
          {theme === "dark" ? "☀ Light Mode" : "☾ Dark Mode"}
        </button>
        <div className="mt-2 text-center text-[10px] text-kelv-muted">Cmd+K search | 1-9 navigate</div>
      </div>
    </nav>
  );
}
