export type AutomationTab = "rules" | "watch" | "scans";

const TABS: readonly { id: AutomationTab; label: string }[] = [
  { id: "rules", label: "Quarantine Rules" },
  { id: "watch", label: "Watch Folders" },
  { id: "scans", label: "Scheduled Scans (Coming Soon)" },
];

export interface TabBarProps {
  active: AutomationTab;
  onChoose: (tab: AutomationTab) => void;
}

export function TabBar({ active, onChoose }: TabBarProps) {
  return (
    <div role="tablist" aria-label="Automation" className="mb-6 flex gap-1 border-b border-kelv-surface-lighter">
      {TABS.map((tab) => {
        const current = tab.id === active;
        return (
          <button
            key={tab.id}
            type="button"
            role="tab"
            aria-selected={current}
            onClick={() => onChoose(tab.id)}
            className={`-mb-px border-b-2 px-4 py-2 text-sm font-semibold ${
              current ? "border-kelv-yellow text-kelv-yellow" : "border-transparent text-kelv-muted hover:text-kelv-text"
            }`}
          >
            {tab.label}
          </button>
        );
      })}
    </div>
  );
}
