// The Batch Rename preview's three patterns. They compute new names only;
// nothing is renamed on disk.

export type RenamePattern = "clean" | "lowercase" | "titlecase";

export const RENAME_PATTERNS: readonly { id: RenamePattern; label: string }[] = [
  { id: "clean", label: "Clean (remove junk, fix spacing)" },
  { id: "lowercase", label: "Lowercase all" },
  { id: "titlecase", label: "Title Case" },
];

/** How many of a folder's names the preview looks at. */
export const PREVIEW_LIMIT = 100;

// A word character by Unicode's definition (JavaScript's \w is ASCII only).
const WORD = String.raw`[\p{Alphabetic}\p{M}\p{Nd}\p{Pc}\p{Join_Control}]`;

// A leading brand code such as "SC8125-02 - " or "ZOOM1234 – ": 2 to 6
// letters, optional space, 3 to 6 digits, an optional "-" or "_" with up to 3
// more digits, then one dash (hyphen, en or em dash) between optional spaces.
const BRAND_CODE = /^[A-Za-z]{2,6}\s*\d{3,6}[-_]?\d{0,3}\s*[-\u2013\u2014]\s*/u;
const SPACE_RUN = /\s{2,}/gu;
const VIDEO_NOTE = /\(video[ _]karaoke[ _]with[ _]a[ _]colored[ _]background\)/giu;
const COPY_NUMBER = new RegExp(String.raw`\(\d+\)(?=\.${WORD}+$)`, "u");
const EXTENSION = new RegExp(String.raw`\.${WORD}+$`, "u");
const TITLE_SEPARATORS = /[ _-]+/u;

/** The `clean` pattern: brand code, underscores, spacing, video notes and a copy number removed. */
export function cleanName(name: string): string {
  return name
    .replace(BRAND_CODE, "")
    .replaceAll("_", " ")
    .replace(SPACE_RUN, " ")
    .replace(VIDEO_NOTE, "")
    .replace(COPY_NUMBER, "")
    .trim();
}

function capitalised(piece: string): string {
  const [first = "", ...rest] = Array.from(piece);
  return first.toUpperCase() + rest.join("").toLowerCase();
}

/** The `titlecase` pattern: every piece between blanks, "_" and "-" capitalised, the extension kept. */
export function titleCaseName(name: string): string {
  const extension = EXTENSION.exec(name)?.[0] ?? "";
  const stem = name.slice(0, name.length - extension.length);
  return stem.split(TITLE_SEPARATORS).map(capitalised).join(" ") + extension;
}

export function renamed(name: string, pattern: RenamePattern): string {
  switch (pattern) {
    case "clean":
      return cleanName(name);
    case "lowercase":
      return name.toLowerCase();
    case "titlecase":
      return titleCaseName(name);
  }
}

export interface RenameRow {
  original: string;
  renamed: string;
}

/** The first PREVIEW_LIMIT names that `pattern` would change, in folder order. */
export function renamePreview(names: readonly string[], pattern: RenamePattern): RenameRow[] {
  const rows: RenameRow[] = [];
  for (const original of names.slice(0, PREVIEW_LIMIT)) {
    const next = renamed(original, pattern);
    if (next !== original) rows.push({ original, renamed: next });
  }
  return rows;
}
