import { CircleCheck, CircleX } from "lucide-react";
import { useRowWindow } from "@/hooks/use-row-window";
import type { FileActionResult } from "@/types/records";

const ROW_HEIGHT = 32;

export interface ActionResultsProps {
  results: readonly FileActionResult[];
}

/** One line per result with its message, in success or danger colours. */
export function ActionResults({ results }: ActionResultsProps) {
  const { window: shown, viewportRef, onScroll } = useRowWindow(results.length, ROW_HEIGHT);
  return (
    <div
      ref={viewportRef}
      onScroll={onScroll}
      className="mb-4 max-h-64 overflow-y-auto rounded-lg border border-kelv-surface-lighter bg-kelv-surface"
    >
      <ul aria-label="Action results" style={{ paddingTop: shown.before, paddingBottom: shown.after }}>
        {results.slice(shown.start, shown.end).map((result, offset) => {
          const Icon = result.success ? CircleCheck : CircleX;
          return (
            <li
              key={shown.start + offset}
              style={{ height: ROW_HEIGHT }}
              className={`flex items-center gap-2 px-3 text-sm ${result.success ? "text-kelv-success" : "text-kelv-danger"}`}
            >
              <Icon className="h-4 w-4 shrink-0" aria-hidden="true" />
              <span className="truncate" title={result.message}>
                {result.message}
              </span>
            </li>
          );
        })}
      </ul>
    </div>
  );
}
