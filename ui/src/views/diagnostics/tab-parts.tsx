import type { ReactNode } from "react";
import { DangerBox } from "@/components/ui/danger-box";
import { PrimaryButton } from "@/components/ui/primary-button";

/** A failure's text in a danger box under the control that started the call; nothing without one. */
export function FailureBox({ error }: { error: string | null }) {
  if (error === null) return null;
  return (
    <div className="mt-3">
      <DangerBox>{error}</DangerBox>
    </div>
  );
}

export interface RunButtonProps {
  onClick: () => void;
  disabled?: boolean;
  /** Disables the button and shows its spinner. */
  busy: boolean;
  children: ReactNode;
  /** The failure's text, shown in a danger box under the button. */
  error: string | null;
}

/** A tab's action: the button, with a spinner while it runs, and its failure under it. */
export function RunButton({ onClick, disabled = false, busy, children, error }: RunButtonProps) {
  return (
    <div>
      <PrimaryButton onClick={onClick} disabled={disabled || busy} busy={busy}>
        {children}
      </PrimaryButton>
      <FailureBox error={error} />
    </div>
  );
}

/** The panel every tab sits in. */
export const tabPanel = "rounded-lg border border-kelv-surface-lighter bg-kelv-surface p-6";

/** A result that found nothing wrong, in a success box. */
export function SuccessBox({ children }: { children: ReactNode }) {
  return (
    <div role="status" className="mt-6 rounded-lg border border-kelv-success/40 bg-kelv-success/10 p-4 text-sm text-kelv-success">
      {children}
    </div>
  );
}
