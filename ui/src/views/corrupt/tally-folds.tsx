import { useState } from "react";
import { ChevronDown, ChevronRight } from "lucide-react";
import { formatCount } from "@/lib/format";
import type { CorruptSummary } from "@/types/records";
import { tallyChips } from "@/views/corrupt/corrupt-figures";

interface TallyFoldProps {
  label: string;
  tally: Readonly<Record<string, number>>;
}

/** A fold button that, open, shows one chip per key, largest count first. */
function TallyFold({ label, tally }: TallyFoldProps) {
  const [open, setOpen] = useState(false);
  const Icon = open ? ChevronDown : ChevronRight;
  return (
    <div className="min-w-0 flex-1 rounded-lg border border-kelv-surface-lighter bg-kelv-surface p-3">
      <button
        type="button"
        aria-expanded={open}
        onClick={() => setOpen((shown) => !shown)}
        className="flex items-center gap-1 text-sm font-semibold text-kelv-text"
      >
        <Icon className="h-4 w-4" aria-hidden="true" />
        {label}
      </button>
      {open && (
        <ul className="mt-2 flex flex-wrap gap-2" aria-label={label}>
          {tallyChips(tally).map(([key, count]) => (
            <li key={key} className="rounded-full bg-kelv-surface-light px-3 py-1 text-xs text-kelv-text">
              {key} <span className="font-bold text-kelv-danger">{formatCount(count)}</span>
            </li>
          ))}
        </ul>
      )}
    </div>
  );
}

export interface TallyFoldsProps {
  summary: CorruptSummary;
}

/** "By Type" and "By Extension", each shown only when its tally has keys. */
export function TallyFolds({ summary }: TallyFoldsProps) {
  const hasTypes = Object.keys(summary.by_type).length > 0;
  const hasExtensions = Object.keys(summary.by_extension).length > 0;
  if (!hasTypes && !hasExtensions) return null;
  return (
    <div className="mb-4 flex flex-wrap gap-3">
      {hasTypes && <TallyFold label="By Type" tally={summary.by_type} />}
      {hasExtensions && <TallyFold label="By Extension" tally={summary.by_extension} />}
    </div>
  );
}
