// The Tags tab's rules: how typed tags join a file's tags, and the tag chips.
import { formatCount } from "@/lib/format";
import type { FileTags } from "@/types/records";

/**
 * The file's tags followed by the typed ones (split at commas, trimmed,
 * empty ones dropped), each tag kept at its first occurrence.
 */
export function mergeTags(current: readonly string[], typed: string): string[] {
  const added = typed
    .split(",")
    .map((tag) => tag.trim())
    .filter((tag) => tag !== "");
  return [...new Set([...current, ...added])];
}

export interface TagCount {
  tag: string;
  files: number;
}

/** Every distinct tag over all tagged files, sorted, with the number of files carrying it. */
export function tagCounts(tagged: readonly FileTags[]): TagCount[] {
  const counts = new Map<string, number>();
  for (const entry of tagged) {
    for (const tag of new Set(entry.tags)) counts.set(tag, (counts.get(tag) ?? 0) + 1);
  }
  return [...counts.keys()].sort().map((tag) => ({ tag, files: counts.get(tag) ?? 0 }));
}

/** The heading of a search result: `3 files tagged "wedding"`. */
export function searchHeading(count: number, query: string, locale?: string): string {
  return `${formatCount(count, locale)} ${count === 1 ? "file" : "files"} tagged "${query}"`;
}
