import type { ReactNode } from "react";

export interface PrimaryButtonProps {
  onClick: () => void;
  disabled?: boolean;
  /** Shows a spinner before the label while the action runs. */
  busy?: boolean;
  children: ReactNode;
}

/** A view's main action: yellow, with a spinner while it runs. */
export function PrimaryButton({ onClick, disabled = false, busy = false, children }: PrimaryButtonProps) {
  return (
    <button
      type="button"
      onClick={onClick}
      disabled={disabled}
      className="flex items-center gap-2 rounded-md bg-kelv-yellow px-6 py-2.5 text-sm font-bold text-kelv-black hover:bg-kelv-yellow-dim disabled:opacity-50"
    >
      {busy && (
        <span
          className="h-4 w-4 animate-spin rounded-full border-2 border-kelv-black/30 border-t-kelv-black"
          aria-hidden="true"
        />
      )}
      {children}
    </button>
  );
}
