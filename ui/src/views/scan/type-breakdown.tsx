import { ExternalLink, Folder } from "lucide-react";
import { useToast } from "@/hooks/use-toast";
import { formatCount, formatSize } from "@/lib/format";
import { rejectionText } from "@/shell/invoke";
import { fileTarget, openPath } from "@/shell/opener";
import type { TypeFolderEntry } from "@/types/records";

export interface TypeBreakdownProps {
  label: string;
  entries: readonly TypeFolderEntry[];
}

/** The folders of one media type, each with a button that opens it (a failure shows in an error toast). */
export function TypeBreakdown({ label, entries }: TypeBreakdownProps) {
  const { toast } = useToast();
  return (
    <section aria-label={`${label} folders`} className="mt-3 rounded-lg border border-kelv-surface-lighter bg-kelv-surface p-3">
      <ul className="space-y-1">
        {entries.map((row, index) => (
          <li key={`${row.folder_path}\u0000${index}`} className="flex items-center gap-3 text-sm">
            <Folder className="h-4 w-4 text-kelv-yellow" aria-hidden="true" />
            <span className="flex-1 truncate text-kelv-text">{row.folder_name}</span>
            <span className="text-kelv-muted">{formatCount(row.file_count)}</span>
            <span className="w-20 text-right text-kelv-muted">{formatSize(row.total_bytes)}</span>
            <button
              type="button"
              title="Open in Finder"
              aria-label="Open in Finder"
              className="text-kelv-muted hover:text-kelv-text"
              onClick={() =>
                void openPath(fileTarget(row.folder_path)).catch((reason: unknown) => toast("error", rejectionText(reason)))
              }
            >
              <ExternalLink className="h-4 w-4" aria-hidden="true" />
            </button>
          </li>
        ))}
      </ul>
    </section>
  );
}
