import { useEffect, useRef, type KeyboardEvent, type ReactNode } from "react";
import { useFocusTrap } from "@/hooks/use-focus-trap";

export interface ModalProps {
  /** The dialog's accessible name (its title). */
  label: string;
  /** Escape; the dialog's own cancel. */
  onCancel: () => void;
  children: ReactNode;
  /** Width and height classes of the panel. */
  className?: string;
}

/**
 * A modal dialog over a darkened page: Tab stays inside it, Escape cancels
 * it, and keys typed in it reach nothing behind it (no view shortcuts).
 */
export function Modal({ label, onCancel, children, className = "w-[28rem]" }: ModalProps) {
  const panel = useRef<HTMLDivElement>(null);
  useFocusTrap(panel);

  useEffect(() => {
    const element = panel.current;
    if (element === null || element.contains(document.activeElement)) return;
    element.querySelector<HTMLElement>("input, button:not([disabled]), [tabindex]")?.focus();
  }, []);

  const onKeyDown = (event: KeyboardEvent) => {
    event.stopPropagation();
    if (event.key !== "Escape") return;
    event.preventDefault();
    onCancel();
  };

  return (
    <div className="fixed inset-0 z-[60] flex items-center justify-center">
      <div className="absolute inset-0 bg-black/60 backdrop-blur-sm" aria-hidden="true" />
      <div
        ref={panel}
        role="dialog"
        aria-modal="true"
        aria-label={label}
        onKeyDown={onKeyDown}
        className={`relative flex max-h-[90vh] max-w-[95vw] flex-col overflow-hidden rounded-xl border border-kelv-surface-lighter bg-kelv-surface text-kelv-text shadow-2xl ${className}`}
      >
        {children}
      </div>
    </div>
  );
}
