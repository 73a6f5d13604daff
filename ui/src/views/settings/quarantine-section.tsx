import { useEffect, useRef, useState } from "react";
import { ShieldAlert } from "lucide-react";
import { Spinner } from "@/components/ui/spinner";
import { useToast } from "@/hooks/use-toast";
import { formatLocalDateTime } from "@/lib/dates";
import { formatSize } from "@/lib/format";
import { ask } from "@/shell/dialog";
import { isInShell } from "@/shell/in-shell";
import { invoke, rejectionText } from "@/shell/invoke";
import type { QuarantinedFile } from "@/types/records";
import { restoreQuestion } from "@/views/settings/settings-figures";
import { DangerBox, SettingsSection } from "@/views/settings/settings-section";

/** The files held in the quarantine, each with a way back. */
export function QuarantineSection() {
  const { toast } = useToast();
  const [files, setFiles] = useState<QuarantinedFile[] | null>(null);
  const [loading, setLoading] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const live = useRef(true);

  useEffect(() => {
    live.current = true;
    if (isInShell()) {
      setLoading(true);
      invoke("list_quarantined", {})
        .then((listed) => {
          if (live.current) setFiles(listed);
        })
        .catch((reason: unknown) => {
          if (live.current) setError(rejectionText(reason));
        })
        .finally(() => {
          if (live.current) setLoading(false);
        });
    }
    return () => {
      live.current = false;
    };
  }, []);

  const restore = async (file: QuarantinedFile) => {
    if (!(await ask(restoreQuestion(file.filename), { title: "Restore File", kind: "info" }))) return;
    if (!live.current) return;
    setError(null);
    try {
      const result = await invoke("restore_quarantined_file", { quarantinePath: file.quarantine_path });
      if (!live.current) return;
      if (result.success) {
        toast("success", `Restored: ${file.filename}`);
        setFiles((shown) => shown?.filter((held) => held !== file) ?? shown);
      } else {
        setError(result.message);
      }
    } catch (reason) {
      if (live.current) setError(rejectionText(reason));
    }
  };

  return (
    <SettingsSection title={`Quarantine (${files?.length ?? 0})`} icon={ShieldAlert}>
      {error !== null && <DangerBox text={error} />}
      {loading && files === null && <Spinner />}
      {files !== null && files.length === 0 && <p className="text-sm text-kelv-muted">No quarantined files.</p>}
      {files !== null && files.length > 0 && (
        <div className="overflow-x-auto rounded-lg border border-kelv-surface-lighter">
          <table className="w-full text-sm" aria-label="Quarantined files">
            <thead className="bg-kelv-surface text-left text-kelv-muted">
              <tr>
                <th className="px-3 py-2">Filename</th>
                <th className="px-3 py-2">Original Path</th>
                <th className="px-3 py-2 text-right">Size</th>
                <th className="px-3 py-2">Quarantined</th>
                <th className="px-3 py-2">
                  <span className="sr-only">Actions</span>
                </th>
              </tr>
            </thead>
            <tbody>
              {files.map((file, index) => (
                <tr key={`${file.quarantine_path}\u0000${index}`} className="border-t border-kelv-surface-lighter">
                  <td className="px-3 py-2 text-kelv-text">{file.filename}</td>
                  <td className="max-w-96 truncate px-3 py-2 font-mono text-xs text-kelv-muted" title={file.original_path}>
                    {file.original_path}
                  </td>
                  <td className="px-3 py-2 text-right text-kelv-text">{formatSize(file.size_bytes)}</td>
                  <td className="px-3 py-2 text-kelv-muted">{formatLocalDateTime(file.quarantined_at)}</td>
                  <td className="px-3 py-2 text-right">
                    <button
                      type="button"
                      title="Restore to original location"
                      onClick={() => void restore(file)}
                      className="rounded-md bg-kelv-success px-3 py-1 text-xs font-bold text-white hover:opacity-90"
                    >
                      Restore
                    </button>
                  </td>
                </tr>
              ))}
            </tbody>
          </table>
        </div>
      )}
    </SettingsSection>
  );
}
