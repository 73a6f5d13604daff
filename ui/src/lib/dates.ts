// The one reader of the native side's time texts. It reads SQLite's
// "YYYY-MM-DD HH:MM:SS" (UTC) and RFC 3339 ("T" or a space, an optional
// fraction, "Z" or "±HH:MM"; no zone means UTC) by an explicit pattern into
// Date.UTC. Never Date.parse: its reading of these forms differs between
// browsers.

const TIME_PATTERN =
  /^(\d{4})-(\d{2})-(\d{2})[Tt ](\d{2}):(\d{2}):(\d{2})(?:\.(\d{1,9}))?(?:([Zz])|([+-])(\d{2}):(\d{2}))?$/;

const DAYS_IN_MONTH = [31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31] as const;

function isLeapYear(year: number): boolean {
  return (year % 4 === 0 && year % 100 !== 0) || year % 400 === 0;
}

function daysInMonth(year: number, month: number): number {
  if (month === 2 && isLeapYear(year)) return 29;
  return DAYS_IN_MONTH[month - 1] ?? 0;
}

/**
 * Milliseconds since the epoch for a time text of the native side, or null
 * when the text is not one of its forms or names no real moment (month 13,
 * 30 February, hour 24, an offset of 24 hours). Fractions finer than a
 * millisecond are cut off.
 */
export function parseTimestamp(text: string): number | null {
  const match = TIME_PATTERN.exec(text.trim());
  if (match === null) return null;
  const [, y, mo, d, h, mi, s, fraction, , sign, offsetHours, offsetMinutes] = match;
  const year = Number(y);
  const month = Number(mo);
  const day = Number(d);
  const hour = Number(h);
  const minute = Number(mi);
  const second = Number(s);
  if (month < 1 || month > 12) return null;
  if (day < 1 || day > daysInMonth(year, month)) return null;
  if (hour > 23 || minute > 59 || second > 59) return null;
  const millis = fraction === undefined ? 0 : Number(fraction.padEnd(3, "0").slice(0, 3));
  const date = new Date(Date.UTC(2000, month - 1, day, hour, minute, second, millis));
  date.setUTCFullYear(year); // Date.UTC maps years 0-99 to 1900-1999
  let epoch = date.getTime();
  if (sign !== undefined) {
    const offsetH = Number(offsetHours);
    const offsetM = Number(offsetMinutes);
    if (offsetH > 23 || offsetM > 59) return null;
    const offset = (offsetH * 60 + offsetM) * 60_000;
    epoch += sign === "+" ? -offset : offset;
  }
  return epoch;
}

export const DAY_MS = 86_400_000;
const MINUTE_MS = 60_000;

/**
 * Whole days (86,400,000 ms) from a time text to `now`; 0 for a time in the
 * future; null when the text cannot be read.
 */
export function ageInDays(text: string, now: number): number | null {
  const then = parseTimestamp(text);
  if (then === null) return null;
  return Math.max(0, Math.floor((now - then) / DAY_MS));
}

/**
 * Age of a time text in the sidebar's words: "today" (less than a whole day),
 * "yesterday" (one), else "{k}d ago"; null when the text cannot be read. A
 * time in the future reads "today".
 */
export function formatAge(text: string, now: number): string | null {
  const days = ageInDays(text, now);
  if (days === null) return null;
  if (days === 0) return "today";
  if (days === 1) return "yesterday";
  return `${days}d ago`;
}

/**
 * Age of a time text in short words: "just now" below a minute (a time in
 * the future too), "{m}m ago" below an hour, "{h}h ago" below a day,
 * "{d}d ago" below 30 days, else "{months}mo ago" (30-day months). A text
 * that cannot be read is shown as it is.
 */
export function formatRelativeAge(text: string, now: number): string {
  const then = parseTimestamp(text);
  if (then === null) return text;
  const minutes = Math.floor((now - then) / MINUTE_MS);
  if (minutes < 1) return "just now";
  if (minutes < 60) return `${minutes}m ago`;
  const hours = Math.floor(minutes / 60);
  if (hours < 24) return `${hours}h ago`;
  const days = Math.floor(hours / 24);
  if (days < 30) return `${days}d ago`;
  return `${Math.floor(days / 30)}mo ago`;
}

/**
 * A stored time as a reader wants it: the first "T" made a space, cut to
 * 19 characters ("2024-05-01T09:30:00Z" reads "2024-05-01 09:30:00").
 */
export function formatStoredTime(text: string): string {
  return text.replace("T", " ").slice(0, 19);
}

/** The UTC calendar date of `now` as "YYYY-MM-DD". */
export function utcDate(now: Date): string {
  return now.toISOString().slice(0, 10);
}

/**
 * The local calendar date of a time text, in `locale` (the page's when
 * undefined) and `timeZone` (the page's when undefined); the text itself
 * when it cannot be read.
 */
export function formatLocalDate(text: string, locale?: string, timeZone?: string): string {
  const then = parseTimestamp(text);
  if (then === null) return text;
  return new Date(then).toLocaleDateString(locale, timeZone === undefined ? {} : { timeZone });
}

/**
 * The local date and time of a time text, in `locale` (the page's when
 * undefined) and `timeZone` (the page's when undefined); the text itself
 * when it cannot be read.
 */
export function formatLocalDateTime(text: string, locale?: string, timeZone?: string): string {
  const then = parseTimestamp(text);
  if (then === null) return text;
  return new Date(then).toLocaleString(locale, timeZone === undefined ? {} : { timeZone });
}
