import { XCircle } from "lucide-react";

/** The danger box of the view: a failed action's text, unchanged. */
export function ErrorPanel({ text }: { text: string }) {
  return (
    <div role="alert" className="mt-4 rounded-lg border border-kelv-danger/40 bg-kelv-danger/10 p-4">
      <div className="mb-1 flex items-center gap-2 font-semibold text-kelv-danger">
        <XCircle className="h-4 w-4" aria-hidden="true" />
        Error
      </div>
      <div className="text-sm break-words whitespace-pre-wrap text-kelv-danger">{text}</div>
    </div>
  );
}
