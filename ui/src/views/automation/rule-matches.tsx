import { useRowWindow } from "@/hooks/use-row-window";
import { formatSize } from "@/lib/format";
import type { RuleMatch } from "@/types/records";
import { matchesHeading } from "@/views/automation/rule-figures";

const ROW_HEIGHT = 48;

export interface RuleMatchesProps {
  matches: readonly RuleMatch[];
}

/** The files the rules matched; only the rows in sight are rendered. */
export function RuleMatches({ matches }: RuleMatchesProps) {
  const { window: shown, viewportRef, onScroll } = useRowWindow(matches.length, ROW_HEIGHT);
  return (
    <section aria-label="Rule matches" className="mt-4">
      <h3 className="mb-2 text-sm font-semibold text-kelv-text">{matchesHeading(matches.length)}</h3>
      {matches.length === 0 ? (
        <p className="rounded-md border border-kelv-success/30 bg-kelv-success/10 p-3 text-sm text-kelv-success">
          No files matched any rules. Drive is clean!
        </p>
      ) : (
        <div
          ref={viewportRef}
          onScroll={onScroll}
          className="max-h-[60vh] overflow-y-auto rounded-lg border border-kelv-surface-lighter bg-kelv-surface"
        >
          <ul style={{ paddingTop: shown.before, paddingBottom: shown.after }}>
            {matches.slice(shown.start, shown.end).map((match, offset) => (
              <li
                key={shown.start + offset}
                style={{ height: ROW_HEIGHT }}
                className="flex items-center gap-3 border-b border-kelv-surface-lighter px-4 text-sm"
              >
                <div className="min-w-0 flex-1">
                  <p className="truncate text-kelv-text" title={match.path}>
                    {match.filename}
                  </p>
                  <p className="truncate text-xs text-kelv-muted">Rule: {match.rule_name}</p>
                </div>
                <span className="text-xs text-kelv-muted">{formatSize(match.size_bytes)}</span>
                <span
                  className={`rounded-full px-2 py-0.5 text-xs font-semibold ${
                    match.action === "Quarantine" ? "bg-kelv-danger/15 text-kelv-danger" : "bg-kelv-yellow/15 text-kelv-yellow"
                  }`}
                >
                  {match.action}
                </span>
              </li>
            ))}
          </ul>
        </div>
      )}
    </section>
  );
}
