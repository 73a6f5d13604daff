import { formatCount, formatSize } from "@/lib/format";
import type { ExtensionDelta, FileEntry, FolderDelta } from "@/types/records";
import { fileListLines } from "@/views/compare/compare-figures";

export interface DifferenceSectionProps {
  title: string;
  subtitle: string;
  total: number;
  extensions: ExtensionDelta[];
  folders: FolderDelta[];
  files: FileEntry[];
  tone: "danger" | "yellow";
}

const TONES = {
  danger: { text: "text-kelv-danger", border: "border-kelv-danger/40", chip: "bg-kelv-danger/15 text-kelv-danger" },
  yellow: { text: "text-kelv-yellow", border: "border-kelv-yellow/40", chip: "bg-kelv-yellow/15 text-kelv-yellow" },
} as const;

/** What one drive has that the other lacks: by extension, by folder and file by file. */
export function DifferenceSection({ title, subtitle, total, extensions, folders, files, tone }: DifferenceSectionProps) {
  const colours = TONES[tone];
  const list = fileListLines(files.length, total);
  return (
    <section aria-label={title} className={`mb-6 rounded-lg border ${colours.border} bg-kelv-surface p-4`}>
      <div className="mb-1 flex items-center justify-between gap-3">
        <h3 className={`text-lg font-bold ${colours.text}`}>{title}</h3>
        <span className="rounded-full bg-kelv-surface-lighter px-2 py-0.5 text-xs text-kelv-muted">
          {formatCount(total)} files
        </span>
      </div>
      <p className="mb-3 text-sm text-kelv-muted">{subtitle}</p>

      <h4 className="mb-1 text-xs font-bold tracking-wider text-kelv-muted uppercase">By Extension</h4>
      <div className="mb-3 flex flex-wrap gap-1.5">
        {extensions.map((extension) => (
          <span key={extension.extension} className={`rounded px-2 py-0.5 text-xs ${colours.chip}`}>
            {extension.extension} {formatCount(extension.count)}
          </span>
        ))}
      </div>

      <details open className="mb-3">
        <summary className="cursor-pointer text-xs font-bold tracking-wider text-kelv-muted uppercase">
          By Folder ({folders.length})
        </summary>
        <table className="mt-1 w-full text-sm">
          <tbody>
            {folders.map((folder, index) => (
              <tr key={index} className="border-b border-kelv-surface-lighter/50">
                <td className="max-w-0 truncate py-1 font-mono text-xs text-kelv-text" title={folder.folder}>
                  {folder.folder === "" ? "(root)" : folder.folder}
                </td>
                <td className={`w-24 py-1 text-right ${colours.text}`}>{formatCount(folder.count)}</td>
              </tr>
            ))}
          </tbody>
        </table>
      </details>

      <details>
        <summary className="cursor-pointer text-xs font-bold tracking-wider text-kelv-muted uppercase">{list.heading}</summary>
        <table className="mt-1 w-full text-sm">
          <tbody>
            {files.map((file, index) => (
              <tr key={index} className="border-b border-kelv-surface-lighter/50">
                <td className="max-w-0 truncate py-1 font-mono text-xs text-kelv-text" title={file.path}>
                  {file.filename}
                </td>
                <td className="w-24 py-1 text-right text-kelv-muted">{formatSize(file.size_bytes)}</td>
              </tr>
            ))}
          </tbody>
        </table>
        {list.more !== null && <p className="mt-1 text-xs text-kelv-muted">{list.more}</p>}
      </details>
    </section>
  );
}
