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

/**
 * Age of a time text in the sidebar's words: "today" (less than a whole day),
 * "yesterday" (one), else "{k}d ago"; null when the text cannot be read. A
 * time in the future reads "today".
 */
export function formatAge(text: string, now: number): string | null {
  const then = parseTimestamp(text);
  if (then === null) return null;
  const days = Math.max(0, Math.floor((now - then) / DAY_MS));
  if (days === 0) return "today";
  if (days === 1) return "yesterday";
  return `${days}d ago`;
}
