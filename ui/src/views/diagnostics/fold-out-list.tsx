import { useState, type ReactNode } from "react";
import { ChevronDown, ChevronRight } from "lucide-react";
import { formatCount } from "@/lib/format";
import { shownRows, type Tone } from "@/views/diagnostics/diagnostics-figures";

/** The most rows an open fold-out list draws; the rest are counted in "...and {n} more". */
export const FOLD_OUT_ROWS = 100;

const BORDERS: Record<Tone, string> = {
  yellow: "border-kelv-yellow/30",
  blue: "border-kelv-blue/30",
  danger: "border-kelv-danger/30",
  success: "border-kelv-success/30",
  muted: "border-kelv-surface-lighter",
};

export interface FoldOutRow {
  key: string | number;
  name: ReactNode;
  detail: ReactNode;
  /** The row's tooltip (a full path, say). */
  title?: string;
}

export interface FoldOutListProps<T> {
  title: string;
  items: readonly T[];
  /** Called only for the rows drawn, so a long list costs no more than its first rows. */
  row: (item: T, index: number) => FoldOutRow;
  accent?: Tone;
  /** Open or closed, when the caller keeps only one list open at a time; else the list keeps its own. */
  open?: boolean;
  onToggle?: () => void;
}

/**
 * A header button with a title and a chevron, closed at first; open, the
 * first 100 rows (name at the left, detail at the right) in a scrolling box
 * and "...and {n} more" for the rest. Not drawn at all without rows.
 */
export function FoldOutList<T>({ title, items, row, accent = "muted", open, onToggle }: FoldOutListProps<T>) {
  const [ownOpen, setOwnOpen] = useState(false);
  if (items.length === 0) return null;
  const isOpen = open ?? ownOpen;
  const toggle = onToggle ?? (() => setOwnOpen((shown) => !shown));
  const Chevron = isOpen ? ChevronDown : ChevronRight;
  const { shown, more } = shownRows(items.length, FOLD_OUT_ROWS);
  const rows: FoldOutRow[] = [];
  if (isOpen) for (let index = 0; index < shown; index += 1) rows.push(row(items[index] as T, index));
  return (
    <div className={`rounded-lg border bg-kelv-surface ${BORDERS[accent]}`}>
      <button
        type="button"
        aria-expanded={isOpen}
        onClick={toggle}
        className="flex w-full items-center gap-2 px-4 py-3 text-left text-sm font-semibold text-kelv-text"
      >
        <Chevron className="h-4 w-4 shrink-0" aria-hidden="true" />
        {title}
      </button>
      {isOpen && (
        <div className="max-h-80 overflow-y-auto border-t border-kelv-surface-lighter px-4 py-2">
          <ul aria-label={title} className="space-y-1">
            {rows.map((entry) => (
              <li key={entry.key} className="flex items-center justify-between gap-4 text-sm" title={entry.title}>
                <span className="min-w-0 truncate text-kelv-text">{entry.name}</span>
                <span className="shrink-0 text-kelv-muted">{entry.detail}</span>
              </li>
            ))}
          </ul>
          {more > 0 && <p className="pt-1 text-xs text-kelv-muted">...and {formatCount(more)} more</p>}
        </div>
      )}
    </div>
  );
}
