import { useEffect, useLayoutEffect, useRef, useState, type KeyboardEvent } from "react";
import { VIEW_ICONS } from "@/app/view-icons";
import { filterPalette, type ViewId } from "@/app/view-table";
import { useFocusTrap } from "@/hooks/use-focus-trap";

/** The selection after an arrow key, kept within a list of `count` rows. */
export function moveSelection(selected: number, step: 1 | -1, count: number): number {
  if (count === 0) return 0;
  return Math.min(Math.max(selected + step, 0), count - 1);
}

export interface CommandPaletteProps {
  onOpenView: (view: ViewId) => void;
  onClose: () => void;
}

/** The modal view switcher; mounted fresh (empty query, first row) on each opening. */
export function CommandPalette({ onOpenView, onClose }: CommandPaletteProps) {
  const [query, setQuery] = useState("");
  const [selected, setSelected] = useState(0);
  const input = useRef<HTMLInputElement>(null);
  const list = useRef<HTMLUListElement>(null);
  const panel = useRef<HTMLDivElement>(null);
  const matches = filterPalette(query);
  useFocusTrap(panel);

  // Focused as the palette appears, before the browser handles another key:
  // what is typed right after Ctrl+K lands in the field.
  useLayoutEffect(() => {
    input.current?.focus();
  }, []);

  useEffect(() => {
    // Escape closes the palette wherever the focus is.
    const onEscape = (event: globalThis.KeyboardEvent) => {
      if (event.key !== "Escape") return;
      event.preventDefault();
      onClose();
    };
    window.addEventListener("keydown", onEscape);
    return () => window.removeEventListener("keydown", onEscape);
  }, [onClose]);

  useEffect(() => {
    list.current?.querySelector<HTMLElement>(`[data-index="${selected}"]`)?.scrollIntoView({ block: "nearest" });
  }, [selected]);

  const onKeyDown = (event: KeyboardEvent) => {
    if (event.key === "ArrowDown" || event.key === "ArrowUp") {
      event.preventDefault();
      setSelected((index) => moveSelection(index, event.key === "ArrowDown" ? 1 : -1, matches.length));
    } else if (event.key === "Enter") {
      event.preventDefault();
      const view = matches[selected];
      if (view !== undefined) onOpenView(view.id);
    }
  };

  return (
    <div className="fixed inset-0 z-50" onKeyDown={onKeyDown}>
      <div className="absolute inset-0 bg-black/60 backdrop-blur-sm" data-testid="palette-backdrop" onClick={onClose} />
      <div
        ref={panel}
        role="dialog"
        aria-modal="true"
        aria-label="Command palette"
        className="absolute top-[15%] left-1/2 w-[28rem] -translate-x-1/2 overflow-hidden rounded-xl border border-kelv-surface-lighter bg-kelv-surface shadow-2xl"
      >
        <div className="flex items-center gap-2 border-b border-kelv-surface-lighter px-4 py-3">
          <input
            ref={input}
            type="text"
            value={query}
            onChange={(event) => {
              setQuery(event.target.value);
              setSelected(0);
            }}
            placeholder="Search views..."
            aria-label="Search views..."
            className="flex-1 bg-transparent text-sm text-kelv-text outline-none placeholder:text-kelv-muted"
          />
          <kbd className="rounded border border-kelv-surface-lighter px-1.5 py-0.5 text-[10px] text-kelv-muted">ESC</kbd>
        </div>
        <ul ref={list} role="listbox" aria-label="Views" className="max-h-80 overflow-y-auto py-1">
          {matches.length === 0 && <li className="px-4 py-6 text-center text-sm text-kelv-muted">No results found</li>}
          {matches.map((view, index) => {
            const Icon = VIEW_ICONS[view.id];
            const active = index === selected;
            return (
              <li
                key={view.id}
                role="option"
                aria-selected={active}
                data-index={index}
                onMouseEnter={() => setSelected(index)}
                onClick={() => onOpenView(view.id)}
                className={`flex cursor-pointer items-center gap-3 px-4 py-2 text-sm ${
                  active ? "bg-kelv-blue/20 text-kelv-yellow" : "text-kelv-text"
                }`}
              >
                <Icon className="h-4 w-4 shrink-0" aria-hidden="true" />
                <span className="flex-1">{view.paletteLabel}</span>
                <span className="text-xs text-kelv-muted">{view.group}</span>
              </li>
            );
          })}
        </ul>
        <div className="flex gap-4 border-t border-kelv-surface-lighter px-4 py-2 text-[10px] text-kelv-muted">
          <span>
            <kbd className="mr-1 rounded border border-kelv-surface-lighter px-1">↑↓</kbd>navigate
          </span>
          <span>
            <kbd className="mr-1 rounded border border-kelv-surface-lighter px-1">↵</kbd>open
          </span>
          <span>
            <kbd className="mr-1 rounded border border-kelv-surface-lighter px-1">esc</kbd>close
          </span>
        </div>
      </div>
    </div>
  );
}
