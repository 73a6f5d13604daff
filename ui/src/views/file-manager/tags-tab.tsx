import { useCallback, useEffect, useMemo, useState } from "react";
import { Search, Tag } from "lucide-react";
import { VirtualList } from "@/components/ui/virtual-list";
import { useRounds } from "@/hooks/use-rounds";
import { useToast } from "@/hooks/use-toast";
import { baseName } from "@/lib/picker";
import { openOne } from "@/shell/dialog";
import { isInShell } from "@/shell/in-shell";
import { invoke, rejectionText } from "@/shell/invoke";
import type { FileTags } from "@/types/records";
import { PathButton, TabPanel } from "@/views/file-manager/parts";
import { mergeTags, searchHeading, tagCounts } from "@/views/file-manager/tag-figures";

const RESULT_ROW_HEIGHT = 44;

interface SearchResult {
  query: string;
  files: FileTags[];
}

function TagChip({ tag }: { tag: string }) {
  return <span className="rounded bg-kelv-blue/20 px-2 py-0.5 text-xs text-kelv-blue">{tag}</span>;
}

/** Tags added to one file at a time, every tag listed with its file count, and a search by tag. */
export function TagsTab() {
  const { toast } = useToast();
  const searches = useRounds();
  const adds = useRounds();
  const [tagged, setTagged] = useState<FileTags[]>([]);
  const [query, setQuery] = useState("");
  const [result, setResult] = useState<SearchResult | null>(null);
  const [searching, setSearching] = useState(false);
  const [typed, setTyped] = useState("");
  const [file, setFile] = useState<string | null>(null);
  const [adding, setAdding] = useState(false);

  const loadTags = useCallback(async (current: () => boolean) => {
    if (!isInShell()) return;
    try {
      const all = await invoke("get_all_tags", {});
      if (current()) setTagged(all);
    } catch (reason) {
      console.warn(`get_all_tags: ${rejectionText(reason)}`);
    }
  }, []);

  useEffect(() => {
    let live = true;
    void loadTags(() => live);
    return () => {
      live = false;
    };
  }, [loadTags]);

  const counts = useMemo(() => tagCounts(tagged), [tagged]);

  const pickFile = async () => {
    try {
      const picked = await openOne({ title: "Select file to tag" });
      if (picked !== null) setFile(picked);
    } catch (reason) {
      toast("error", rejectionText(reason));
    }
  };

  const addTags = async () => {
    if (file === null || typed.trim() === "" || adding) return;
    const current = adds.start();
    setAdding(true);
    try {
      const existing = await invoke("get_file_tags", { filePath: file });
      const tags = mergeTags(existing, typed);
      await invoke("set_file_tags", { filePath: file, tags });
      if (!current()) return;
      toast("success", `Tagged: ${tags.join(", ")}`);
      setFile(null);
      setTyped("");
      await loadTags(current);
    } catch (reason) {
      if (current()) toast("error", rejectionText(reason));
    } finally {
      if (current()) setAdding(false);
    }
  };

  /** Searches for `tag` (the field's text, or a chip's tag). */
  const search = async (tag: string) => {
    const trimmed = tag.trim();
    if (trimmed === "") return;
    const current = searches.start();
    setSearching(true);
    try {
      const files = await invoke("search_by_tag", { tag: trimmed });
      if (current()) setResult({ query: trimmed, files });
    } catch (reason) {
      if (current()) toast("error", rejectionText(reason));
    } finally {
      if (current()) setSearching(false);
    }
  };

  const chooseChip = (tag: string) => {
    setQuery(tag);
    void search(tag);
  };

  return (
    <TabPanel label="Tags" intro={'Tag files with custom labels like "wedding-ready", "explicit", "instrumental".'}>
      <section aria-label="Add Tags to File" className="mb-6 max-w-2xl rounded-lg border border-kelv-surface-lighter bg-kelv-surface p-4">
        <h2 className="mb-3 text-sm font-semibold text-kelv-text">Add Tags to File</h2>
        <div className="flex flex-col gap-3">
          <PathButton text={file === null ? "Select file..." : baseName(file)} chosen={file !== null} disabled={adding} onClick={() => void pickFile()} />
          <div className="flex gap-2">
            <input
              type="text"
              aria-label="Tags (comma-separated)"
              placeholder="Tags (comma-separated)"
              className="kelv-input min-w-0 flex-1"
              value={typed}
              onChange={(event) => setTyped(event.target.value)}
            />
            <button
              type="button"
              disabled={adding || file === null || typed.trim() === ""}
              onClick={() => void addTags()}
              className="flex items-center gap-2 rounded-md bg-kelv-yellow px-4 py-2 text-sm font-bold text-kelv-black hover:bg-kelv-yellow-dim disabled:opacity-50"
            >
              <Tag className="h-4 w-4" aria-hidden="true" />
              Add
            </button>
          </div>
        </div>
      </section>

      <form
        className="mb-6 flex max-w-2xl gap-2"
        role="search"
        onSubmit={(event) => {
          event.preventDefault();
          void search(query);
        }}
      >
        <input
          type="text"
          aria-label="Search by tag..."
          placeholder="Search by tag..."
          className="kelv-input min-w-0 flex-1"
          value={query}
          onChange={(event) => setQuery(event.target.value)}
        />
        <button
          type="submit"
          disabled={searching}
          className="flex items-center gap-2 rounded-md border border-kelv-surface-lighter bg-kelv-surface-light px-4 py-2 text-sm font-semibold text-kelv-text hover:border-kelv-blue disabled:opacity-50"
        >
          {searching ? (
            <span className="h-4 w-4 animate-spin rounded-full border-2 border-kelv-muted/30 border-t-kelv-yellow" aria-hidden="true" />
          ) : (
            <Search className="h-4 w-4" aria-hidden="true" />
          )}
          Search
        </button>
      </form>

      {counts.length > 0 && (
        <section aria-label="All Tags" className="mb-6">
          <h2 className="mb-2 text-sm font-semibold text-kelv-text">All Tags ({counts.length})</h2>
          <div className="flex flex-wrap gap-2">
            {counts.map(({ tag, files }) => (
              <button
                key={tag}
                type="button"
                onClick={() => chooseChip(tag)}
                className="rounded-full border border-kelv-surface-lighter bg-kelv-surface-light px-3 py-1 text-xs text-kelv-text hover:border-kelv-blue"
              >
                {tag} ({files})
              </button>
            ))}
          </div>
        </section>
      )}

      {counts.length === 0 && result === null && (
        <p className="text-sm text-kelv-muted">No tags yet. Select a file and add tags to get started.</p>
      )}

      {result !== null && (
        <section aria-label="Search result">
          <h2 className="mb-2 text-sm font-semibold text-kelv-text">{searchHeading(result.files.length, result.query)}</h2>
          <VirtualList
            items={result.files}
            rowHeight={RESULT_ROW_HEIGHT}
            maxHeight="50vh"
            label="Tagged files"
            className="rounded-lg border border-kelv-surface-lighter"
            rowKey={(entry) => entry.file_path}
            renderRow={(entry) => (
              <div className="flex h-full items-center gap-3 border-b border-kelv-surface-lighter px-3 text-sm" title={entry.file_path}>
                <span className="min-w-0 flex-1 truncate text-kelv-text">{baseName(entry.file_path)}</span>
                <span className="flex shrink-0 gap-1 overflow-hidden">
                  {entry.tags.map((tag, index) => (
                    <TagChip key={`${index}:${tag}`} tag={tag} />
                  ))}
                </span>
              </div>
            )}
          />
        </section>
      )}
    </TabPanel>
  );
}
