import type { DriveAssignment } from "@/types/records";
import { datePart } from "@/views/fleet/fleet-figures";

export interface DriveHistory {
  drive: string;
  /** Null while loading. */
  assignments: DriveAssignment[] | null;
}

/** The open drive's assignment history, under its row, across the table. */
export function HistoryRow({ history, columns }: { history: DriveHistory; columns: number }) {
  const { assignments } = history;
  return (
    <tr className="bg-kelv-surface-light/50">
      <td colSpan={columns} className="px-4 py-3">
        <section aria-label={`History of ${history.drive}`}>
          {assignments === null && <p className="text-sm text-kelv-muted">Loading history...</p>}
          {assignments !== null && assignments.length === 0 && (
            <p className="text-sm text-kelv-muted">No assignment history for this drive.</p>
          )}
          {assignments !== null && assignments.length > 0 && (
            <>
              <h3 className="mb-2 text-xs font-semibold tracking-wider text-kelv-muted uppercase">Assignment History</h3>
              <ul className="flex flex-col gap-1 text-sm">
                {assignments.map((assignment) => (
                  <li key={assignment.id} className="flex flex-wrap items-center gap-2">
                    <span className="font-semibold text-kelv-text">{assignment.contractor_name}</span>
                    <span className="text-kelv-muted">{datePart(assignment.checked_out_at)}</span>
                    <span className="text-kelv-muted" aria-hidden="true">
                      →
                    </span>
                    {assignment.checked_in_at !== null ? (
                      <span className="text-kelv-success">{datePart(assignment.checked_in_at)}</span>
                    ) : (
                      <span className="font-bold text-kelv-yellow">Still out</span>
                    )}
                    {assignment.notes !== "" && <span className="text-kelv-muted italic">{assignment.notes}</span>}
                  </li>
                ))}
              </ul>
            </>
          )}
        </section>
      </td>
    </tr>
  );
}
