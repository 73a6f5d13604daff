export type FileManagerTab = "move" | "templates" | "tags" | "crossdup" | "missing" | "rename";

const TABS: readonly { id: FileManagerTab; label: string }[] = [
  { id: "move", label: "Bulk Move" },
  { id: "templates", label: "Organize" },
  { id: "tags", label: "Tags" },
  { id: "crossdup", label: "Cross-Drive Duplicates" },
  { id: "missing", label: "Missing Files" },
  { id: "rename", label: "Batch Rename" },
];

export interface TabBarProps {
  active: FileManagerTab;
  onChoose: (tab: FileManagerTab) => void;
}

/** The tab buttons; the active one has a blue background and yellow text. */
export function TabBar({ active, onChoose }: TabBarProps) {
  return (
    <div role="tablist" aria-label="File tools" className="mb-6 flex flex-wrap gap-2">
      {TABS.map(({ id, label }) => (
        <button
          key={id}
          type="button"
          role="tab"
          aria-selected={active === id}
          onClick={() => onChoose(id)}
          className={`rounded-md border px-4 py-2 text-sm font-semibold ${
            active === id
              ? "border-kelv-blue/40 bg-kelv-blue/20 text-kelv-yellow"
              : "border-transparent text-kelv-muted hover:text-kelv-text"
          }`}
        >
          {label}
        </button>
      ))}
    </div>
  );
}
