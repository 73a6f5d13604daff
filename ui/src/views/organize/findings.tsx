import { useMemo, useState } from "react";
import {
  AlertTriangle,
  ArrowRight,
  CaseSensitive,
  Copy,
  FileWarning,
  FolderX,
  Layers,
  ShieldAlert,
  SpellCheck,
  Split,
  Tag,
  Trash2,
} from "lucide-react";
import { formatCount, formatSize } from "@/lib/format";
import { baseName } from "@/lib/picker";
import type { OrganizeAnalysis, ScanProfile } from "@/types/records";
import { CleanupTargetCard, DuplicateCard, PathList, ScatteredCard } from "@/views/organize/finding-cards";
import type { OrganizeActions } from "@/views/organize/organize-actions";
import {
  breakdownChips,
  hasSecondRow,
  junkPlan,
  looksClean,
  matchPercent,
  pathsBelow,
} from "@/views/organize/organize-figures";
import { ActionButton, Chip, Section, Tile } from "@/views/organize/organize-parts";

const EMPTY_SHOWN = 20;
const METADATA_SHOWN = 30;
const SPLIT_SHOWN = 50;

export interface FindingsProps {
  analysis: OrganizeAnalysis;
  profile: ScanProfile;
  actions: OrganizeActions;
}

export function Findings({ analysis, profile, actions }: FindingsProps) {
  const drivePath = profile.drive_path;
  const [allEmpty, setAllEmpty] = useState(false);
  // What each action sends, worked out once per analysis.
  const sent = useMemo(
    () => ({
      junk: junkPlan(analysis, drivePath),
      empty: pathsBelow(
        analysis.empty_folders.map((folder) => folder.path),
        drivePath,
      ),
      suspicious: pathsBelow(
        analysis.suspicious_folders.map((folder) => folder.path),
        drivePath,
      ),
      emptyRows: analysis.empty_folders.map((folder) => ({ path: folder.path, files: 0, bytes: 0 })),
      mislabeled: analysis.mislabeled_folders.map((folder) => breakdownChips(folder.actual_breakdown)),
    }),
    [analysis, drivePath],
  );

  if (looksClean(analysis)) {
    return (
      <div className="rounded-lg border border-kelv-success/30 bg-kelv-success/10 p-6 text-center text-kelv-success">
        <p className="text-lg font-bold">Drive looks clean!</p>
        <p className="text-sm">No organizational issues detected.</p>
      </div>
    );
  }

  const scatteredFiles = analysis.scattered_content.reduce((sum, group) => sum + group.total_files, 0);
  const metadata = analysis.metadata_junk;
  return (
    <div>
      <div className="mb-3 grid grid-cols-5 gap-3">
        <Tile
          icon={Trash2}
          label="Cleanup Targets"
          value={formatCount(analysis.cleanup_targets.length)}
          detail={`${formatCount(analysis.cleanup_total_files)} files · ${formatSize(analysis.cleanup_total_bytes)}`}
          accent="danger"
        />
        <Tile icon={FolderX} label="Empty Folders" value={formatCount(analysis.empty_folders.length)} detail="Junk-only folders" accent="yellow" />
        <Tile icon={Copy} label="Duplicate Groups" value={formatCount(analysis.duplicate_folders.length)} detail="Similar folder names" accent="blue" />
        <Tile icon={Layers} label="Scattered Content" value={formatCount(analysis.scattered_content.length)} detail="Media in wrong places" accent="yellow" />
        <Tile icon={ShieldAlert} label="Suspicious" value={formatCount(analysis.suspicious_folders.length)} detail="Non-DJ content" accent="danger" />
      </div>
      {hasSecondRow(analysis) && (
        <div className="mb-3 grid grid-cols-5 gap-3">
          <Tile icon={CaseSensitive} label="Case Collisions" value={formatCount(analysis.case_collisions.length)} detail="Same name, different case" accent="danger" />
          <Tile icon={Tag} label="Mislabeled" value={formatCount(analysis.mislabeled_folders.length)} detail="Name doesn't match content" accent="yellow" />
          <Tile icon={FileWarning} label="._ Metadata" value={formatCount(metadata.total_files)} detail={formatSize(metadata.total_bytes)} accent="danger" />
          <Tile icon={SpellCheck} label="Misspelled" value={formatCount(analysis.misspelled_folders.length)} detail="Typos in folder names" accent="blue" />
          <Tile icon={Split} label="Split DJ Sets" value={formatCount(analysis.split_dj_sets.length)} detail="Clean/Dirty split across folders" accent="yellow" />
        </div>
      )}
      <p className="mb-4 text-sm text-kelv-muted">
        Review the analysis below. Use the action buttons to clean up — all destructive actions move files to .kelv_trash
        (reversible).
      </p>

      {analysis.cleanup_targets.length > 0 && (
        <Section
          icon={Trash2}
          title="Cleanup Targets"
          accent="danger"
          badge={`${formatCount(analysis.cleanup_total_files)} files · ${formatSize(analysis.cleanup_total_bytes)}`}
        >
          {analysis.cleanup_targets.map((target, index) => (
            <CleanupTargetCard key={`${index}:${target.category}`} target={target} />
          ))}
          {sent.junk.paths.length > 0 && (
            <ActionButton icon={Trash2} onRun={() => actions.cleanAllJunk(sent.junk)}>
              Clean All Junk ({formatCount(sent.junk.paths.length)} folders)
            </ActionButton>
          )}
        </Section>
      )}

      {analysis.empty_folders.length > 0 && (
        <Section
          icon={FolderX}
          title="Empty / Junk-Only Folders"
          accent="yellow"
          badge={`${formatCount(analysis.empty_folders.length)} folders`}
        >
          {allEmpty ? (
            <PathList label="Empty folders" paths={sent.emptyRows} />
          ) : (
            <ul aria-label="Empty folders" className="space-y-0.5">
              {analysis.empty_folders.slice(0, EMPTY_SHOWN).map((folder, index) => (
                <li key={`${index}:${folder.path}`} className="truncate font-mono text-xs text-kelv-text" title={folder.path}>
                  {folder.path}
                </li>
              ))}
            </ul>
          )}
          {!allEmpty && analysis.empty_folders.length > EMPTY_SHOWN && (
            <button type="button" onClick={() => setAllEmpty(true)} className="mt-2 text-xs text-kelv-blue hover:underline">
              Show all {formatCount(analysis.empty_folders.length)} folders...
            </button>
          )}
          {sent.empty.length > 0 && (
            <ActionButton icon={Trash2} onRun={() => actions.deleteEmptyFolders(sent.empty)}>
              Delete All Empty Folders
            </ActionButton>
          )}
        </Section>
      )}

      {analysis.duplicate_folders.length > 0 && (
        <Section
          icon={Copy}
          title="Duplicate Folder Detection"
          accent="blue"
          badge={`${formatCount(analysis.duplicate_folders.length)} groups`}
        >
          {analysis.duplicate_folders.map((group, index) => (
            <DuplicateCard key={`${index}:${group.description}`} group={group} drivePath={drivePath} actions={actions} />
          ))}
        </Section>
      )}

      {analysis.scattered_content.length > 0 && (
        <Section icon={Layers} title="Scattered Content" accent="yellow" badge={`${formatCount(scatteredFiles)} files`}>
          {analysis.scattered_content.map((group, index) => (
            <ScatteredCard key={`${index}:${group.category}`} group={group} drivePath={drivePath} actions={actions} />
          ))}
        </Section>
      )}

      {analysis.suspicious_folders.length > 0 && (
        <Section
          icon={ShieldAlert}
          title="Suspicious / Non-DJ Folders"
          accent="danger"
          badge={`${formatCount(analysis.suspicious_folders.length)} folders`}
        >
          <ul className="space-y-1">
            {analysis.suspicious_folders.map((folder, index) => (
              <li key={`${index}:${folder.path}`} title={folder.path} className="flex items-center justify-between gap-3 text-sm">
                <div className="min-w-0">
                  <div className="truncate text-kelv-text">{folder.folder_name}</div>
                  <div className="truncate text-xs text-kelv-muted">{folder.reason}</div>
                </div>
                <span className="shrink-0 text-xs text-kelv-muted">
                  {formatCount(folder.file_count)} files · {formatSize(folder.total_bytes)}
                </span>
              </li>
            ))}
          </ul>
          {sent.suspicious.length > 0 && (
            <ActionButton icon={Trash2} onRun={() => actions.trashSuspicious(sent.suspicious)}>
              Move All to .kelv_trash ({formatCount(sent.suspicious.length)} folders)
            </ActionButton>
          )}
        </Section>
      )}

      {analysis.case_collisions.length > 0 && (
        <Section
          icon={CaseSensitive}
          title="Case-Insensitive Folder Collisions"
          accent="danger"
          badge={`${formatCount(analysis.case_collisions.length)} collisions`}
        >
          {analysis.case_collisions.map((collision, index) => (
            <div key={`${index}:${collision.normalized_name}`} className="mb-2">
              <p className="text-sm text-kelv-danger">{collision.warning}</p>
              <div className="mt-1 flex flex-wrap gap-1.5">
                {collision.folders.map((path, place) => (
                  <Chip key={`${place}:${path}`}>{baseName(path)}</Chip>
                ))}
              </div>
            </div>
          ))}
        </Section>
      )}

      {analysis.mislabeled_folders.length > 0 && (
        <Section
          icon={Tag}
          title="Mislabeled Folders"
          accent="yellow"
          badge={`${formatCount(analysis.mislabeled_folders.length)} folders`}
        >
          {analysis.mislabeled_folders.map((folder, index) => (
            <div key={`${index}:${folder.path}:${folder.expected_type}`} className="mb-2">
              <p className="text-sm text-kelv-text">
                {folder.folder_name}/ <span className="text-xs text-kelv-muted">{formatCount(folder.total_files)} files</span>
              </p>
              <p className="text-xs text-kelv-yellow">{folder.mismatch_description}</p>
              <div className="mt-1 flex flex-wrap gap-1.5">
                {(sent.mislabeled[index] ?? []).map((chip) => (
                  <Chip key={chip.folder}>
                    {chip.folder} ({formatCount(chip.count)})
                  </Chip>
                ))}
              </div>
            </div>
          ))}
        </Section>
      )}

      {metadata.total_files > 0 && (
        <Section
          icon={FileWarning}
          title="macOS Metadata Junk (._ files)"
          accent="danger"
          badge={`${formatCount(metadata.total_files)} files · ${formatSize(metadata.total_bytes)}`}
        >
          <p className="mb-2 text-xs text-kelv-muted">
            These ._ resource fork files are macOS metadata artifacts. They cause phantom file counts, move errors, and
            waste space.
          </p>
          <ul className="space-y-0.5">
            {metadata.by_folder.slice(0, METADATA_SHOWN).map((group, index) => (
              <li key={`${index}:${group.folder}`} className="flex justify-between gap-3 text-xs">
                <span className="min-w-0 truncate font-mono text-kelv-text" title={group.folder}>
                  {group.folder}
                </span>
                <span className="shrink-0 text-kelv-muted">
                  {formatCount(group.file_count)} files · {formatSize(group.total_bytes)}
                </span>
              </li>
            ))}
          </ul>
          <ActionButton icon={Trash2} onRun={() => actions.cleanMetadata(metadata.by_folder.length)}>
            Delete All ._ Metadata Files
          </ActionButton>
        </Section>
      )}

      {analysis.misspelled_folders.length > 0 && (
        <Section
          icon={SpellCheck}
          title="Misspelled Folder Names"
          accent="blue"
          badge={`${formatCount(analysis.misspelled_folders.length)} folders`}
        >
          <ul className="space-y-1">
            {analysis.misspelled_folders.map((folder, index) => (
              <li key={`${index}:${folder.path}`} title={folder.path} className="flex items-center gap-2 text-sm">
                <span className="text-kelv-danger line-through">{folder.current_name}</span>
                <ArrowRight className="h-3.5 w-3.5 text-kelv-muted" aria-hidden="true" />
                <span className="text-kelv-success">{folder.suggested_name}</span>
                <span className="text-xs text-kelv-muted">{matchPercent(folder.confidence)}% match</span>
              </li>
            ))}
          </ul>
        </Section>
      )}

      {analysis.split_dj_sets.length > 0 && (
        <Section
          icon={AlertTriangle}
          title="Split DJ Sets"
          accent="yellow"
          badge={`${formatCount(analysis.split_dj_sets.length)} sets split across folders`}
        >
          <p className="mb-2 text-xs text-kelv-muted">
            Clean/Dirty/Extended versions of the same song are in different folders. These should be together.
          </p>
          {analysis.split_dj_sets.slice(0, SPLIT_SHOWN).map((set, index) => (
            <div key={`${index}:${set.base_song}`} className="mb-2">
              <p className="text-sm text-kelv-text">
                {set.base_song} <span className="text-xs text-kelv-muted">{formatCount(set.folder_count)} folders</span>
              </p>
              <ul className="ml-4">
                {set.files.map((file, place) => (
                  <li key={`${place}:${file.path}`} className="flex justify-between gap-3 text-xs">
                    <span className="min-w-0 truncate text-kelv-text">{file.filename}</span>
                    <span className="shrink-0 text-kelv-muted">{file.folder === "" ? "root" : file.folder}</span>
                  </li>
                ))}
              </ul>
            </div>
          ))}
        </Section>
      )}
    </div>
  );
}
