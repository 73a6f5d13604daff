import { useEffect, useMemo, useRef, useState } from "react";
import { ShieldAlert } from "lucide-react";
import { NoProfilesNotice, ProfileChoice, useProfileList } from "@/components/profile-choice";
import { ask } from "@/shell/dialog";
import { invoke, rejectionText } from "@/shell/invoke";
import type { CorruptFile, CorruptReport, FileActionResult } from "@/types/records";
import { ActionResults } from "@/views/corrupt/action-results";
import {
  afterBatch,
  afterSingle,
  anySucceeded,
  batchDeleteQuestion,
  batchQuarantineQuestion,
  DEFAULT_SORT,
  nextSort,
  profileOptionLabel,
  rowDeleteQuestion,
  rowQuarantineQuestion,
  selectedInReportOrder,
  sortFiles,
  type SortKey,
  type SortOrder,
} from "@/views/corrupt/corrupt-figures";
import { CorruptTable } from "@/views/corrupt/corrupt-table";
import { SummaryTiles } from "@/views/corrupt/summary-tiles";
import { TallyFolds } from "@/views/corrupt/tally-folds";
import type { ViewProps } from "@/views/view-props";

type BatchCommand = "quarantine_files" | "delete_corrupt_files";
type RowCommand = "quarantine_file" | "delete_corrupt_file";

export default function CorruptView(_props: ViewProps) {
  const { profiles, error: profilesError } = useProfileList();
  const [choice, setChoice] = useState<number | null>(null);
  const [report, setReport] = useState<CorruptReport | null>(null);
  const [loading, setLoading] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const [selected, setSelected] = useState<ReadonlySet<string>>(new Set());
  const [busy, setBusy] = useState(false);
  const [results, setResults] = useState<FileActionResult[] | null>(null);
  const [sort, setSort] = useState<SortOrder>(DEFAULT_SORT);
  const live = useRef(true);
  // Each choice and each Inspect starts a new round; answers of an older round are dropped.
  const round = useRef(0);

  useEffect(() => {
    live.current = true;
    return () => {
      live.current = false;
    };
  }, []);

  useEffect(() => {
    if (profilesError !== null) console.warn(`list_profiles: ${profilesError}`);
  }, [profilesError]);

  const sortedFiles = useMemo(() => (report === null ? [] : sortFiles(report.files, sort)), [report, sort]);

  const choose = (index: number | null) => {
    round.current += 1;
    setChoice(index);
    setReport(null);
    setError(null);
    setResults(null);
    setSelected(new Set());
    setLoading(false);
  };

  const inspect = async () => {
    const profile = choice === null ? undefined : profiles?.[choice];
    if (profile === undefined || loading) return;
    const mine = ++round.current;
    const current = () => live.current && round.current === mine;
    setError(null);
    setReport(null);
    setSelected(new Set());
    setResults(null);
    setLoading(true);
    try {
      const inspected = await invoke("get_corrupt_report", { scanId: profile.scan_id, driveName: profile.drive_name });
      if (current()) setReport(inspected);
    } catch (reason) {
      if (current()) setError(rejectionText(reason));
    } finally {
      if (current()) setLoading(false);
    }
  };

  const runBatch = async (command: BatchCommand, question: string, title: string) => {
    if (report === null || busy || selected.size === 0) return;
    const sent = selectedInReportOrder(report, selected);
    if (!(await ask(question, { title, kind: "warning" }))) return;
    const mine = round.current;
    const current = () => live.current && round.current === mine;
    setResults(null);
    setBusy(true);
    try {
      const answered = await invoke(command, { filePaths: sent.map((file) => file.path) });
      if (!current()) return;
      setResults(answered);
      if (anySucceeded(answered)) {
        setReport((shown) => (shown === null ? shown : afterBatch(shown, sent, answered)));
        setSelected(new Set());
      }
    } catch (reason) {
      if (current()) setError(rejectionText(reason));
    } finally {
      if (current()) setBusy(false);
    }
  };

  const runRow = async (command: RowCommand, file: CorruptFile, question: string, title: string) => {
    if (!(await ask(question, { title, kind: "warning" }))) return;
    const mine = round.current;
    const current = () => live.current && round.current === mine;
    try {
      const result = await invoke(command, { filePath: file.path });
      if (!current()) return;
      setResults([result]);
      if (result.success) {
        setReport((shown) => (shown === null ? shown : afterSingle(shown, file, result)));
        setSelected((chosen) => {
          const kept = new Set(chosen);
          kept.delete(file.id);
          return kept;
        });
      }
    } catch (reason) {
      if (current()) setError(rejectionText(reason));
    }
  };

  const toggle = (id: string) =>
    setSelected((chosen) => {
      const next = new Set(chosen);
      if (next.has(id)) {
        next.delete(id);
      } else {
        next.add(id);
      }
      return next;
    });

  const toggleAll = () => {
    if (report === null) return;
    const all = report.files.length > 0 && report.files.every((file) => selected.has(file.id));
    setSelected(all ? new Set() : new Set(report.files.map((file) => file.id)));
  };

  const count = selected.size;
  return (
    <section className="p-8" aria-label="Corrupt Files">
      <div className="mb-6 flex items-center gap-3">
        <div className="rounded-lg bg-kelv-danger/15 p-2">
          <ShieldAlert className="h-6 w-6 text-kelv-danger" aria-hidden="true" />
        </div>
        <div>
          <h1 className="text-2xl font-bold text-kelv-yellow">Corrupt Files</h1>
          <p className="text-sm text-kelv-muted">Zero-byte and suspiciously small files — quarantine or delete</p>
        </div>
      </div>

      {profiles === null || profiles.length === 0 ? (
        <NoProfilesNotice />
      ) : (
        <div className="mb-6 flex flex-wrap items-end gap-3">
          <div className="min-w-80 flex-1">
            <ProfileChoice
              id="corrupt-profile"
              profiles={profiles}
              value={choice}
              onChange={choose}
              label="Select Drive Profile"
              showLabel
              placeholder="Select a drive..."
              optionLabel={(profile) => profileOptionLabel(profile)}
            />
          </div>
          <button
            type="button"
            onClick={() => void inspect()}
            disabled={loading || choice === null}
            className="flex items-center gap-2 rounded-md bg-kelv-yellow px-6 py-2.5 text-sm font-bold text-kelv-black hover:bg-kelv-yellow-dim disabled:opacity-50"
          >
            {loading && (
              <span
                className="h-4 w-4 animate-spin rounded-full border-2 border-kelv-black/30 border-t-kelv-black"
                aria-hidden="true"
              />
            )}
            Inspect
          </button>
        </div>
      )}

      {error !== null && (
        <div role="alert" className="mb-4 rounded-md border border-kelv-danger/40 bg-kelv-danger/15 p-3 text-sm text-kelv-danger">
          {error}
        </div>
      )}

      {results !== null && results.length > 0 && <ActionResults results={results} />}

      {report !== null && (
        <>
          <SummaryTiles summary={report.summary} />
          <TallyFolds summary={report.summary} />
          {report.files.length === 0 ? (
            <div className="rounded-lg border border-kelv-success/30 bg-kelv-success/10 p-6 text-center">
              <p className="font-semibold text-kelv-success">No Corrupt Files</p>
              <p className="text-sm text-kelv-muted">This drive has no zero-byte or suspiciously small files.</p>
            </div>
          ) : (
            <CorruptTable
              files={sortedFiles}
              selected={selected}
              sort={sort}
              busy={busy}
              onSort={(key: SortKey) => setSort((order) => nextSort(order, key))}
              onToggle={toggle}
              onToggleAll={toggleAll}
              onQuarantineSelected={() =>
                void runBatch("quarantine_files", batchQuarantineQuestion(count), "Quarantine Files")
              }
              onDeleteSelected={() => void runBatch("delete_corrupt_files", batchDeleteQuestion(count), "Delete Files")}
              onQuarantine={(file) =>
                void runRow("quarantine_file", file, rowQuarantineQuestion(file.filename), "Quarantine File")
              }
              onDelete={(file) => void runRow("delete_corrupt_file", file, rowDeleteQuestion(file.filename), "Delete File")}
            />
          )}
        </>
      )}
    </section>
  );
}
