export interface TabButtonsProps<T extends string> {
  tabs: readonly { id: T; label: string }[];
  active: T;
  onChoose: (tab: T) => void;
  /** The tab list's accessible name. */
  label: string;
  /** Gives each button the id "{idPrefix}-{tab}", for the panel's aria-labelledby. */
  idPrefix?: string;
}

/** A view's row of tab buttons; the active one on a blue background in yellow. */
export function TabButtons<T extends string>({ tabs, active, onChoose, label, idPrefix }: TabButtonsProps<T>) {
  return (
    <div role="tablist" aria-label={label} className="mb-6 flex flex-wrap gap-2">
      {tabs.map(({ id, label: text }) => (
        <button
          key={id}
          type="button"
          role="tab"
          id={idPrefix === undefined ? undefined : `${idPrefix}-${id}`}
          aria-selected={active === id}
          onClick={() => onChoose(id)}
          className={`rounded-md border px-4 py-2 text-sm font-semibold ${
            active === id ? "border-kelv-blue/40 bg-kelv-blue/20 text-kelv-yellow" : "border-transparent text-kelv-muted hover:text-kelv-text"
          }`}
        >
          {text}
        </button>
      ))}
    </div>
  );
}
