// Display helpers shared by every view.

const SIZE_UNITS = ["B", "KB", "MB", "GB", "TB"] as const;

/**
 * A byte count as "512 B", "1.5 MB": the largest unit (up to TB) that the
 * count reaches, one decimal except for bytes. "0 B" for zero or less.
 */
export function formatSize(bytes: number): string {
  if (!(bytes > 0)) return "0 B";
  let unit = 0;
  // Compared exactly, rather than through logarithms, so that 1024^k itself
  // reads "1.0" of its unit.
  while (unit < SIZE_UNITS.length - 1 && bytes >= 1024 ** (unit + 1)) unit += 1;
  if (unit === 0) return `${Math.round(bytes)} B`;
  return `${(bytes / 1024 ** unit).toFixed(1)} ${SIZE_UNITS[unit]}`;
}

/** A count with the locale's digit grouping ("12,345" in English). */
export function formatCount(count: number, locale?: string): string {
  return new Intl.NumberFormat(locale).format(count);
}

/**
 * A duration of milliseconds: "850ms" below a second, "12.3s" below a
 * minute, else "4m 5s" (whole seconds, rounded before they are split, so
 * 119.6 s reads "2m 0s", never "1m 60s").
 */
export function formatDuration(ms: number): string {
  if (ms < 1000) return `${ms}ms`;
  const tenths = Math.round(ms / 100);
  if (tenths < 600) return `${(tenths / 10).toFixed(1)}s`;
  const seconds = Math.round(ms / 1000);
  return `${Math.floor(seconds / 60)}m ${seconds % 60}s`;
}

/** A media type as a heading: the first underscore as a blank, capitalised ("music_video" → "Music video"). */
export function mediaTypeName(name: string): string {
  const spaced = name.replace("_", " ");
  return spaced.charAt(0).toUpperCase() + spaced.slice(1);
}
