import { useEffect, useState } from "react";
import { Download } from "lucide-react";
import { StatCard, type StatAccent } from "@/components/ui/stat-card";
import { useAppVersion } from "@/hooks/use-app-version";
import { downloadText } from "@/lib/download";
import { formatCount, formatDuration, formatSize } from "@/lib/format";
import { isInShell } from "@/shell/in-shell";
import { invoke, rejectionText } from "@/shell/invoke";
import type { ScanResult, TypeFolderEntry } from "@/types/records";
import { FolderIssues } from "@/views/scan/folder-issues";
import {
  contentTagFigures,
  hasContentTags,
  RESCAN_HINT_MUSIC_VIDEOS,
  reportCardFileName,
  reportCardText,
  type ContentTagFigures,
  type ShortenedWarnings,
} from "@/views/scan/scan-figures";
import { TypeBreakdown } from "@/views/scan/type-breakdown";

/** The scan id of the drive's profile, or null when it has none. */
async function findScanId(driveName: string): Promise<string | null> {
  const profiles = await invoke("list_profiles", {});
  return profiles.find((profile) => profile.drive_name === driveName)?.scan_id ?? null;
}

type MediaType = "karaoke" | "music_video" | "audio" | "visual" | "other";

interface CardSpec {
  label: string;
  value: string;
  accent: StatAccent;
  mediaType?: MediaType;
}

function cardSpecs(result: ScanResult): CardSpec[] {
  return [
    { label: "Total Files", value: formatCount(result.total_files), accent: "yellow" },
    { label: "Total Size", value: formatSize(result.total_size_bytes), accent: "blue" },
    { label: "Karaoke", value: formatCount(result.karaoke_count), accent: "yellow", mediaType: "karaoke" },
    { label: "Music Videos", value: formatCount(result.music_video_count), accent: "blue", mediaType: "music_video" },
    { label: "Audio", value: formatCount(result.audio_count), accent: "blue", mediaType: "audio" },
    { label: "Visuals", value: formatCount(result.visual_count), accent: "muted", mediaType: "visual" },
    { label: "Other", value: formatCount(result.other_count), accent: "muted", mediaType: "other" },
    {
      label: "Corrupt/Suspect",
      value: formatCount(result.corrupt_count),
      accent: result.corrupt_count > 0 ? "danger" : "success",
    },
  ];
}

/** The content-tag counts of the drive's profile; null until known or on failure. */
function useContentTags(driveName: string, musicVideoCount: number): ContentTagFigures | null {
  const [figures, setFigures] = useState<ContentTagFigures | null>(null);
  useEffect(() => {
    setFigures(null);
    if (!isInShell()) return;
    let live = true;
    (async () => {
      const scanId = await findScanId(driveName);
      if (scanId === null) return;
      const counts = await invoke("get_content_tag_counts", { scanId, driveName });
      if (live) setFigures(contentTagFigures(counts));
    })().catch((reason: unknown) => console.warn(`content tags: ${rejectionText(reason)}`));
    return () => {
      live = false;
    };
  }, [driveName, musicVideoCount]);
  return figures;
}

export interface ScanSummaryProps {
  result: ScanResult;
  /** The true counts when the result's warnings were kept shortened. */
  shortened?: ShortenedWarnings | null;
}

/** The summary of a scan result: cards, breakdowns, tags, report card, issues. */
export function ScanSummary({ result, shortened = null }: ScanSummaryProps) {
  const version = useAppVersion();
  const tags = useContentTags(result.drive_name, result.music_video_count);
  const [breakdowns, setBreakdowns] = useState<Partial<Record<MediaType, TypeFolderEntry[]>>>({});
  const [open, setOpen] = useState<ReadonlySet<MediaType>>(new Set());
  const [loading, setLoading] = useState<MediaType | null>(null);
  const shownAt = new Date().toLocaleString();

  const toggle = async (mediaType: MediaType) => {
    if (breakdowns[mediaType] !== undefined) {
      setOpen((shown) => {
        const next = new Set(shown);
        if (!next.delete(mediaType)) next.add(mediaType);
        return next;
      });
      return;
    }
    if (!isInShell() || loading !== null) return;
    setLoading(mediaType);
    try {
      const scanId = await findScanId(result.drive_name);
      if (scanId === null) return;
      const entries = await invoke("get_type_folder_breakdown", { scanId, driveName: result.drive_name, mediaType });
      setBreakdowns((loaded) => ({ ...loaded, [mediaType]: entries }));
      setOpen((shown) => new Set(shown).add(mediaType));
    } catch (reason) {
      console.warn(`folder breakdown: ${rejectionText(reason)}`);
    } finally {
      setLoading(null);
    }
  };

  const exportReport = () => {
    const now = new Date();
    const text = reportCardText(result, { generatedAt: now.toLocaleString(), version, shortened });
    downloadText(reportCardFileName(result.drive_name, now), text);
  };

  const cards = cardSpecs(result);
  return (
    <section aria-label="Scan summary" className="mt-6">
      <div className="mb-4 flex items-start justify-between gap-4">
        <div className="min-w-0">
          <h2 className="truncate text-xl font-bold text-kelv-text">{result.drive_name}</h2>
          <div className="truncate font-mono text-sm text-kelv-muted">{result.drive_path}</div>
        </div>
        <div className="text-right text-sm text-kelv-muted">
          <div>Scanned in {formatDuration(result.scan_duration_ms)}</div>
          <div>{shownAt}</div>
        </div>
      </div>

      <div className="grid grid-cols-4 gap-4">
        {cards.map((card) =>
          card.mediaType === undefined ? (
            <StatCard key={card.label} label={card.label} value={card.value} accent={card.accent} />
          ) : (
            <button
              key={card.label}
              type="button"
              aria-expanded={open.has(card.mediaType)}
              onClick={() => void toggle(card.mediaType as MediaType)}
              className="text-left"
            >
              <StatCard
                label={card.label}
                value={loading === card.mediaType ? <span className="text-sm">Loading...</span> : card.value}
                accent={card.accent}
              />
            </button>
          ),
        )}
      </div>
      {cards.map((card) => {
        const entries = card.mediaType === undefined ? undefined : breakdowns[card.mediaType];
        if (card.mediaType === undefined || entries === undefined || !open.has(card.mediaType)) return null;
        return <TypeBreakdown key={card.label} label={card.label} entries={entries} />;
      })}

      {tags !== null && hasContentTags(tags) && (
        <div className="mt-4 grid grid-cols-3 gap-4">
          <StatCard label="DJ Service Edits" value={formatCount(tags.dj_service)} accent="blue" />
          <StatCard label="Promo Packs" value={formatCount(tags.promo_pack)} accent="yellow" />
          <StatCard label="Karaoke Videos" value={formatCount(tags.karaoke_video)} accent="yellow" />
        </div>
      )}
      {tags !== null && !hasContentTags(tags) && result.music_video_count > RESCAN_HINT_MUSIC_VIDEOS && (
        <div className="mt-4 rounded-md border border-kelv-blue/30 bg-kelv-blue/10 p-3 text-sm text-kelv-blue">
          This scan was taken before content tagging was added. Re-scan this drive to see DJ Service, Promo Pack, and
          Karaoke Video breakdowns.
        </div>
      )}

      <button
        type="button"
        onClick={exportReport}
        className="mt-4 flex items-center gap-2 rounded-md bg-kelv-surface-light px-4 py-2 text-sm font-semibold text-kelv-text hover:bg-kelv-surface-lighter"
      >
        <Download className="h-4 w-4" aria-hidden="true" />
        Export Drive Report Card
      </button>

      {result.resource_fork_files_skipped > 0 && (
        <p className="mt-4 text-sm text-kelv-muted">
          <span className="text-kelv-blue">{formatCount(result.resource_fork_files_skipped)}</span> macOS resource fork
          files (<code>._*</code>) excluded from counts — these are metadata artifacts, not real content.
        </p>
      )}

      <FolderIssues drivePath={result.drive_path} warnings={result.folder_warnings} shortened={shortened} />
    </section>
  );
}
