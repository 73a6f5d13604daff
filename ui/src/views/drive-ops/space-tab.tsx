import { useEffect, useRef, useState } from "react";
import { BarChart3 } from "lucide-react";
import { ProfileChoice, useProfileList } from "@/components/profile-choice";
import { formatCount, formatSize } from "@/lib/format";
import { invoke, rejectionText } from "@/shell/invoke";
import type { SpaceAnalysis, SpaceEntry } from "@/types/records";
import { typeName } from "@/views/drive-ops/drive-ops-figures";
import { DangerBox, panel, primaryButton } from "@/views/drive-ops/parts";

function Bar({ percentage, tone }: { percentage: number; tone: "blue" | "yellow" }) {
  const width = Math.max(0, Math.min(100, percentage));
  return (
    <div className="h-2 flex-1 rounded-full bg-kelv-surface-lighter">
      <div className={`h-2 rounded-full ${tone === "blue" ? "bg-kelv-blue" : "bg-kelv-yellow"}`} style={{ width: `${width}%` }} />
    </div>
  );
}

function EntryRow({ name, entry, tone, trailing }: { name: string; entry: SpaceEntry; tone: "blue" | "yellow"; trailing: string }) {
  return (
    <li className="flex items-center gap-3 text-sm">
      <span className="w-40 truncate text-kelv-text" title={name}>
        {name}
      </span>
      <Bar percentage={entry.percentage} tone={tone} />
      <span className="w-20 text-right text-kelv-muted">{formatSize(entry.size_bytes)}</span>
      <span className="w-24 text-right text-kelv-muted">{trailing}</span>
    </li>
  );
}

export function SpaceTab() {
  const { profiles } = useProfileList();
  const [chosen, setChosen] = useState<number | null>(null);
  const [analysis, setAnalysis] = useState<SpaceAnalysis | null>(null);
  const [loading, setLoading] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const live = useRef(true);

  useEffect(() => {
    live.current = true;
    return () => {
      live.current = false;
    };
  }, []);

  const listed = profiles ?? [];

  const analyze = async () => {
    const profile = chosen === null ? undefined : listed[chosen];
    if (profile === undefined || loading) return;
    setLoading(true);
    setError(null);
    try {
      const answer = await invoke("analyze_drive_space", { scanId: profile.scan_id, driveName: profile.drive_name });
      if (live.current) setAnalysis(answer);
    } catch (reason) {
      if (live.current) setError(rejectionText(reason));
    } finally {
      if (live.current) setLoading(false);
    }
  };

  return (
    <div className={panel}>
      <p className="mb-4 text-sm text-kelv-muted">See what&apos;s eating space on your drive.</p>
      <div className="mb-4 flex items-end gap-4">
        <div className="w-96">
          <ProfileChoice
            profiles={listed}
            value={chosen}
            onChange={setChosen}
            label="Drive"
            placeholder="Select drive..."
            showLabel
            id="drive-ops-space-drive"
            optionLabel={(profile) => `${profile.drive_name} — ${formatSize(profile.total_size_bytes)}`}
          />
        </div>
        <button type="button" className={primaryButton} disabled={chosen === null || loading} onClick={() => void analyze()}>
          <BarChart3 className="h-4 w-4" aria-hidden="true" /> Analyze
        </button>
      </div>
      {error !== null && <DangerBox text={error} />}
      {analysis !== null && (
        <div className="space-y-6">
          <div>
            <div className="text-3xl font-bold text-kelv-yellow">{formatSize(analysis.total_size_bytes)}</div>
            <div className="text-sm text-kelv-muted">Total Size</div>
          </div>
          <section aria-label="By Media Type">
            <h3 className="mb-2 font-semibold text-kelv-text">By Media Type</h3>
            <ul className="space-y-2">
              {analysis.by_type.map((entry) => (
                <EntryRow
                  key={entry.name}
                  name={typeName(entry.name)}
                  entry={entry}
                  tone="blue"
                  trailing={`${entry.percentage.toFixed(1)}%`}
                />
              ))}
            </ul>
          </section>
          <section aria-label="By Folder">
            <h3 className="mb-2 font-semibold text-kelv-text">By Folder</h3>
            <ul className="space-y-2">
              {analysis.by_folder.slice(0, 15).map((entry) => (
                <EntryRow
                  key={entry.name}
                  name={entry.name}
                  entry={entry}
                  tone="yellow"
                  trailing={`${formatCount(entry.file_count)} files`}
                />
              ))}
            </ul>
          </section>
          <section aria-label="Largest Files">
            <h3 className="mb-2 font-semibold text-kelv-text">Largest Files</h3>
            <table className="w-full text-sm">
              <thead>
                <tr className="text-left text-kelv-muted">
                  <th className="py-1">Filename</th>
                  <th className="py-1">Type</th>
                  <th className="py-1 text-right">Size</th>
                </tr>
              </thead>
              <tbody>
                {analysis.largest_files.slice(0, 15).map((file, index) => (
                  <tr key={index} className="border-t border-kelv-surface-lighter">
                    <td className="max-w-96 truncate py-1 text-kelv-text" title={file.path}>
                      {file.filename}
                    </td>
                    <td className="py-1 text-kelv-muted">{file.media_type}</td>
                    <td className="py-1 text-right font-bold text-kelv-yellow">{formatSize(file.size_bytes)}</td>
                  </tr>
                ))}
              </tbody>
            </table>
          </section>
        </div>
      )}
    </div>
  );
}
