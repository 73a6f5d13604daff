import { CircleX } from "lucide-react";
import { cutFailedItems, moreFailedText, type FailedItem } from "@/lib/failed-items";

export interface FailedItemsListProps {
  /** The list's name, also its heading ("Failed moves"). */
  title: string;
  items: readonly FailedItem[];
  /** How many items failed in all, when more than `items` holds; `items.length` by default. */
  total?: number;
}

/**
 * The items a batch could not handle, each with the reason the command gave:
 * the first 100, then "… and N more". Nothing at all when none failed.
 */
export function FailedItemsList({ title, items, total = items.length }: FailedItemsListProps) {
  if (total === 0) return null;
  const { shown, more } = cutFailedItems(items, total);
  const moreText = moreFailedText(more);
  return (
    <section aria-label={title} className="mt-3 rounded-md border border-kelv-danger/40 bg-kelv-danger/10 p-3 text-sm">
      <h4 className="mb-2 flex items-center gap-2 font-semibold text-kelv-danger">
        <CircleX className="h-4 w-4" aria-hidden="true" />
        {title} ({total})
      </h4>
      <ul className="max-h-80 space-y-1 overflow-y-auto">
        {shown.map((item, index) => (
          <li key={index} className="min-w-0">
            {item.name !== "" && (
              <div className="truncate font-mono text-xs text-kelv-text" title={item.name}>
                {item.name}
              </div>
            )}
            <div className="text-xs break-words text-kelv-danger">{item.reason}</div>
          </li>
        ))}
      </ul>
      {moreText !== null && <p className="mt-1 text-xs text-kelv-muted">{moreText}</p>}
    </section>
  );
}
