import { useEffect, useId, useRef, type ReactNode } from "react";
import type { Contractor } from "@/types/records";

export interface CheckOutDialogProps {
  driveName: string;
  contractors: readonly Contractor[];
  contractorId: string;
  notes: string;
  busy: boolean;
  onContractorChange: (id: string) => void;
  onNotesChange: (notes: string) => void;
  onCancel: () => void;
  onConfirm: () => void;
  /** Shown inside the dialog, above its buttons (the view's error box while it is open). */
  children?: ReactNode;
}

/** The modal that checks one drive out to a chosen contractor, with optional notes. */
export function CheckOutDialog({
  driveName,
  contractors,
  contractorId,
  notes,
  busy,
  onContractorChange,
  onNotesChange,
  onCancel,
  onConfirm,
  children,
}: CheckOutDialogProps) {
  const titleId = useId();
  const choiceId = useId();
  const notesId = useId();
  const choice = useRef<HTMLSelectElement>(null);

  useEffect(() => {
    choice.current?.focus();
  }, []);

  return (
    <div
      className="fixed inset-0 z-50 flex items-center justify-center bg-black/70 p-4"
      onKeyDown={(event) => {
        if (event.key === "Escape") onCancel();
      }}
    >
      <div
        role="dialog"
        aria-modal="true"
        aria-labelledby={titleId}
        className="w-full max-w-md rounded-lg border border-kelv-surface-lighter bg-kelv-surface p-6 shadow-xl"
      >
        <h2 id={titleId} className="mb-2 text-lg font-bold text-kelv-yellow">
          Check Out Drive
        </h2>
        <p className="mb-4 text-sm text-kelv-muted">
          Assigning <strong className="text-kelv-text">{driveName}</strong> to a contractor DJ.
        </p>
        <label htmlFor={choiceId} className="mb-1 block text-sm text-kelv-muted">
          Contractor DJ
        </label>
        <select
          id={choiceId}
          ref={choice}
          className="kelv-input mb-4 w-full"
          value={contractorId}
          onChange={(event) => onContractorChange(event.target.value)}
        >
          <option value="">Select a DJ...</option>
          {contractors.map((contractor) => (
            <option key={contractor.id} value={contractor.id}>
              {contractor.name}
            </option>
          ))}
        </select>
        <label htmlFor={notesId} className="mb-1 block text-sm text-kelv-muted">
          Notes (optional)
        </label>
        <input
          id={notesId}
          type="text"
          className="kelv-input mb-4 w-full"
          placeholder="e.g., Weekend gig at Dallas venue"
          value={notes}
          onChange={(event) => onNotesChange(event.target.value)}
        />
        {children}
        <div className="mt-2 flex justify-end gap-2">
          <button
            type="button"
            onClick={onCancel}
            className="rounded-md px-4 py-2 text-sm text-kelv-muted hover:bg-kelv-surface-lighter hover:text-kelv-text"
          >
            Cancel
          </button>
          <button
            type="button"
            onClick={onConfirm}
            disabled={contractorId === "" || busy}
            className="rounded-md bg-kelv-yellow px-4 py-2 text-sm font-bold text-kelv-black hover:bg-kelv-yellow-dim disabled:opacity-50"
          >
            Check Out
          </button>
        </div>
      </div>
    </div>
  );
}
