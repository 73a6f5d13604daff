export type ToastType = "success" | "error" | "warning" | "info";

export interface Toast {
  id: string;
  type: ToastType;
  message: string;
}

export const MAX_TOASTS = 3;
export const TOAST_LIFETIME_MS = 4000;

/** The shown toasts after adding one: the newest three, oldest first. */
export function addToast(shown: readonly Toast[], toast: Toast): Toast[] {
  return [...shown.slice(-(MAX_TOASTS - 1)), toast];
}

export function removeToast(shown: readonly Toast[], id: string): Toast[] {
  return shown.filter((toast) => toast.id !== id);
}
