// Button looks of the sync view.

export const primaryButton =
  "flex items-center gap-2 rounded-md bg-kelv-yellow px-6 py-2.5 text-sm font-bold text-kelv-black hover:bg-kelv-yellow-dim disabled:opacity-50";

export const secondaryButton =
  "rounded-md bg-kelv-surface-light px-4 py-2 text-sm font-semibold text-kelv-text hover:bg-kelv-surface-lighter disabled:opacity-50";

export const buttonSpinner = "h-4 w-4 animate-spin rounded-full border-2 border-kelv-black/30 border-t-kelv-black";
