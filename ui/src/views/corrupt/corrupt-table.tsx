import { ShieldAlert, Trash2 } from "lucide-react";
import { useRowWindow } from "@/hooks/use-row-window";
import { formatCount, formatSize } from "@/lib/format";
import type { CorruptFile } from "@/types/records";
import type { SortKey, SortOrder } from "@/views/corrupt/corrupt-figures";

const ROW_HEIGHT = 52;

const HEADERS: { key: SortKey; label: string; className: string }[] = [
  { key: "filename", label: "Filename", className: "text-left" },
  { key: "size_bytes", label: "Size", className: "text-right" },
  { key: "extension", label: "Ext", className: "text-left" },
  { key: "media_type", label: "Type", className: "text-left" },
];

export interface CorruptTableProps {
  /** The files in the table's order. */
  files: readonly CorruptFile[];
  selected: ReadonlySet<string>;
  sort: SortOrder;
  busy: boolean;
  onSort: (key: SortKey) => void;
  onToggle: (id: string) => void;
  onToggleAll: () => void;
  onQuarantineSelected: () => void;
  onDeleteSelected: () => void;
  onQuarantine: (file: CorruptFile) => void;
  onDelete: (file: CorruptFile) => void;
}

/** The flagged files with their selection and actions; only the rows in sight are rendered. */
export function CorruptTable(props: CorruptTableProps) {
  const { files, selected, sort, busy } = props;
  const { window: shown, viewportRef, onScroll } = useRowWindow(files.length, ROW_HEIGHT);
  const allSelected = files.length > 0 && files.every((file) => selected.has(file.id));
  const count = selected.size;

  return (
    <section aria-label="Corrupt files">
      <div className="mb-3 flex flex-wrap items-center gap-3">
        <label className="flex items-center gap-2 text-sm text-kelv-text">
          <input type="checkbox" checked={allSelected} onChange={props.onToggleAll} className="h-4 w-4 accent-kelv-yellow" />
          Select All ({formatCount(files.length)})
        </label>
        {count > 0 && (
          <>
            <span className="text-sm font-semibold text-kelv-yellow">{formatCount(count)} selected</span>
            <button
              type="button"
              disabled={busy}
              onClick={props.onQuarantineSelected}
              className="rounded-md bg-kelv-yellow px-3 py-1.5 text-sm font-bold text-kelv-black hover:bg-kelv-yellow-dim disabled:opacity-50"
            >
              Quarantine ({formatCount(count)})
            </button>
            <button
              type="button"
              disabled={busy}
              onClick={props.onDeleteSelected}
              className="rounded-md bg-kelv-danger px-3 py-1.5 text-sm font-bold text-white hover:opacity-90 disabled:opacity-50"
            >
              Delete ({formatCount(count)})
            </button>
            {busy && (
              <span
                className="h-4 w-4 animate-spin rounded-full border-2 border-kelv-muted/30 border-t-kelv-yellow"
                role="progressbar"
                aria-label="Working"
              />
            )}
          </>
        )}
      </div>

      <div
        ref={viewportRef}
        onScroll={onScroll}
        className="max-h-[60vh] overflow-y-auto rounded-lg border border-kelv-surface-lighter"
      >
        <table className="w-full table-fixed text-sm">
          <thead className="sticky top-0 z-10 bg-kelv-surface text-kelv-muted">
            <tr>
              <th className="w-10 px-3 py-2">
                <span className="sr-only">Selected</span>
              </th>
              {HEADERS.map((header) => {
                const current = sort.key === header.key;
                return (
                  <th
                    key={header.key}
                    className={`px-3 py-2 ${header.className} ${header.key === "filename" ? "" : "w-28"}`}
                    aria-sort={current ? (sort.direction === "asc" ? "ascending" : "descending") : undefined}
                  >
                    <button
                      type="button"
                      onClick={() => props.onSort(header.key)}
                      className={`font-semibold ${current ? "text-kelv-yellow" : "hover:text-kelv-text"}`}
                    >
                      {header.label}
                      {current ? (sort.direction === "asc" ? " ↑" : " ↓") : ""}
                    </button>
                  </th>
                );
              })}
              <th className="w-24 px-3 py-2 text-right">Actions</th>
            </tr>
          </thead>
          <tbody>
            {shown.before > 0 && <tr aria-hidden="true" style={{ height: shown.before }} />}
            {files.slice(shown.start, shown.end).map((file) => {
              const isSelected = selected.has(file.id);
              return (
                <tr
                  key={file.id}
                  style={{ height: ROW_HEIGHT }}
                  className={`border-t border-kelv-surface-lighter ${isSelected ? "bg-kelv-blue/10" : ""}`}
                >
                  <td className="px-3">
                    <input
                      type="checkbox"
                      aria-label={`Select ${file.filename}`}
                      checked={isSelected}
                      onChange={() => props.onToggle(file.id)}
                      className="h-4 w-4 accent-kelv-yellow"
                    />
                  </td>
                  <td className="min-w-0 px-3">
                    <div className="truncate text-kelv-text" title={file.filename}>
                      {file.filename}
                    </div>
                    <div className="truncate font-mono text-xs text-kelv-muted" title={file.path}>
                      {file.path}
                    </div>
                  </td>
                  <td className={`px-3 text-right ${file.size_bytes === 0 ? "text-kelv-danger" : "text-kelv-yellow"}`}>
                    {formatSize(file.size_bytes)}
                  </td>
                  <td className="truncate px-3 text-kelv-muted">.{file.extension}</td>
                  <td className="truncate px-3 text-kelv-muted">{file.media_type}</td>
                  <td className="px-3 text-right">
                    <button
                      type="button"
                      title="Quarantine"
                      aria-label="Quarantine"
                      onClick={() => props.onQuarantine(file)}
                      className="mr-2 text-kelv-yellow hover:opacity-80"
                    >
                      <ShieldAlert className="h-4 w-4" aria-hidden="true" />
                    </button>
                    <button
                      type="button"
                      title="Delete"
                      aria-label="Delete"
                      onClick={() => props.onDelete(file)}
                      className="text-kelv-danger hover:opacity-80"
                    >
                      <Trash2 className="h-4 w-4" aria-hidden="true" />
                    </button>
                  </td>
                </tr>
              );
            })}
            {shown.after > 0 && <tr aria-hidden="true" style={{ height: shown.after }} />}
          </tbody>
        </table>
      </div>
    </section>
  );
}
