import { useMemo, useState } from "react";
import { CircleCheck, TriangleAlert } from "lucide-react";
import { VirtualList } from "@/components/ui/virtual-list";
import { useToast } from "@/hooks/use-toast";
import { formatCount } from "@/lib/format";
import { renameFailureType } from "@/lib/merge-report";
import { markedWhiteSpace } from "@/lib/renames";
import { invoke, rejectionText } from "@/shell/invoke";
import type { FolderWarning } from "@/types/records";
import {
  fixedNameForIssues,
  fixedToast,
  folderIssueLabel,
  isFixableIssue,
  listedWarnings,
  renamedPath,
  siblingPath,
  type ShortenedWarnings,
} from "@/views/scan/scan-figures";

export interface FolderIssuesProps {
  drivePath: string;
  warnings: readonly FolderWarning[];
  /** The true counts when only the first warnings were kept. */
  shortened?: ShortenedWarnings | null;
}

/** Each issue's card is this high (with the gap below it), so that any number of them scroll smoothly. */
const ROW_HEIGHT = 96;

interface Rename {
  from: string;
  to: string;
}

/** A listed warning at its path after the renames, with the path it was scanned at. */
type ListedWarning = FolderWarning & { scannedPath: string };

/**
 * "Folder Name Issues ({n})" with a rename fix for the white-space kinds. A
 * fix applies every white-space rule the folder's warnings name in one
 * rename and marks all its rows fixed; the paths of the warnings below a
 * renamed folder follow it.
 */
export function FolderIssues({ drivePath, warnings, shortened = null }: FolderIssuesProps) {
  const { toast } = useToast();
  const [renames, setRenames] = useState<readonly Rename[]>([]);
  // Fixed folders by their path as scanned.
  const [fixed, setFixed] = useState<ReadonlySet<string>>(new Set());
  const listed = useMemo<ListedWarning[]>(
    () =>
      listedWarnings(warnings).map((warning) => ({
        ...warning,
        scannedPath: warning.path,
        path: renames.reduce((path, rename) => renamedPath(path, rename.from, rename.to), warning.path),
      })),
    [warnings, renames],
  );
  const count = shortened?.listed ?? listed.length;
  if (count === 0) return null;

  const fix = async (warning: ListedWarning) => {
    const rows = listed.filter((other) => other.path === warning.path);
    const newName = fixedNameForIssues(
      rows.map((row) => row.issue),
      warning.folder_name,
    );
    if (newName === null) return;
    const newPath = siblingPath(warning.path, newName);
    try {
      const answer = await invoke("wizard_rename_folder", { drivePath, oldPath: warning.path, newName });
      toast("success", fixedToast(warning.folder_name, newName, answer));
      setRenames((done) => [...done, { from: warning.path, to: newPath }]);
      setFixed((done) => new Set([...done, ...rows.map((row) => row.scannedPath)]));
    } catch (reason) {
      const text = rejectionText(reason);
      toast(renameFailureType(text), text);
    }
  };

  return (
    <section aria-label="Folder Name Issues" className="mt-6">
      <h2 className="mb-3 text-lg font-bold text-kelv-text">Folder Name Issues ({count})</h2>
      {shortened !== null && listed.length < count && (
        <p role="note" className="mb-3 rounded-md border border-kelv-blue/30 bg-kelv-blue/10 p-3 text-sm text-kelv-blue">
          This list was shortened: the whole result was too large to keep after the scan, so the first{" "}
          {formatCount(listed.length)} of {formatCount(count)} issues are shown. Scan the drive again to see them all.
        </p>
      )}
      <VirtualList
        items={listed}
        rowHeight={ROW_HEIGHT}
        maxHeight="70vh"
        label="Folder name issues"
        rowKey={(warning, index) => `${warning.path}\u0000${warning.issue}\u0000${index}`}
        renderRow={(warning) => {
          const done = fixed.has(warning.scannedPath);
          return (
            <div className="h-full pb-2" data-path={warning.path}>
              <div
                className={`flex h-full items-start gap-3 rounded-lg border bg-kelv-surface p-3 ${
                  done ? "border-kelv-success opacity-60" : "border-kelv-surface-lighter"
                }`}
              >
                {done ? (
                  <CircleCheck className="mt-0.5 h-4 w-4 shrink-0 text-kelv-success" aria-label="Fixed" />
                ) : (
                  <TriangleAlert className="mt-0.5 h-4 w-4 shrink-0 text-kelv-yellow" aria-hidden="true" />
                )}
                <div className="min-w-0 flex-1">
                  <div className="mb-1 flex min-w-0 items-center gap-2">
                    <span className="shrink-0 rounded bg-kelv-yellow/15 px-2 py-0.5 text-xs font-semibold text-kelv-yellow">
                      {folderIssueLabel(warning.issue)}
                    </span>
                    <code className="truncate rounded bg-kelv-surface-light px-1.5 text-sm whitespace-pre" title={warning.folder_name}>
                      {markedWhiteSpace(warning.folder_name)}
                    </code>
                  </div>
                  <div className="truncate text-sm text-kelv-text" title={warning.description}>
                    {warning.description}
                  </div>
                  <div className="truncate font-mono text-xs text-kelv-muted" title={warning.path}>
                    {warning.path}
                  </div>
                </div>
                {!done && isFixableIssue(warning.issue) && (
                  <button
                    type="button"
                    onClick={() => void fix(warning)}
                    className="shrink-0 rounded-md bg-kelv-surface-light px-3 py-1 text-sm text-kelv-text hover:bg-kelv-surface-lighter"
                  >
                    Fix
                  </button>
                )}
              </div>
            </div>
          );
        }}
      />
    </section>
  );
}
