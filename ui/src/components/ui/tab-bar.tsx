export interface TabBarProps<T extends string> {
  tabs: readonly { id: T; label: string }[];
  active: T;
  onChoose: (tab: T) => void;
  /** The tab list's accessible name. */
  label: string;
}

/** A row of tab buttons; the active one has a blue background and yellow text. */
export function TabBar<T extends string>({ tabs, active, onChoose, label }: TabBarProps<T>) {
  return (
    <div role="tablist" aria-label={label} className="mb-6 flex flex-wrap gap-2">
      {tabs.map(({ id, label: tabLabel }) => (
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
          {tabLabel}
        </button>
      ))}
    </div>
  );
}
