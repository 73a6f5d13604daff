// Which rows of a long list of equal-height rows a scrolling viewport shows,
// so that a list of 100,000 rows renders only the few dozen in sight.

export interface RowWindow {
  /** The first row rendered. */
  start: number;
  /** One past the last row rendered. */
  end: number;
  /** The height of the rows above `start`, kept as empty space. */
  before: number;
  /** The height of the rows from `end` on, kept as empty space. */
  after: number;
}

export interface WindowInput {
  count: number;
  rowHeight: number;
  scrollTop: number;
  viewportHeight: number;
  /** Rows rendered beyond each edge of the viewport. */
  overscan: number;
}

/**
 * The rows in sight plus `overscan` on each side, clamped to the list. A
 * viewport of unknown (zero) height renders the first rows as though it were
 * `rowHeight * overscan` tall, never none.
 */
export function rowWindow({ count, rowHeight, scrollTop, viewportHeight, overscan }: WindowInput): RowWindow {
  const height = viewportHeight > 0 ? viewportHeight : rowHeight * overscan;
  const top = Math.max(0, scrollTop);
  const firstVisible = Math.floor(top / rowHeight);
  const lastVisible = Math.ceil((top + height) / rowHeight);
  const start = Math.min(count, Math.max(0, firstVisible - overscan));
  const end = Math.min(count, Math.max(start, lastVisible + overscan));
  return { start, end, before: start * rowHeight, after: (count - end) * rowHeight };
}
