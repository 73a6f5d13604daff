import type { ReactNode } from "react";

/** The danger box in which a view shows the text of a failed action. */
export function DangerBox({ children }: { children: ReactNode }) {
  return (
    <div role="alert" className="mb-4 rounded-md border border-kelv-danger/40 bg-kelv-danger/15 p-3 text-sm text-kelv-danger">
      {children}
    </div>
  );
}
