import { useEffect, useRef, useState, type ComponentType, type ReactNode } from "react";
import { ChevronDown, ChevronRight, Loader2 } from "lucide-react";
import { FailedItemsList } from "@/components/failed-items-list";
import type { FailedItem } from "@/lib/failed-items";

export type OrganizeAccent = "yellow" | "blue" | "danger" | "success" | "muted";

export const TEXT_ACCENTS: Record<OrganizeAccent, string> = {
  yellow: "text-kelv-yellow",
  blue: "text-kelv-blue",
  danger: "text-kelv-danger",
  success: "text-kelv-success",
  muted: "text-kelv-muted",
};

const BORDER_ACCENTS: Record<OrganizeAccent, string> = {
  yellow: "border-kelv-yellow/30",
  blue: "border-kelv-blue/30",
  danger: "border-kelv-danger/30",
  success: "border-kelv-success/30",
  muted: "border-kelv-muted/30",
};

const BUTTON_ACCENTS: Record<OrganizeAccent, string> = {
  yellow: "bg-kelv-yellow text-kelv-black hover:bg-kelv-yellow-dim",
  blue: "bg-kelv-blue text-white hover:bg-kelv-blue-dim",
  danger: "bg-kelv-danger text-white hover:bg-kelv-danger/80",
  success: "bg-kelv-success text-kelv-black hover:bg-kelv-success/80",
  muted: "bg-kelv-surface-lighter text-kelv-text hover:bg-kelv-surface-light",
};

type Icon = ComponentType<{ className?: string }>;

export interface TileProps {
  icon: Icon;
  label: string;
  value: ReactNode;
  detail: ReactNode;
  accent: OrganizeAccent;
}

/** A summary tile: icon and small label, the value, a small detail line. */
export function Tile({ icon: TileIcon, label, value, detail, accent }: TileProps) {
  return (
    <div
      role="group"
      aria-label={label}
      className={`rounded-lg border bg-kelv-surface-light p-4 ${BORDER_ACCENTS[accent]} ${TEXT_ACCENTS[accent]}`}
    >
      <div className="mb-1 flex items-center gap-1.5 text-xs font-medium tracking-wider text-kelv-muted uppercase">
        <TileIcon className="h-3.5 w-3.5 opacity-60" aria-hidden="true" />
        <span>{label}</span>
      </div>
      <div className="text-2xl font-bold">{value}</div>
      <div className="text-xs text-kelv-muted">{detail}</div>
    </div>
  );
}

export interface SectionProps {
  icon: Icon;
  title: string;
  badge: ReactNode;
  accent: OrganizeAccent;
  children: ReactNode;
}

/** A collapsible section of findings; it starts open. */
export function Section({ icon: SectionIcon, title, badge, accent, children }: SectionProps) {
  const [open, setOpen] = useState(true);
  return (
    <section aria-label={title} className="mb-4 rounded-lg border border-kelv-surface-lighter bg-kelv-surface">
      <h2>
        <button
          type="button"
          aria-expanded={open}
          onClick={() => setOpen((shown) => !shown)}
          className="flex w-full items-center gap-2 px-4 py-3 text-left"
        >
          {open ? (
            <ChevronDown className="h-4 w-4 text-kelv-muted" aria-hidden="true" />
          ) : (
            <ChevronRight className="h-4 w-4 text-kelv-muted" aria-hidden="true" />
          )}
          <SectionIcon className={`h-5 w-5 ${TEXT_ACCENTS[accent]}`} aria-hidden="true" />
          <span className="flex-1 font-semibold text-kelv-text">{title}</span>
          <span className={`rounded-full bg-kelv-surface-lighter px-2.5 py-0.5 text-xs ${TEXT_ACCENTS[accent]}`}>
            {badge}
          </span>
        </button>
      </h2>
      {open && <div className="border-t border-kelv-surface-lighter px-4 py-3">{children}</div>}
    </section>
  );
}

export interface ActionButtonProps {
  /**
   * The action; the button shows a spinner and is disabled until it settles.
   * What it answers it could not do is listed under the button until it runs again.
   */
  onRun: () => Promise<FailedItem[] | void>;
  accent?: OrganizeAccent;
  icon?: Icon;
  disabled?: boolean;
  children: ReactNode;
}

/** A section's clean-up action, busy while its promise runs, with the items it could not handle. */
export function ActionButton({ onRun, accent = "danger", icon: ButtonIcon, disabled = false, children }: ActionButtonProps) {
  const [busy, setBusy] = useState(false);
  const [failures, setFailures] = useState<FailedItem[]>([]);
  const live = useRef(true);
  useEffect(() => {
    live.current = true;
    return () => {
      live.current = false;
    };
  }, []);

  const run = async () => {
    setBusy(true);
    setFailures([]);
    try {
      const failed = await onRun();
      if (live.current && failed !== undefined) setFailures(failed);
    } finally {
      if (live.current) setBusy(false);
    }
  };

  return (
    <>
      <button
        type="button"
        onClick={() => void run()}
        disabled={busy || disabled}
        className={`mt-3 flex items-center gap-2 rounded-md px-4 py-2 text-sm font-semibold disabled:opacity-50 ${BUTTON_ACCENTS[accent]}`}
      >
        {busy ? (
          <Loader2 className="h-4 w-4 animate-spin" aria-hidden="true" />
        ) : (
          ButtonIcon !== undefined && <ButtonIcon className="h-4 w-4" aria-hidden="true" />
        )}
        {children}
      </button>
      <FailedItemsList title="Failed items" items={failures} />
    </>
  );
}

/** A small rounded label (a folder and its count, say). */
export function Chip({ children, accent = "muted" }: { children: ReactNode; accent?: OrganizeAccent }) {
  return (
    <span className={`rounded-full bg-kelv-surface-lighter px-2 py-0.5 text-xs ${TEXT_ACCENTS[accent]}`}>{children}</span>
  );
}
