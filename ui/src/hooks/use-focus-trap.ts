import { useEffect, type RefObject } from "react";

const TABBABLE = [
  "a[href]",
  "button:not([disabled])",
  "input:not([disabled]):not([type=hidden])",
  "select:not([disabled])",
  "textarea:not([disabled])",
  '[tabindex]:not([tabindex="-1"])',
].join(",");

/** The elements Tab moves between inside `container`, in document order. */
function tabbables(container: HTMLElement): HTMLElement[] {
  return Array.from(container.querySelectorAll<HTMLElement>(TABBABLE)).filter(
    (element) => element.getClientRects().length > 0 && element.tabIndex >= 0,
  );
}

/**
 * Where Tab (or Shift+Tab) goes from element `current` of `count` (-1 when
 * the focus is outside them): round from the last to the first and back.
 */
export function nextTrapIndex(current: number, count: number, backwards: boolean): number {
  if (count === 0) return -1;
  if (current < 0) return backwards ? count - 1 : 0;
  return backwards ? (current - 1 + count) % count : (current + 1) % count;
}

// Open traps, innermost last: only the innermost one acts.
const openTraps: RefObject<HTMLElement>[] = [];

/**
 * Keeps Tab and Shift+Tab inside `container` while it is mounted, brings the
 * focus back when it leaves, and gives it back on unmount to the element that
 * had it before.
 */
export function useFocusTrap(container: RefObject<HTMLElement>): void {
  useEffect(() => {
    const before = document.activeElement instanceof HTMLElement ? document.activeElement : null;
    openTraps.push(container);
    const innermost = () => openTraps[openTraps.length - 1] === container;

    const onKeyDown = (event: KeyboardEvent) => {
      const element = container.current;
      if (event.key !== "Tab" || element === null || !innermost()) return;
      const candidates = tabbables(element);
      event.preventDefault();
      const current = candidates.indexOf(document.activeElement as HTMLElement);
      candidates[nextTrapIndex(current, candidates.length, event.shiftKey)]?.focus();
    };
    const onFocusIn = (event: FocusEvent) => {
      const element = container.current;
      if (element === null || !innermost() || element.contains(event.target as Node)) return;
      tabbables(element)[0]?.focus();
    };
    document.addEventListener("keydown", onKeyDown, true);
    document.addEventListener("focusin", onFocusIn);
    return () => {
      document.removeEventListener("keydown", onKeyDown, true);
      document.removeEventListener("focusin", onFocusIn);
      const index = openTraps.lastIndexOf(container);
      if (index >= 0) openTraps.splice(index, 1);
      if (before !== null && before.isConnected) before.focus();
    };
  }, [container]);
}
