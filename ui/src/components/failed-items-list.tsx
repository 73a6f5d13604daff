import { formatCount } from "@/lib/format";

/** One item an action could not carry out: what it was, and why. */
export interface FailedItem {
  path: string;
  reason: string;
}

/** How many failed items a list shows; the rest are counted. */
export const FAILED_ITEMS_SHOWN = 100;

export interface FailedItemsListProps {
  /** The failed items the command returned, in its order. */
  items: readonly FailedItem[];
  /** How many failed in all (the command's failure count), at least items.length. */
  total: number;
  /** The list's accessible name. */
  label?: string;
}

/**
 * The failed items of an action under its result: the first 100, each with
 * its path and reason, then "… and N more" for the rest of the total. Draws
 * nothing when nothing failed.
 */
export function FailedItemsList({ items, total, label = "Failed items" }: FailedItemsListProps) {
  const shown = items.slice(0, FAILED_ITEMS_SHOWN);
  const more = Math.max(total, items.length) - shown.length;
  if (shown.length === 0 && more === 0) return null;
  return (
    <div className="mt-4 rounded-lg border border-kelv-danger/40 bg-kelv-danger/10 p-4 text-sm">
      <ul aria-label={label} className="max-h-80 space-y-1 overflow-y-auto">
        {shown.map((item, index) => (
          <li key={index} className="flex flex-wrap items-baseline gap-x-3">
            <span className="break-all font-mono text-kelv-text">{item.path}</span>
            <span className="text-kelv-danger">{item.reason}</span>
          </li>
        ))}
      </ul>
      {more > 0 && <p className="mt-2 text-kelv-muted">{`… and ${formatCount(more)} more`}</p>}
    </div>
  );
}
