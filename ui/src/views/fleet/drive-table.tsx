import { Fragment } from "react";
import { ChevronDown, ChevronRight, HardDrive, LogIn, LogOut } from "lucide-react";
import { formatCount, formatSize } from "@/lib/format";
import type { FleetDrive } from "@/types/records";
import { datePart, isCheckedOut } from "@/views/fleet/fleet-figures";
import { HistoryRow, type DriveHistory } from "@/views/fleet/history-row";

export interface DriveTableProps {
  drives: readonly FleetDrive[];
  hasContractors: boolean;
  /** The drive whose history is open, with what was loaded of it. */
  history: DriveHistory | null;
  onCheckOut: (drive: FleetDrive) => void;
  onCheckIn: (drive: FleetDrive) => void;
  onToggleHistory: (drive: FleetDrive) => void;
}

const HEADINGS = ["Drive", "Assigned To", "Files", "Size", "Karaoke", "Videos", "Last Scanned", "Actions"] as const;

const ACTION = "flex items-center gap-1 rounded-md px-2.5 py-1 text-xs font-semibold disabled:cursor-not-allowed disabled:opacity-50";

function Actions({ drive, hasContractors, historyOpen, onCheckOut, onCheckIn, onToggleHistory }: {
  drive: FleetDrive;
  hasContractors: boolean;
  historyOpen: boolean;
} & Pick<DriveTableProps, "onCheckOut" | "onCheckIn" | "onToggleHistory">) {
  const Chevron = historyOpen ? ChevronDown : ChevronRight;
  return (
    <div className="flex items-center gap-2">
      {isCheckedOut(drive) ? (
        <button
          type="button"
          title="Check in drive"
          onClick={() => onCheckIn(drive)}
          className={`${ACTION} bg-kelv-success/15 text-kelv-success hover:bg-kelv-success/25`}
        >
          <LogIn className="h-3.5 w-3.5" aria-hidden="true" />
          Check In
        </button>
      ) : (
        <button
          type="button"
          title={hasContractors ? "Check out drive" : "Add a contractor DJ first"}
          disabled={!hasContractors}
          onClick={() => onCheckOut(drive)}
          className={`${ACTION} bg-kelv-yellow/15 text-kelv-yellow hover:bg-kelv-yellow/25`}
        >
          <LogOut className="h-3.5 w-3.5" aria-hidden="true" />
          Check Out
        </button>
      )}
      <button
        type="button"
        title="View history"
        aria-label={`View history of ${drive.drive_name}`}
        aria-expanded={historyOpen}
        onClick={() => onToggleHistory(drive)}
        className="rounded-md p-1 text-kelv-muted hover:bg-kelv-surface-lighter hover:text-kelv-text"
      >
        <Chevron className="h-4 w-4" aria-hidden="true" />
      </button>
    </div>
  );
}

/** One row per drive, with its holder and actions; the open history under its row. */
export function DriveTable({ drives, hasContractors, history, onCheckOut, onCheckIn, onToggleHistory }: DriveTableProps) {
  return (
    <section aria-label="Drive Fleet" className="rounded-lg border border-kelv-surface-lighter bg-kelv-surface p-4">
      <h2 className="mb-3 flex items-center gap-2 text-lg font-bold text-kelv-text">
        <HardDrive className="h-5 w-5 text-kelv-yellow" aria-hidden="true" />
        Drive Fleet
      </h2>
      {drives.length === 0 ? (
        <p className="text-sm text-kelv-muted">No drive profiles found. Scan some drives first.</p>
      ) : (
        <div className="overflow-x-auto">
          <table className="w-full text-left text-sm">
            <thead>
              <tr className="border-b border-kelv-surface-lighter text-xs tracking-wider text-kelv-muted uppercase">
                {HEADINGS.map((heading) => (
                  <th key={heading} scope="col" className="px-3 py-2 font-medium">
                    {heading}
                  </th>
                ))}
              </tr>
            </thead>
            <tbody>
              {drives.map((drive) => {
                const out = isCheckedOut(drive);
                const historyOpen = history?.drive === drive.drive_name;
                return (
                  <Fragment key={drive.drive_name}>
                    <tr className="border-b border-kelv-surface-lighter/50">
                      <th scope="row" className="px-3 py-2 font-semibold text-kelv-text">
                        <span className="flex items-center gap-2">
                          <HardDrive className={`h-4 w-4 ${out ? "text-kelv-yellow" : "text-kelv-success"}`} aria-hidden="true" />
                          {drive.drive_name}
                        </span>
                      </th>
                      <td className="px-3 py-2">
                        {out ? (
                          <span className="rounded-full bg-kelv-yellow/15 px-2 py-0.5 text-xs font-semibold text-kelv-yellow">
                            {drive.assigned_to}
                          </span>
                        ) : (
                          <span className="rounded-full bg-kelv-success/15 px-2 py-0.5 text-xs font-semibold text-kelv-success">
                            Available
                          </span>
                        )}
                      </td>
                      {drive.scanned_at !== null ? (
                        <>
                          <td className="px-3 py-2 text-kelv-text">{formatCount(drive.total_files)}</td>
                          <td className="px-3 py-2 text-kelv-text">{formatSize(drive.total_size_bytes)}</td>
                          <td className="px-3 py-2 text-kelv-text">{formatCount(drive.karaoke_count)}</td>
                          <td className="px-3 py-2 text-kelv-text">{formatCount(drive.music_video_count)}</td>
                          <td className="px-3 py-2 text-kelv-muted">{datePart(drive.scanned_at)}</td>
                        </>
                      ) : (
                        // Out without a profile: nothing scanned to show.
                        Array.from({ length: 5 }, (_, cell) => (
                          <td key={cell} className="px-3 py-2 text-kelv-muted">
                            —
                          </td>
                        ))
                      )}
                      <td className="px-3 py-2">
                        <Actions
                          drive={drive}
                          hasContractors={hasContractors}
                          historyOpen={historyOpen}
                          onCheckOut={onCheckOut}
                          onCheckIn={onCheckIn}
                          onToggleHistory={onToggleHistory}
                        />
                      </td>
                    </tr>
                    {historyOpen && history !== null && <HistoryRow history={history} columns={HEADINGS.length} />}
                  </Fragment>
                );
              })}
            </tbody>
          </table>
        </div>
      )}
    </section>
  );
}
