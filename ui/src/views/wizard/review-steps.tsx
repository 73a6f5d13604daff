// The five review steps of the Clean Up Wizard. Each shows the survey as it
// was taken; actions do not re-read it.
import { ArrowRight, Download, FileWarning, FolderTree, Gauge, Sparkles, Trash2 } from "lucide-react";
import { FailedItemsList } from "@/components/failed-items-list";
import { readLeftBehind } from "@/components/merge-left-behind";
import { failedLines, type FailedItem } from "@/lib/failed-items";
import { formatCount, formatSize } from "@/lib/format";
import { mergeQuestion, mergeReport } from "@/lib/merge-report";
import { joinPath, parentPath } from "@/lib/picker";
import { invoke } from "@/shell/invoke";
import type { OutdatedFormat, SimilarFolderGroup, TypoFolder, WizardActionResult, WizardScanResult } from "@/types/records";
import { ItemRow, ROW_ACCENTS, StepPanel, type RowAccent } from "@/views/wizard/step-panel";
import {
  batchReport,
  itemName,
  junkPaths,
  junkQuestion,
  lastComponent,
  looseQuestion,
  mergedFolders,
  mergeTargetName,
  trashedToast,
  trashQuestion,
  type ActionReport,
  type ActionStep,
  type BatchQuestion,
} from "@/views/wizard/wizard-figures";

/** What the steps ask of the view. */
export interface StepContext {
  survey: WizardScanResult;
  /** The chosen drive path, which the actions receive. */
  drivePath: string;
  busy: boolean;
  actionsTaken: number;
  onBack: () => void;
  onNext: () => void;
  /**
   * Runs a batch action: busy flag, the question first when there is one
   * (No does nothing), the result recorded with its step, then the report's
   * toast and its failed items, kept under `key` until the next action.
   */
  runAction: (
    step: ActionStep,
    key: string,
    call: () => Promise<WizardActionResult>,
    report: (result: WizardActionResult) => ActionReport | Promise<ActionReport>,
    question?: BatchQuestion,
  ) => Promise<void>;
  /** The failed items of the last action, when it was the one kept under `key`. */
  failuresOf: (key: string) => FailedItem[];
  /**
   * Renames a typo's folder to its suggested name, or merges it into the
   * folder of that name when one exists; what the merge left behind is kept
   * under TYPOS_KEY.
   */
  renameTypo: (typo: TypoFolder) => Promise<void>;
  exportFormat: (format: OutdatedFormat) => Promise<void>;
}

const EMPTY_FOLDERS_SHOWN = 20;
const LOOSE_FILES_SHOWN = 30;

export function JunkStep(context: StepContext) {
  const { junk } = context.survey;
  const a = junk.system_folders.length;
  const b = junk.partial_downloads.length;
  const c = junk.empty_folders.length;
  return (
    <StepPanel
      icon={Trash2}
      title="Remove Junk"
      description={`Found ${a} system junk folders, ${b} partial downloads, and ${c} empty folders (${formatSize(junk.total_junk_bytes)} total)`}
      empty={a + b + c === 0}
      emptyMessage="No junk found! Your drive is clean."
      mainAction={{
        label: `Remove ${a + b + c} items`,
        busy: context.busy,
        onClick: () =>
          void context.runAction(
            "junk",
            "junk",
            () => invoke("wizard_remove_junk", { drivePath: context.drivePath, paths: junkPaths(context.survey) }),
            (result) => batchReport(trashedToast(result, "items"), result),
            { title: `Remove ${a + b + c} items`, text: junkQuestion(context.survey) },
          ),
      }}
      footer={<FailedItemsList title="Failed items" items={context.failuresOf("junk")} />}
      onBack={context.onBack}
      onNext={context.onNext}
    >
      <ul>
        {junk.system_folders.map((item) => (
          <ItemRow key={`s${item.path}`} name={itemName(item.path)} detail={item.reason} sizeBytes={item.size_bytes} accent="danger" />
        ))}
        {junk.partial_downloads.map((item) => (
          <ItemRow key={`p${item.path}`} name={itemName(item.path)} detail={item.reason} sizeBytes={item.size_bytes} accent="yellow" />
        ))}
        {junk.empty_folders.slice(0, EMPTY_FOLDERS_SHOWN).map((path) => (
          <ItemRow key={`e${path}`} name={lastComponent(path)} detail="Empty folder" accent="muted" />
        ))}
      </ul>
    </StepPanel>
  );
}

export function LooseStep(context: StepContext) {
  const loose = context.survey.loose_files;
  return (
    <StepPanel
      icon={FolderTree}
      title="Organize Loose Files"
      description={`Found ${loose.total_count} files at the root level (${formatSize(loose.total_bytes)}). These should be in folders.`}
      empty={loose.total_count === 0}
      emptyMessage="No loose files at root! Everything is in folders."
      mainAction={{
        label: `Move ${loose.total_count} files to suggested folders`,
        busy: context.busy,
        onClick: () =>
          void context.runAction(
            "loose",
            "loose",
            () => invoke("wizard_move_loose_files", { drivePath: context.drivePath, files: loose.files }),
            (result) => batchReport(`Moved ${result.items_processed} files into folders`, result),
            { title: "Move Loose Files", text: looseQuestion(context.survey) },
          ),
      }}
      footer={<FailedItemsList title="Failed items" items={context.failuresOf("loose")} />}
      onBack={context.onBack}
      onNext={context.onNext}
    >
      <ul>
        {loose.files.slice(0, LOOSE_FILES_SHOWN).map((file) => (
          <li key={file.path} className="flex items-center justify-between gap-3 border-b border-kelv-surface-lighter/50 py-2 last:border-0">
            <div className="flex min-w-0 items-center gap-2 text-sm">
              <span className="truncate text-kelv-text">{file.filename}</span>
              <ArrowRight className="h-3 w-3 shrink-0 text-kelv-muted" aria-hidden="true" />
              <span className="shrink-0 rounded bg-kelv-blue/15 px-2 py-0.5 text-xs text-kelv-blue">{file.suggested_folder}</span>
            </div>
            <span className="shrink-0 text-sm text-kelv-muted">{formatSize(file.size_bytes)}</span>
          </li>
        ))}
        {loose.total_count > LOOSE_FILES_SHOWN && (
          <li className="py-2 text-sm text-kelv-muted">...and {loose.total_count - LOOSE_FILES_SHOWN} more</li>
        )}
      </ul>
    </StepPanel>
  );
}

/** The key under which a typo's fix keeps what its merge left behind. */
export const TYPOS_KEY = "typos";

const sectionButton =
  "rounded-md bg-kelv-danger/15 px-3 py-1 text-xs font-semibold text-kelv-danger hover:bg-kelv-danger/25 disabled:opacity-50";

/**
 * The report of a similar group's merge: the command's answers, and the
 * files each merged folder still holds because the folder merged into
 * already had their names. Folders with an error line are not looked at
 * again: their line says why.
 */
async function similarMergeReport(group: SimilarFolderGroup, target: string, result: WizardActionResult): Promise<ActionReport> {
  const merged = mergedFolders(group, target).filter((folder) => {
    const name = lastComponent(folder);
    return !result.errors.some((line) => line.startsWith(`${name}: `));
  });
  const left = await Promise.all(
    merged.map((folder) => {
      const parent = parentPath(folder);
      return parent === null ? Promise.resolve([]) : readLeftBehind(folder, joinPath(parent, target));
    }),
  );
  const leftBehind = left.flat();
  const shown = mergeReport(
    result.details,
    leftBehind.length,
    result.errors.length,
    `Merged ${result.items_processed} folders into ${target}`,
  );
  return { ...shown, failures: [...failedLines(result.errors), ...leftBehind] };
}

export function FoldersStep(context: StepContext) {
  const folders = context.survey.folder_issues;
  const empty =
    folders.similar_folders.length === 0 &&
    folders.stale_folders.length === 0 &&
    folders.non_dj_folders.length === 0 &&
    folders.typo_folders.length === 0;
  return (
    <StepPanel
      icon={FileWarning}
      title="Folder Issues"
      description="Review folder problems: similar names, stale content, non-DJ folders, typos"
      empty={empty}
      emptyMessage="No folder issues found!"
      onBack={context.onBack}
      onNext={context.onNext}
    >
      {folders.similar_folders.length > 0 && (
        <section aria-label="Similar Folders" className="mb-4">
          <h3 className="mb-2 text-sm font-bold text-kelv-yellow">Similar Folders (consider merging)</h3>
          {folders.similar_folders.map((group) => {
            const target = mergeTargetName(group);
            const key = `merge:${group.category}`;
            return (
              <div key={group.category} className="mb-2 rounded-md border border-kelv-surface-lighter p-3">
                <div className="mb-2 flex items-center justify-between gap-3">
                  <span className="text-sm text-kelv-text">{group.suggestion}</span>
                  <button
                    type="button"
                    disabled={context.busy}
                    className={sectionButton}
                    onClick={() =>
                      void context.runAction(
                        "folders",
                        key,
                        () =>
                          invoke("wizard_merge_similar", {
                            drivePath: context.drivePath,
                            folderPaths: group.folders,
                            targetName: target,
                          }),
                        (result) => similarMergeReport(group, target, result),
                        { title: "Merge All", text: mergeQuestion(mergedFolders(group, target).length, target) },
                      )
                    }
                  >
                    Merge All
                  </button>
                </div>
                <ul className="list-disc pl-5 text-sm text-kelv-muted">
                  {group.folders.map((folder) => (
                    <li key={folder} className="whitespace-pre">
                      {lastComponent(folder)}
                    </li>
                  ))}
                </ul>
                <FailedItemsList title="Left behind" items={context.failuresOf(key)} />
              </div>
            );
          })}
        </section>
      )}
      <FolderSection
        title="Stale / Outdated"
        kind="stale"
        accent="danger"
        rows={folders.stale_folders.map((folder) => ({ ...folder, detail: folder.reason }))}
        context={context}
        trashedText={(result) => trashedToast(result, "stale folders")}
      />
      <FolderSection
        title="Non-DJ Content"
        kind="non-DJ"
        accent="yellow"
        rows={folders.non_dj_folders.map((folder) => ({
          ...folder,
          detail: `${folder.reason} (${formatCount(folder.file_count)} files)`,
        }))}
        context={context}
        trashedText={(result) => trashedToast(result, "non-DJ folders")}
      />
      {folders.typo_folders.length > 0 && (
        <section aria-label="Typos" className="mb-4">
          <h3 className="mb-2 text-sm font-bold text-kelv-blue">Typos</h3>
          <ul>
            {folders.typo_folders.map((typo) => (
              <li key={typo.path} className="flex items-center justify-between gap-3 py-2 text-sm">
                <div className="flex min-w-0 items-center gap-2">
                  <span className="truncate whitespace-pre text-kelv-danger line-through">{typo.current_name}</span>
                  <ArrowRight className="h-3 w-3 shrink-0 text-kelv-muted" aria-hidden="true" />
                  <span className="truncate whitespace-pre text-kelv-success">{typo.suggested_name}</span>
                </div>
                <button
                  type="button"
                  className="rounded-md bg-kelv-surface-lighter px-3 py-1 text-xs text-kelv-text hover:bg-kelv-blue/30"
                  onClick={() => void context.renameTypo(typo)}
                >
                  Fix
                </button>
              </li>
            ))}
          </ul>
          <FailedItemsList title="Left behind" items={context.failuresOf(TYPOS_KEY)} />
        </section>
      )}
      <FolderSection
        title="Tiny Folders (1-2 files)"
        kind="tiny"
        accent="muted"
        rows={folders.tiny_folders.map((folder) => ({
          ...folder,
          detail: `${folder.file_count} file${folder.file_count > 1 ? "s" : ""}`,
        }))}
        context={context}
        trashedText={(result) => `Trashed ${result.items_processed} tiny folders`}
      />
    </StepPanel>
  );
}

interface FolderRow {
  path: string;
  name: string;
  detail: string;
  size_bytes: number;
}

interface FolderSectionProps {
  title: string;
  /** The word the question puts before "folders" ("stale"). */
  kind: string;
  accent: RowAccent;
  rows: FolderRow[];
  context: StepContext;
  trashedText: (result: WizardActionResult) => string;
}

/**
 * A section of folders with "Move All to Trash", which asks first naming the
 * folders' count and total size; nothing when the section has no folder.
 */
function FolderSection({ title, kind, accent, rows, context, trashedText }: FolderSectionProps) {
  if (rows.length === 0) return null;
  const trashAll = () =>
    void context.runAction(
      "folders",
      title,
      () => invoke("wizard_delete_folders", { drivePath: context.drivePath, paths: rows.map((row) => row.path) }),
      (result) => batchReport(trashedText(result), result),
      { title: "Move All to Trash", text: trashQuestion(kind, rows) },
    );
  return (
    <section aria-label={title} className="mb-4">
      <div className="mb-2 flex items-center justify-between gap-3">
        <h3 className={`text-sm font-bold ${ROW_ACCENTS[accent]}`}>{title}</h3>
        <button type="button" disabled={context.busy} className={sectionButton} onClick={trashAll}>
          Move All to Trash
        </button>
      </div>
      <ul>
        {rows.map((row) => (
          <ItemRow key={row.path} name={row.name} detail={row.detail} sizeBytes={row.size_bytes} accent={accent} />
        ))}
      </ul>
      <FailedItemsList title="Failed items" items={context.failuresOf(title)} />
    </section>
  );
}

export function FormatsStep(context: StepContext) {
  const report = context.survey.format_report;
  return (
    <StepPanel
      icon={Sparkles}
      title="Outdated Formats"
      description={`Found ${formatCount(report.total_outdated_files)} files in outdated formats (${formatSize(report.total_outdated_bytes)})`}
      empty={report.outdated_formats.length === 0}
      emptyMessage="All files are in modern formats!"
      hint={
        "Velmaris detects outdated formats but cannot convert them directly. For video, a free video-conversion " +
        "tool such as HandBrake works well; for batch conversion, a command-line media converter such as FFmpeg. " +
        "Re-scan after converting to clear these findings."
      }
      onBack={context.onBack}
      onNext={context.onNext}
    >
      <ul>
        {report.outdated_formats.map((format) => (
          <li key={format.extension} className="flex items-center justify-between gap-3 border-b border-kelv-surface-lighter/50 py-2 last:border-0">
            <div className="min-w-0">
              <div className="flex items-center gap-2 text-sm">
                <span className="h-2 w-2 rounded-full bg-kelv-danger" aria-hidden="true" />
                <span className="font-semibold text-kelv-danger">{format.extension.toUpperCase()}</span>
                <ArrowRight className="h-3 w-3 text-kelv-muted" aria-hidden="true" />
                <span className="h-2 w-2 rounded-full bg-kelv-success" aria-hidden="true" />
                <span className="text-kelv-success">{format.suggested_format}</span>
              </div>
              <div className="text-xs text-kelv-muted">{format.reason}</div>
            </div>
            <div className="flex shrink-0 items-center gap-3 text-sm">
              <button
                type="button"
                onClick={() => void context.exportFormat(format)}
                className="flex items-center gap-1 rounded-md bg-kelv-blue/15 px-2 py-1 text-xs text-kelv-blue hover:bg-kelv-blue/25"
              >
                <Download className="h-3 w-3" aria-hidden="true" /> Export
              </button>
              <span className="text-kelv-text">{formatCount(format.file_count)} files</span>
              <span className="text-kelv-muted">{formatSize(format.total_bytes)}</span>
            </div>
          </li>
        ))}
      </ul>
    </StepPanel>
  );
}

const RATING_BOXES: Record<string, string> = {
  Excellent: "border-kelv-success/40 bg-kelv-success/10 text-kelv-success",
  Good: "border-kelv-blue/40 bg-kelv-blue/10 text-kelv-blue",
  Slow: "border-kelv-yellow/40 bg-kelv-yellow/10 text-kelv-yellow",
};
const OTHER_RATING_BOX = "border-kelv-danger/40 bg-kelv-danger/10 text-kelv-danger";

export function SpeedStep(context: StepContext) {
  const speed = context.survey.speed_test;
  return (
    <StepPanel icon={Gauge} title="Drive Performance" description="How fast is your drive?" onBack={context.onBack} onNext={context.onNext}>
      {speed === null ? (
        <p className="text-sm text-kelv-muted">Speed test was skipped.</p>
      ) : (
        <div>
          <div className="grid grid-cols-2 gap-4">
            <div className="rounded-md border border-kelv-blue/30 p-4">
              <div className="text-xs text-kelv-muted uppercase">Read Speed</div>
              <div className="text-2xl font-bold text-kelv-blue">{speed.read_speed_mbps} MB/s</div>
            </div>
            <div className="rounded-md border border-kelv-yellow/30 p-4">
              <div className="text-xs text-kelv-muted uppercase">Write Speed</div>
              <div className="text-2xl font-bold text-kelv-yellow">{speed.write_speed_mbps} MB/s</div>
            </div>
          </div>
          <div
            className={`mt-4 rounded-md border p-4 text-sm ${Object.hasOwn(RATING_BOXES, speed.rating) ? RATING_BOXES[speed.rating] : OTHER_RATING_BOX}`}
          >
            <div className="font-bold" data-testid="speed-rating">
              {speed.rating} — {speed.protocol}
            </div>
            <div>{speed.recommendation}</div>
          </div>
        </div>
      )}
      {context.actionsTaken > 0 && (
        <p className="mt-4 text-sm text-kelv-yellow">Note: Speed results may be lower if cleanup actions were just performed.</p>
      )}
    </StepPanel>
  );
}
