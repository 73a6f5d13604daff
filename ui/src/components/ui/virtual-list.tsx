import { useLayoutEffect, useRef, useState, type ReactNode } from "react";
import { rowWindow, scrollToShow } from "@/lib/virtual-window";

export interface VirtualListProps<T> {
  items: readonly T[];
  /** Every row's height in pixels (rows are laid out at this height). */
  rowHeight: number;
  /** The list's largest height (CSS); a shorter list takes only what its rows need. */
  maxHeight: string;
  renderRow: (item: T, index: number) => ReactNode;
  rowKey: (item: T, index: number) => string;
  /** The list element's accessible name. */
  label: string;
  /** "list" (rows are list items) or "listbox" (rows are options). */
  role?: "list" | "listbox";
  /** A row to keep in view (the keyboard's current row). */
  activeIndex?: number | null;
  className?: string;
  multiselectable?: boolean;
  /** Takes the keyboard focus itself (for a listbox whose owner handles the keys). */
  focusable?: boolean;
  /** For a listbox: whether the row's option is selected. */
  isSelected?: (item: T, index: number) => boolean;
}

/**
 * A list of any length that draws only the rows in and near its viewport, so
 * that 100,000 rows cost no more than a screenful. Each row is wrapped in an
 * element of the list's role ("listitem" or "option") carrying its place.
 */
export function VirtualList<T>({
  items,
  rowHeight,
  maxHeight,
  renderRow,
  rowKey,
  label,
  role = "list",
  activeIndex = null,
  className = "",
  multiselectable,
  isSelected,
  focusable = false,
}: VirtualListProps<T>) {
  const viewport = useRef<HTMLDivElement>(null);
  const [scrollTop, setScrollTop] = useState(0);
  const [viewportHeight, setViewportHeight] = useState(0);

  useLayoutEffect(() => {
    const element = viewport.current;
    if (element === null) return;
    setViewportHeight(element.clientHeight);
    const observer = new ResizeObserver(() => setViewportHeight(element.clientHeight));
    observer.observe(element);
    return () => observer.disconnect();
  }, []);

  useLayoutEffect(() => {
    const element = viewport.current;
    if (element === null || activeIndex === null || activeIndex < 0) return;
    const next = scrollToShow(activeIndex, element.scrollTop, element.clientHeight, rowHeight);
    if (next !== element.scrollTop) element.scrollTop = next;
  }, [activeIndex, rowHeight]);

  const { start, end } = rowWindow(scrollTop, viewportHeight, rowHeight, items.length);
  const rows: ReactNode[] = [];
  for (let index = start; index < end; index += 1) {
    const item = items[index] as T;
    rows.push(
      <li
        key={rowKey(item, index)}
        role={role === "listbox" ? "option" : undefined}
        aria-selected={role === "listbox" ? (isSelected?.(item, index) ?? false) : undefined}
        aria-setsize={items.length}
        aria-posinset={index + 1}
        style={{ position: "absolute", top: index * rowHeight, left: 0, right: 0, height: rowHeight }}
      >
        {renderRow(item, index)}
      </li>,
    );
  }

  return (
    <div
      ref={viewport}
      tabIndex={focusable ? 0 : undefined}
      className={`overflow-y-auto ${className}`}
      style={{ height: items.length * rowHeight, maxHeight }}
      onScroll={(event) => setScrollTop(event.currentTarget.scrollTop)}
    >
      <ul
        role={role}
        aria-label={label}
        aria-multiselectable={role === "listbox" ? multiselectable : undefined}
        className="relative m-0 list-none p-0"
        style={{ height: items.length * rowHeight }}
      >
        {rows}
      </ul>
    </div>
  );
}
