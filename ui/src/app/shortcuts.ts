// Window-wide keyboard shortcuts, as a pure reading of a key press.
import type { ViewId } from "@/app/view-table";

/** Views opened by the keys 1 to 9, in order. */
export const DIGIT_VIEWS: readonly ViewId[] = [
  "dashboard",
  "scan",
  "compare",
  "sync",
  "wizard",
  "diagnostics",
  "organize",
  "reorg",
  "corrupt",
];

export interface KeyPress {
  key: string;
  ctrlKey: boolean;
  metaKey: boolean;
  altKey: boolean;
  /** Whether the focus is in an input, a text area or a select. */
  inField: boolean;
}

export type ShortcutAction =
  | { kind: "navigate"; view: ViewId; preventDefault: boolean }
  | { kind: "toggle-palette" };

/** What a key press does, or null when it is not a shortcut. */
export function shortcutFor(press: KeyPress): ShortcutAction | null {
  const command = press.ctrlKey || press.metaKey;
  const key = press.key.toLowerCase();
  if (command && !press.altKey && key === "k") return { kind: "toggle-palette" };
  if (press.inField) return null;
  if (command && !press.altKey) {
    if (key === "s") return { kind: "navigate", view: "scan", preventDefault: true };
    if (key === "d") return { kind: "navigate", view: "drives", preventDefault: true };
    return null;
  }
  if (press.altKey || !/^[1-9]$/.test(press.key)) return null;
  const view = DIGIT_VIEWS[Number(press.key) - 1];
  return view === undefined ? null : { kind: "navigate", view, preventDefault: false };
}

/** Whether an element takes typed text, so that plain keys are its own. */
export function isTextField(element: Element | null): boolean {
  if (element === null) return false;
  const tag = element.tagName.toLowerCase();
  return tag === "input" || tag === "textarea" || tag === "select";
}
