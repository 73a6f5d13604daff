import { useEffect, useRef, useState } from "react";
import { Spinner } from "@/components/ui/spinner";
import { isInShell } from "@/shell/in-shell";
import { invoke, rejectionText } from "@/shell/invoke";
import type { WatchFolder } from "@/types/records";

/** The watch folders: loaded when the tab opens, a failure in the tab's danger box. */
export function WatchTab() {
  const [folders, setFolders] = useState<WatchFolder[] | null>(null);
  const [loading, setLoading] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const live = useRef(true);

  useEffect(() => {
    live.current = true;
    if (isInShell()) {
      setLoading(true);
      invoke("get_watch_folders", {})
        .then((listed) => {
          if (live.current) setFolders(listed);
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

  return (
    <div role="tabpanel" aria-label="Watch Folders">
      <p className="mb-4 text-sm text-kelv-muted">Monitor folders for new media files</p>
      {error !== null && (
        <div role="alert" className="mb-4 rounded-md border border-kelv-danger/40 bg-kelv-danger/15 p-3 text-sm text-kelv-danger">
          {error}
        </div>
      )}
      {loading && folders === null && <Spinner />}
      {folders !== null && folders.length === 0 && <p className="text-sm text-kelv-muted">No watch folders configured.</p>}
    </div>
  );
}
