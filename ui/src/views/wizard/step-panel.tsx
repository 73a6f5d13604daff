import type { ComponentType, ReactNode } from "react";
import { ArrowLeft, ArrowRight, Loader2, Trash2 } from "lucide-react";
import { formatSize } from "@/lib/format";

export type RowAccent = "danger" | "yellow" | "muted" | "text";

/** The text colour of each accent. */
export const ROW_ACCENTS: Record<RowAccent, string> = {
  danger: "text-kelv-danger",
  yellow: "text-kelv-yellow",
  muted: "text-kelv-muted",
  text: "text-kelv-text",
};

export interface ItemRowProps {
  name: ReactNode;
  detail?: ReactNode;
  sizeBytes?: number;
  accent: RowAccent;
}

/** A listed item: its name, a muted detail line, and its size when above 0. */
export function ItemRow({ name, detail, sizeBytes = 0, accent }: ItemRowProps) {
  return (
    <li className="flex items-start justify-between gap-3 border-b border-kelv-surface-lighter/50 py-2 last:border-0">
      <div className="min-w-0">
        <div className={`truncate text-sm font-medium whitespace-pre ${ROW_ACCENTS[accent]}`}>{name}</div>
        {detail !== undefined && <div className="truncate text-xs text-kelv-muted">{detail}</div>}
      </div>
      {sizeBytes > 0 && <div className="shrink-0 text-sm text-kelv-muted">{formatSize(sizeBytes)}</div>}
    </li>
  );
}

export interface MainAction {
  label: string;
  busy: boolean;
  onClick: () => void;
}

export interface StepPanelProps {
  icon: ComponentType<{ className?: string }>;
  title: string;
  description: string;
  /** The message shown instead of the list when there is nothing to review. */
  emptyMessage?: string;
  empty?: boolean;
  hint?: ReactNode;
  mainAction?: MainAction;
  /** Shown under the list, above the buttons (what the last action could not do). */
  footer?: ReactNode;
  onBack: () => void;
  onNext: () => void;
  children?: ReactNode;
}

/** One review step: heading, the list or the empty message, and the button row. */
export function StepPanel({
  icon: Icon,
  title,
  description,
  emptyMessage,
  empty = false,
  hint,
  mainAction,
  footer,
  onBack,
  onNext,
  children,
}: StepPanelProps) {
  return (
    <section aria-label={title} className="rounded-lg border border-kelv-surface-lighter bg-kelv-surface p-6">
      <div className="mb-4 flex items-start gap-3">
        <Icon className="mt-1 h-6 w-6 shrink-0 text-kelv-yellow" aria-hidden="true" />
        <div>
          <h2 className="text-lg font-bold text-kelv-text">{title}</h2>
          <p className="text-sm text-kelv-muted">{description}</p>
        </div>
      </div>
      {empty ? (
        <div className="rounded-md border border-kelv-success/30 bg-kelv-success/10 p-4 text-sm text-kelv-success">
          {emptyMessage}
        </div>
      ) : (
        <>
          <div className="max-h-96 overflow-y-auto rounded-md border border-kelv-surface-lighter bg-kelv-surface-light p-3">
            {children}
          </div>
          {hint !== undefined && <p className="mt-3 text-xs text-kelv-muted">{hint}</p>}
        </>
      )}
      {footer}
      <div className="mt-6 flex items-center justify-between gap-3">
        <button
          type="button"
          onClick={onBack}
          className="flex items-center gap-1 rounded-md bg-kelv-surface-light px-4 py-2 text-sm text-kelv-text hover:bg-kelv-surface-lighter"
        >
          <ArrowLeft className="h-4 w-4" aria-hidden="true" /> Back
        </button>
        <div className="flex items-center gap-3">
          {mainAction !== undefined && !empty && (
            <button
              type="button"
              onClick={mainAction.onClick}
              disabled={mainAction.busy}
              className="flex items-center gap-2 rounded-md bg-kelv-danger px-4 py-2 text-sm font-semibold text-white hover:bg-kelv-danger/80 disabled:opacity-50"
            >
              {mainAction.busy ? (
                <Loader2 className="h-4 w-4 animate-spin" aria-hidden="true" />
              ) : (
                <Trash2 className="h-4 w-4" aria-hidden="true" />
              )}
              {mainAction.label}
            </button>
          )}
          <button
            type="button"
            onClick={onNext}
            className="flex items-center gap-1 rounded-md bg-kelv-yellow px-4 py-2 text-sm font-semibold text-kelv-black hover:bg-kelv-yellow-dim"
          >
            Next Step <ArrowRight className="h-4 w-4" aria-hidden="true" />
          </button>
        </div>
      </div>
    </section>
  );
}
