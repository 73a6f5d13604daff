import { useEffect, useRef, useState } from "react";
import { HardDrive, Search } from "lucide-react";
import { formatSize } from "@/lib/format";
import { isInShell } from "@/shell/in-shell";
import { invoke, rejectionText } from "@/shell/invoke";
import type { ProfileSearchHit } from "@/types/records";

export const SEARCH_DEBOUNCE_MS = 300;
export const SEARCH_MIN_LENGTH = 2;

/** The text to search for, or null when the field asks for no search. */
export function searchQuery(fieldText: string): string | null {
  const query = fieldText.trim();
  return query.length < SEARCH_MIN_LENGTH ? null : query;
}

export function resultsHeading(count: number): string {
  return `${count} ${count === 1 ? "result" : "results"} across all drives`;
}

/** The header's search across the files of every profiled drive. */
export function HeaderSearch() {
  const [text, setText] = useState("");
  const [results, setResults] = useState<ProfileSearchHit[]>([]);
  const [open, setOpen] = useState(false);
  const [searching, setSearching] = useState(0);
  const container = useRef<HTMLDivElement>(null);

  useEffect(() => {
    const timer = setTimeout(() => {
      const query = searchQuery(text);
      if (query === null) {
        setResults([]);
        setOpen(false);
        return;
      }
      if (!isInShell()) return;
      setSearching((n) => n + 1);
      invoke("search_all_profiles", { query })
        .then((hits) => {
          setResults(hits);
          if (hits.length > 0) setOpen(true);
        })
        .catch((reason: unknown) => {
          console.warn(`search_all_profiles: ${rejectionText(reason)}`);
          setResults([]);
        })
        .finally(() => setSearching((n) => n - 1));
    }, SEARCH_DEBOUNCE_MS);
    return () => clearTimeout(timer);
  }, [text]);

  useEffect(() => {
    const onMouseDown = (event: MouseEvent) => {
      if (container.current && !container.current.contains(event.target as Node)) setOpen(false);
    };
    document.addEventListener("mousedown", onMouseDown);
    return () => document.removeEventListener("mousedown", onMouseDown);
  }, []);

  const clear = () => {
    setText("");
    setResults([]);
    setOpen(false);
  };

  return (
    <div ref={container} className="relative mx-6 max-w-[500px] flex-1">
      <Search
        aria-hidden="true"
        className={`pointer-events-none absolute top-1/2 left-3 h-4 w-4 -translate-y-1/2 ${
          searching > 0 ? "animate-pulse text-kelv-yellow" : "text-kelv-muted"
        }`}
      />
      <input
        type="text"
        value={text}
        onChange={(event) => setText(event.target.value)}
        onFocus={() => {
          if (results.length > 0) setOpen(true);
        }}
        placeholder="Search files across all drives..."
        aria-label="Search files across all drives..."
        className="kelv-input w-full pr-8 pl-9"
      />
      {text !== "" && (
        <button
          type="button"
          aria-label="Clear search"
          onClick={clear}
          className="absolute top-1/2 right-2 -translate-y-1/2 px-1 text-kelv-muted hover:text-kelv-text"
        >
          x
        </button>
      )}
      {open && results.length > 0 && (
        <div className="absolute top-full left-0 z-40 mt-1 max-h-80 w-[500px] overflow-y-auto rounded-lg border border-kelv-surface-lighter bg-kelv-surface shadow-xl">
          <div className="border-b border-kelv-surface-lighter px-3 py-2 text-xs text-kelv-muted">
            {resultsHeading(results.length)}
          </div>
          <ul>
            {results.map((hit, index) => (
              <li
                key={`${hit.drive_name}:${hit.path}:${index}`}
                className="flex items-center gap-3 border-b border-kelv-surface-lighter/50 px-3 py-2 text-sm"
              >
                <div className="min-w-0 flex-1">
                  <div className="truncate text-kelv-text">{hit.filename}</div>
                  <div className="truncate text-xs text-kelv-muted">
                    {hit.artist ? `${hit.artist} — ` : ""}
                    {hit.title ?? hit.path}
                  </div>
                </div>
                <span className="shrink-0 text-xs text-kelv-muted">{formatSize(hit.size_bytes)}</span>
                <span className="flex shrink-0 items-center gap-1 rounded bg-kelv-blue/20 px-1.5 py-0.5 text-[10px] text-kelv-blue">
                  <HardDrive className="h-3 w-3" aria-hidden="true" />
                  {hit.drive_name}
                </span>
              </li>
            ))}
          </ul>
        </div>
      )}
    </div>
  );
}
