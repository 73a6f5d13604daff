import { useState } from "react";
import { CircleCheck, TriangleAlert } from "lucide-react";
import { useToast } from "@/hooks/use-toast";
import { invoke, rejectionText } from "@/shell/invoke";
import type { FolderWarning } from "@/types/records";
import {
  fixedNameForIssues,
  folderIssueLabel,
  isFixableIssue,
  listedWarnings,
  renamedPath,
  siblingPath,
} from "@/views/scan/scan-figures";

export interface FolderIssuesProps {
  drivePath: string;
  warnings: readonly FolderWarning[];
}

interface Rename {
  from: string;
  to: string;
}

/**
 * "Folder Name Issues ({n})" with a rename fix for the white-space kinds. A
 * fix applies every white-space rule the folder's warnings name in one
 * rename and marks all its rows fixed; the paths of the warnings below a
 * renamed folder follow it.
 */
export function FolderIssues({ drivePath, warnings }: FolderIssuesProps) {
  const { toast } = useToast();
  const [renames, setRenames] = useState<readonly Rename[]>([]);
  // Fixed folders by their path as scanned.
  const [fixed, setFixed] = useState<ReadonlySet<string>>(new Set());
  const listed = listedWarnings(warnings).map((warning) => ({
    ...warning,
    scannedPath: warning.path,
    path: renames.reduce((path, rename) => renamedPath(path, rename.from, rename.to), warning.path),
  }));
  if (listed.length === 0) return null;

  const fix = async (warning: (typeof listed)[number]) => {
    const rows = listed.filter((other) => other.path === warning.path);
    const issues = rows.map((other) => other.issue);
    const newName = fixedNameForIssues(issues, warning.folder_name);
    if (newName === null) return;
    const newPath = siblingPath(warning.path, newName);
    try {
      await invoke("wizard_rename_folder", { drivePath, oldPath: warning.path, newName });
      toast("success", `Fixed: ${warning.folder_name} → ${newName}`);
      setRenames((done) => [...done, { from: warning.path, to: newPath }]);
      setFixed((done) => new Set([...done, ...rows.map((row) => row.scannedPath)]));
    } catch (reason) {
      toast("error", rejectionText(reason));
    }
  };

  return (
    <section aria-label="Folder Name Issues" className="mt-6">
      <h2 className="mb-3 text-lg font-bold text-kelv-text">Folder Name Issues ({listed.length})</h2>
      <ul className="space-y-2">
        {listed.map((warning, index) => {
          const done = fixed.has(warning.scannedPath);
          return (
            <li
              key={`${warning.path}\u0000${warning.issue}\u0000${index}`}
              data-path={warning.path}
              className={`flex items-start gap-3 rounded-lg border bg-kelv-surface p-3 ${
                done ? "border-kelv-success opacity-60" : "border-kelv-surface-lighter"
              }`}
            >
              {done ? (
                <CircleCheck className="mt-0.5 h-4 w-4 shrink-0 text-kelv-success" aria-label="Fixed" />
              ) : (
                <TriangleAlert className="mt-0.5 h-4 w-4 shrink-0 text-kelv-yellow" aria-hidden="true" />
              )}
              <div className="min-w-0 flex-1">
                <div className="mb-1 flex flex-wrap items-center gap-2">
                  <span className="rounded bg-kelv-yellow/15 px-2 py-0.5 text-xs font-semibold text-kelv-yellow">
                    {folderIssueLabel(warning.issue)}
                  </span>
                  <code className="rounded bg-kelv-surface-light px-1.5 text-sm whitespace-pre">{warning.folder_name}</code>
                </div>
                <div className="text-sm text-kelv-text">{warning.description}</div>
                <div className="truncate font-mono text-xs text-kelv-muted">{warning.path}</div>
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
            </li>
          );
        })}
      </ul>
    </section>
  );
}
