import { RefreshCw } from "lucide-react";
import { useRowWindow } from "@/hooks/use-row-window";
import { formatLocalDateTime } from "@/lib/dates";
import { formatSize } from "@/lib/format";
import type { NewFile, WatchFolder } from "@/types/records";

const ROW_HEIGHT = 32;

export interface WatchFolderCardProps {
  folder: WatchFolder;
  /** The new files of this folder's last check in this tab, or null before one. */
  found: readonly NewFile[] | null;
  checking: boolean;
  onCheck: () => void;
}

/** One watch folder: its label, path, new-file badge and last check, with "Check Now" and what it found. */
export function WatchFolderCard({ folder, found, checking, onCheck }: WatchFolderCardProps) {
  return (
    <li
      aria-label={folder.label}
      className="rounded-lg border border-kelv-surface-lighter bg-kelv-surface p-4"
    >
      <div className="flex items-start justify-between gap-3">
        <div className="min-w-0">
          <div className="flex items-center gap-2">
            <p className="truncate font-bold text-kelv-text">{folder.label}</p>
            {folder.new_files_count > 0 && (
              <span className="rounded-full bg-kelv-yellow/15 px-2 py-0.5 text-xs font-semibold text-kelv-yellow">
                {folder.new_files_count} new
              </span>
            )}
          </div>
          <p className="truncate font-mono text-xs text-kelv-muted" title={folder.path}>
            {folder.path}
          </p>
          {folder.last_checked !== null && (
            <p className="mt-1 text-xs text-kelv-muted">Last checked: {formatLocalDateTime(folder.last_checked)}</p>
          )}
        </div>
        <button
          type="button"
          onClick={onCheck}
          disabled={checking}
          className="flex shrink-0 items-center gap-2 rounded-md border border-kelv-surface-lighter px-3 py-1.5 text-sm text-kelv-text hover:bg-kelv-surface-light disabled:opacity-50"
        >
          <RefreshCw className={`h-4 w-4 ${checking ? "animate-spin" : ""}`} aria-hidden="true" />
          Check Now
        </button>
      </div>
      {found !== null && <FoundFiles files={found} />}
    </li>
  );
}

function FoundFiles({ files }: { files: readonly NewFile[] }) {
  if (files.length === 0) {
    return <p className="mt-3 text-sm text-kelv-success">No new files detected.</p>;
  }
  return <FoundList files={files} />;
}

/** A short scrolling list; only the rows in sight are rendered. */
function FoundList({ files }: { files: readonly NewFile[] }) {
  const { window: shown, viewportRef, onScroll } = useRowWindow(files.length, ROW_HEIGHT);
  return (
    <div
      ref={viewportRef}
      onScroll={onScroll}
      aria-label="New files"
      className="mt-3 max-h-40 overflow-y-auto rounded-md border border-kelv-surface-lighter"
    >
      <ul style={{ paddingTop: shown.before, paddingBottom: shown.after }}>
        {files.slice(shown.start, shown.end).map((file, offset) => (
          <li
            key={shown.start + offset}
            style={{ height: ROW_HEIGHT }}
            className="flex items-center justify-between gap-3 border-b border-kelv-surface-lighter px-3 text-sm"
          >
            <span className="truncate text-kelv-text" title={file.path}>
              {file.filename}
            </span>
            <span className="shrink-0 text-xs text-kelv-muted">{formatSize(file.size_bytes)}</span>
          </li>
        ))}
      </ul>
    </div>
  );
}
