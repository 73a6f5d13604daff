import { useMemo, useState, type ReactNode } from "react";
import { ArrowRight, Check, ChevronDown, ChevronRight, GitMerge, Trash2, TriangleAlert } from "lucide-react";
import { FailedItemsList } from "@/components/failed-items-list";
import { VirtualList } from "@/components/ui/virtual-list";
import { formatCount, formatSize } from "@/lib/format";
import type { CleanupTarget, DuplicateFolderGroup, ScatteredGroup } from "@/types/records";
import type { CardOutcome, OrganizeActions } from "@/views/organize/organize-actions";
import {
  isStrictlyBelow,
  mergePlan,
  pathsBelow,
  sourceFolderChips,
  sUnlessOne,
} from "@/views/organize/organize-figures";
import { ActionButton, Chip } from "@/views/organize/organize-parts";

const ROW_HEIGHT = 32;
/** Scattered files shown when a group's card is opened. */
const SHOWN_SCATTERED = 100;

interface CardHeaderProps {
  open: boolean;
  onToggle: () => void;
  title: ReactNode;
  detail: ReactNode;
}

/** The button that opens a card; cards start closed. */
function CardHeader({ open, onToggle, title, detail }: CardHeaderProps) {
  return (
    <button type="button" aria-expanded={open} onClick={onToggle} className="flex w-full items-center gap-2 text-left">
      {open ? (
        <ChevronDown className="h-4 w-4 shrink-0 text-kelv-muted" aria-hidden="true" />
      ) : (
        <ChevronRight className="h-4 w-4 shrink-0 text-kelv-muted" aria-hidden="true" />
      )}
      <span className="min-w-0 flex-1 truncate font-medium text-kelv-text">{title}</span>
      <span className="shrink-0 text-xs text-kelv-muted">{detail}</span>
    </button>
  );
}

/** One line of a list: a path or name, its counts at the right. */
function PathRow({ path, files, bytes }: { path: string; files: number; bytes: number }) {
  return (
    <div className="flex h-8 items-center justify-between gap-3 border-b border-kelv-surface-lighter/40 text-xs">
      <span className="min-w-0 truncate font-mono text-kelv-text" title={path}>
        {path}
      </span>
      <span className="shrink-0 text-kelv-muted">
        {files > 0 && `${formatCount(files)} files`}
        {files > 0 && bytes > 0 && " · "}
        {bytes > 0 && formatSize(bytes)}
      </span>
    </div>
  );
}

/** A list of paths of any length: every row drawn only near the viewport. */
export function PathList({ label, paths }: { label: string; paths: readonly { path: string; files: number; bytes: number }[] }) {
  return (
    <VirtualList
      items={paths}
      rowHeight={ROW_HEIGHT}
      maxHeight="20rem"
      label={label}
      rowKey={(item, index) => `${index}:${item.path}`}
      renderRow={(item) => <PathRow path={item.path} files={item.files} bytes={item.bytes} />}
    />
  );
}

export function CleanupTargetCard({ target }: { target: CleanupTarget }) {
  const [open, setOpen] = useState(false);
  const rows = useMemo(
    () => target.items.map((item) => ({ path: item.path, files: item.file_count, bytes: item.size_bytes })),
    [target],
  );
  return (
    <div className="mb-2 rounded-md border border-kelv-surface-lighter bg-kelv-surface-light p-3">
      <CardHeader
        open={open}
        onToggle={() => setOpen((shown) => !shown)}
        title={target.category}
        detail={`${formatCount(target.total_files)} files · ${formatSize(target.total_bytes)}`}
      />
      <p className="mt-1 ml-6 text-xs text-kelv-muted">{target.description}</p>
      {open && (
        <div className="mt-2 ml-6">
          <PathList label={`${target.category} items`} paths={rows} />
        </div>
      )}
    </div>
  );
}

export interface ScatteredCardProps {
  group: ScatteredGroup;
  drivePath: string;
  actions: OrganizeActions;
}

export function ScatteredCard({ group, drivePath, actions }: ScatteredCardProps) {
  const [open, setOpen] = useState(false);
  const { chips, more } = useMemo(() => sourceFolderChips(group.scattered_files), [group]);
  // The button counts the files it sends: the listed files that lie below the drive.
  const movable = useMemo(
    () =>
      pathsBelow(
        group.scattered_files.map((file) => file.path),
        drivePath,
      ).length,
    [group, drivePath],
  );
  const location = group.expected_locations[0];
  const shown = group.scattered_files.slice(0, SHOWN_SCATTERED);
  return (
    <div role="group" aria-label={group.category} className="mb-2 rounded-md border border-kelv-surface-lighter bg-kelv-surface-light p-3">
      <CardHeader
        open={open}
        onToggle={() => setOpen((isOpen) => !isOpen)}
        title={group.category}
        detail={`${formatCount(group.total_files)} files`}
      />
      <p className="mt-1 ml-6 text-xs text-kelv-muted">{group.description}</p>
      <div className="mt-2 ml-6 flex flex-wrap gap-1.5">
        {chips.map((chip) => (
          <Chip key={chip.folder}>
            {chip.folder} ({formatCount(chip.count)})
          </Chip>
        ))}
        {more > 0 && <Chip>+{formatCount(more)} more folders</Chip>}
      </div>
      {open && (
        <div className="mt-2 ml-6">
          <ul aria-label={`${group.category} files`} className="max-h-80 overflow-y-auto">
            {shown.map((file, index) => (
              <li
                key={`${index}:${file.path}`}
                className="flex items-center justify-between gap-3 border-b border-kelv-surface-lighter/40 py-1 text-xs"
              >
                <span className="min-w-0 truncate text-kelv-text" title={file.path}>
                  {file.filename}
                </span>
                <span className="shrink-0 text-kelv-muted">
                  {file.folder} · {formatSize(file.size_bytes)}
                </span>
              </li>
            ))}
          </ul>
          {group.total_files > shown.length && (
            <p className="mt-1 text-xs text-kelv-muted">
              Showing {formatCount(shown.length)} of {formatCount(group.total_files)} files
            </p>
          )}
        </div>
      )}
      {location !== undefined && movable > 0 && (
        <div className="ml-6">
          <ActionButton accent="yellow" icon={ArrowRight} onRun={() => actions.moveScattered(group)}>
            Move {formatCount(movable)} files to {location}
          </ActionButton>
        </div>
      )}
    </div>
  );
}

export interface DuplicateCardProps {
  group: DuplicateFolderGroup;
  drivePath: string;
  actions: OrganizeActions;
}

export function DuplicateCard({ group, drivePath, actions }: DuplicateCardProps) {
  const plan = useMemo(() => mergePlan(group, drivePath), [group, drivePath]);
  const [outcome, setOutcome] = useState<CardOutcome | null>(null);
  const [merging, setMerging] = useState(false);
  const kept = group.folders[plan.kept];
  const k = plan.candidates.length;

  const merge = async () => {
    if (kept === undefined || merging) return;
    setMerging(true);
    try {
      setOutcome(await actions.mergeFolders(plan.candidates, kept.folder_name));
    } finally {
      setMerging(false);
    }
  };

  const trashRow = async (path: string) => {
    setOutcome(await actions.trashFolder(path));
  };

  const succeeded = outcome !== null && "message" in outcome;
  return (
    <div role="group" aria-label={group.description} className="mb-2 rounded-md border border-kelv-surface-lighter bg-kelv-surface-light p-3">
      <p className="mb-2 text-sm text-kelv-text">{group.description}</p>
      <ul className="space-y-1">
        {group.folders.map((folder, index) => {
          const isKept = index === plan.kept;
          return (
            <li
              key={`${index}:${folder.path}`}
              title={folder.path}
              className={`flex items-center gap-2 rounded px-2 py-1 text-xs ${
                isKept ? "border border-kelv-success/40 bg-kelv-success/10 text-kelv-success" : "text-kelv-text"
              }`}
            >
              <span className="min-w-0 flex-1 truncate font-mono">{folder.folder_name}</span>
              {isKept && (
                <span className="rounded bg-kelv-success/20 px-1.5 text-[10px] font-bold text-kelv-success">KEEP</span>
              )}
              <span className="shrink-0 text-kelv-muted">
                {formatCount(folder.file_count)} files · {formatSize(folder.total_bytes)}
              </span>
              {!isKept && !succeeded && isStrictlyBelow(folder.path, drivePath) && (
                <button
                  type="button"
                  title="Move to .kelv_trash"
                  aria-label={`Move ${folder.folder_name} to .kelv_trash`}
                  onClick={() => void trashRow(folder.path)}
                  className="rounded p-1 text-kelv-danger hover:bg-kelv-danger/15"
                >
                  <Trash2 className="h-3.5 w-3.5" aria-hidden="true" />
                </button>
              )}
            </li>
          );
        })}
      </ul>
      {outcome !== null && "message" in outcome && (
        <>
          <p
            role="status"
            className={`mt-2 flex items-center gap-1 text-xs ${outcome.warning ? "text-kelv-yellow" : "text-kelv-success"}`}
          >
            {outcome.warning ? (
              <TriangleAlert className="h-3.5 w-3.5" aria-hidden="true" />
            ) : (
              <Check className="h-3.5 w-3.5" aria-hidden="true" />
            )}{" "}
            {outcome.message}
          </p>
          <FailedItemsList title="Left behind" items={outcome.items} />
        </>
      )}
      {outcome !== null && "error" in outcome && (
        <p role="alert" className="mt-2 text-xs text-kelv-danger">
          {outcome.error}
        </p>
      )}
      {outcome === null && kept !== undefined && k > 0 && (
        <div className="mt-2 flex flex-wrap items-center gap-3">
          <button
            type="button"
            onClick={() => void merge()}
            disabled={merging}
            className="flex items-center gap-2 rounded-md bg-kelv-blue px-3 py-1.5 text-xs font-semibold text-white hover:bg-kelv-blue-dim disabled:opacity-50"
          >
            {merging ? (
              <span className="h-3.5 w-3.5 animate-spin rounded-full border-2 border-white/30 border-t-white" aria-hidden="true" />
            ) : (
              <GitMerge className="h-3.5 w-3.5" aria-hidden="true" />
            )}
            Merge All into "{kept.folder_name}"
          </button>
          <span className="text-xs text-kelv-muted">
            {k} folder{sUnlessOne(k)} will merge into the largest
          </span>
        </div>
      )}
    </div>
  );
}
