import { useState } from "react";
import { ProfileChoice } from "@/components/profile-choice";
import { DangerBox } from "@/components/ui/danger-box";
import { FieldMessage } from "@/components/ui/field-message";
import { PrimaryButton } from "@/components/ui/primary-button";
import { StatCard } from "@/components/ui/stat-card";
import { useRounds } from "@/hooks/use-rounds";
import { formatCount, formatSize, mediaTypeName } from "@/lib/format";
import { invoke, rejectionText } from "@/shell/invoke";
import type { DiagnosticsTabProps } from "@/views/diagnostics/tab-props";
import { smallFilesShown, thresholdCheck, type SmallFilesShown } from "@/views/diagnostics/tools-figures";

function Figures({ shown }: { shown: SmallFilesShown }) {
  return (
    <div role="group" aria-label="Small files figures" className="mb-4 grid grid-cols-3 gap-4">
      <StatCard label={`Files under ${shown.thresholdMb} MB`} value={formatCount(shown.totalFound)} accent="yellow" />
      <StatCard label="Total size" value={formatSize(shown.totalBytes)} accent="blue" />
      <StatCard label="Media types" value={formatCount(shown.types.length)} accent="muted" />
    </div>
  );
}

function ByType({ shown }: { shown: SmallFilesShown }) {
  return (
    <section aria-label="By Type" className="mb-4 rounded-lg border border-kelv-surface-lighter bg-kelv-surface-light p-4">
      <h3 className="mb-2 text-sm font-semibold text-kelv-text">By Type</h3>
      <ul className="space-y-1 text-sm">
        {shown.types.map((line) => (
          <li key={line.mediaType} className="flex justify-between gap-4">
            <span className="text-kelv-text">{line.label}</span>
            <span className="text-kelv-muted">
              {formatCount(line.count)} files ({formatSize(line.totalBytes)})
            </span>
          </li>
        ))}
      </ul>
    </section>
  );
}

function FilesTable({ shown }: { shown: SmallFilesShown }) {
  const heading = `Files (${formatCount(shown.totalFound)})`;
  return (
    <section aria-label={heading} className="rounded-lg border border-kelv-surface-lighter bg-kelv-surface-light p-4">
      <h3 className="mb-2 text-sm font-semibold text-kelv-text">
        {heading}
        {shown.cut && <span className="ml-2 font-normal text-kelv-muted">showing first 500</span>}
      </h3>
      <div className="max-h-[32rem] overflow-y-auto">
        <table className="w-full text-sm">
          <thead>
            <tr className="text-left text-kelv-muted">
              <th className="py-1">Filename</th>
              <th className="py-1 pr-4 text-right">Size</th>
              <th className="py-1">Type</th>
              <th className="py-1">Ext</th>
            </tr>
          </thead>
          <tbody>
            {shown.files.map((file, index) => (
              <tr key={index} className="border-t border-kelv-surface-lighter">
                <td className="max-w-96 truncate py-1 text-kelv-text" title={file.path}>
                  {file.filename}
                </td>
                <td className="py-1 pr-4 text-right text-kelv-yellow">{formatSize(file.size_bytes)}</td>
                <td className="py-1 text-kelv-muted">{mediaTypeName(file.media_type)}</td>
                <td className="py-1 text-kelv-muted">.{file.extension}</td>
              </tr>
            ))}
          </tbody>
        </table>
      </div>
    </section>
  );
}

export default function SmallFilesTab({ profiles }: DiagnosticsTabProps) {
  const [choice, setChoice] = useState<number | null>(null);
  const [maxSize, setMaxSize] = useState("5");
  const [shown, setShown] = useState<SmallFilesShown | null>(null);
  const [loading, setLoading] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const rounds = useRounds();
  const thresholdField = thresholdCheck(maxSize);
  const threshold = thresholdField.ok ? thresholdField.value : null;

  const find = async () => {
    const profile = choice === null ? undefined : profiles[choice];
    if (profile === undefined || threshold === null || loading) return;
    const current = rounds.start();
    setLoading(true);
    setShown(null);
    setError(null);
    try {
      const report = await invoke("find_small_files", {
        scanId: profile.scan_id,
        driveName: profile.drive_name,
        maxSizeMb: threshold,
      });
      // Only the figures and the shown rows are kept: the whole answer can be
      // hundreds of thousands of files.
      if (current()) setShown(smallFilesShown(report));
    } catch (reason) {
      if (current()) setError(rejectionText(reason));
    } finally {
      if (current()) setLoading(false);
    }
  };

  return (
    <div className="rounded-lg border border-kelv-surface-lighter bg-kelv-surface p-6">
      <p className="mb-4 text-sm text-kelv-muted">
        Find files below a size threshold — useful for spotting low-quality rips, tiny preview clips, or files that
        shouldn&apos;t be there.
      </p>
      <div className="mb-4 flex flex-wrap items-end gap-3">
        <div className="w-80">
          <ProfileChoice
            id="diagnostics-small-files-drive"
            profiles={profiles}
            value={choice}
            onChange={setChoice}
            label="Drive"
            placeholder="Select drive..."
            showLabel
          />
        </div>
        <div className="w-36">
          <label htmlFor="diagnostics-small-files-max" className="mb-1 block text-sm text-kelv-muted">
            Max size (MB)
          </label>
          <input
            id="diagnostics-small-files-max"
            type="number"
            min={0.1}
            step={0.5}
            className="kelv-input w-full"
            value={maxSize}
            aria-invalid={!thresholdField.ok}
            aria-describedby={thresholdField.ok ? undefined : "diagnostics-small-files-max-message"}
            onChange={(event) => setMaxSize(event.target.value)}
          />
          <FieldMessage id="diagnostics-small-files-max-message" message={thresholdField.ok ? undefined : thresholdField.message} />
        </div>
        <PrimaryButton
          onClick={() => void find()}
          disabled={choice === null || threshold === null || loading}
          busy={loading}
        >
          Find Small Files
        </PrimaryButton>
      </div>

      {error !== null && <DangerBox>{error}</DangerBox>}

      {shown !== null && (
        <>
          <Figures shown={shown} />
          <ByType shown={shown} />
          <FilesTable shown={shown} />
        </>
      )}
    </div>
  );
}
