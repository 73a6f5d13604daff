import type { ReactNode } from "react";

/** A tab's panel: its one-line explanation, then its controls. */
export function TabPanel({ label, intro, children }: { label: string; intro: string; children: ReactNode }) {
  return (
    <div role="tabpanel" aria-label={label}>
      <p className="mb-4 text-sm text-kelv-muted">{intro}</p>
      {children}
    </div>
  );
}

export interface PathButtonProps {
  /** The chosen path or the prompt; also the button's accessible name. */
  text: string;
  chosen: boolean;
  disabled?: boolean;
  onClick: () => void;
}

/** A wide button that opens a file or folder dialog and shows what was chosen. */
export function PathButton({ text, chosen, disabled = false, onClick }: PathButtonProps) {
  return (
    <button
      type="button"
      title={chosen ? text : undefined}
      disabled={disabled}
      onClick={onClick}
      className={`kelv-input w-full truncate text-left disabled:opacity-50 ${chosen ? "text-kelv-text" : "text-kelv-muted"}`}
    >
      {text}
    </button>
  );
}
