import { TriangleAlert } from "lucide-react";

export interface WarningLinesProps {
  warnings: string[];
}

/** Each warning on its own line, in kelv-yellow after a triangle. */
export function WarningLines({ warnings }: WarningLinesProps) {
  return (
    <>
      {warnings.map((warning, index) => (
        <p key={index} className="mt-2 flex items-center gap-2 text-sm text-kelv-yellow">
          <TriangleAlert className="h-4 w-4 shrink-0" aria-hidden="true" />
          {warning}
        </p>
      ))}
    </>
  );
}
