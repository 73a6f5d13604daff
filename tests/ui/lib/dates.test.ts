import { describe, expect, test } from "vitest";
import {
  ageInDays,
  formatAge,
  formatLocalDate,
  formatLocalDateTime,
  formatRelativeAge,
  formatStoredTime,
  parseTimestamp,
  utcDate,
} from "@/lib/dates";

describe("parseTimestamp reads the native side's time texts as UTC", () => {
  test.each([
    ["2026-03-04 05:06:07", Date.UTC(2026, 2, 4, 5, 6, 7)],
    ["2026-03-04T05:06:07", Date.UTC(2026, 2, 4, 5, 6, 7)],
    ["2026-03-04T05:06:07Z", Date.UTC(2026, 2, 4, 5, 6, 7)],
    ["2026-03-04t05:06:07z", Date.UTC(2026, 2, 4, 5, 6, 7)],
    ["2026-03-04T05:06:07+00:00", Date.UTC(2026, 2, 4, 5, 6, 7)],
    ["2026-03-04T05:06:07.5+00:00", Date.UTC(2026, 2, 4, 5, 6, 7, 500)],
    ["2026-03-04T05:06:07.123+00:00", Date.UTC(2026, 2, 4, 5, 6, 7, 123)],
    ["2026-03-04T05:06:07.123456789+00:00", Date.UTC(2026, 2, 4, 5, 6, 7, 123)],
    ["2026-03-04T05:06:07+02:30", Date.UTC(2026, 2, 4, 2, 36, 7)],
    ["2026-03-04T05:06:07-01:00", Date.UTC(2026, 2, 4, 6, 6, 7)],
    ["2026-03-04 05:06:07.250", Date.UTC(2026, 2, 4, 5, 6, 7, 250)],
    ["2024-02-29 00:00:00", Date.UTC(2024, 1, 29)],
    ["2000-02-29 00:00:00", Date.UTC(2000, 1, 29)],
    ["0050-01-01 00:00:00", -60589296000000],
    ["  2026-03-04 05:06:07 ", Date.UTC(2026, 2, 4, 5, 6, 7)],
  ])("%s", (text, epoch) => {
    expect(parseTimestamp(text)).toBe(epoch);
  });

  test.each([
    "",
    "2026-03-04",
    "05:06:07",
    "2026-3-4 5:6:7",
    "2026-13-01 00:00:00",
    "2026-00-01 00:00:00",
    "2026-02-29 00:00:00",
    "1900-02-29 00:00:00",
    "2026-04-31 00:00:00",
    "2026-03-04 24:00:00",
    "2026-03-04 23:60:00",
    "2026-03-04 23:59:60",
    "2026-03-04T05:06:07+24:00",
    "2026-03-04T05:06:07+0100",
    "2026-03-04T05:06:07.+00:00",
    "2026-03-04T05:06:07 UTC",
    "Wed, 04 Mar 2026 05:06:07 GMT",
  ])("refuses %j", (text) => {
    expect(parseTimestamp(text)).toBeNull();
  });
});

describe("formatAge", () => {
  const now = Date.UTC(2026, 5, 10, 12, 0, 0);
  test.each([
    ["2026-06-10 11:59:59", "today"],
    ["2026-06-09 12:00:01", "today"],
    ["2026-06-09 12:00:00", "yesterday"],
    ["2026-06-08T12:00:01+00:00", "yesterday"],
    ["2026-06-08T12:00:00Z", "2d ago"],
    ["2026-05-11 12:00:00", "30d ago"],
    ["2026-06-11 12:00:00", "today"],
  ])("%s reads %s", (text, age) => {
    expect(formatAge(text, now)).toBe(age);
  });

  test("an unreadable time has no age", () => {
    expect(formatAge("yesterday", now)).toBeNull();
  });
});

describe("ageInDays", () => {
  const now = Date.UTC(2026, 5, 10, 12, 0, 0);
  test.each([
    ["2026-06-10 12:00:00", 0],
    ["2026-06-09 12:00:01", 0],
    ["2026-06-09 12:00:00", 1],
    ["2026-05-31T12:00:00Z", 10],
    ["2026-05-11T12:00:00.001+00:00", 29],
    ["2026-05-10T12:00:00+00:00", 31],
    ["2026-05-10T13:00:00+01:00", 31],
    ["2026-06-12 00:00:00", 0],
  ])("%s is %i days old", (text, days) => {
    expect(ageInDays(text, now)).toBe(days);
  });

  test("an unreadable time has no age", () => {
    expect(ageInDays("2026-06-10", now)).toBeNull();
  });
});

describe("formatRelativeAge", () => {
  const now = Date.UTC(2026, 5, 10, 12, 0, 0);
  const before = (ms: number) => new Date(now - ms).toISOString();
  test.each([
    ["a time in the future", before(-120_000), "just now"],
    ["59 seconds ago", before(59_000), "just now"],
    ["60 seconds ago", before(60_000), "1m ago"],
    ["90 seconds ago", before(90_000), "1m ago"],
    ["59 minutes 59 seconds ago", before(3_599_000), "59m ago"],
    ["an hour ago", before(3_600_000), "1h ago"],
    ["23 hours 59 minutes ago", before(86_340_000), "23h ago"],
    ["a day ago", before(86_400_000), "1d ago"],
    ["50 hours ago", before(50 * 3_600_000), "2d ago"],
    ["29 days 23 hours ago", before(29 * 86_400_000 + 23 * 3_600_000), "29d ago"],
    ["30 days ago", before(30 * 86_400_000), "1mo ago"],
    ["59 days ago", before(59 * 86_400_000), "1mo ago"],
    ["65 days ago", before(65 * 86_400_000), "2mo ago"],
    ["400 days ago", before(400 * 86_400_000), "13mo ago"],
    ["SQLite's form, read as UTC", "2026-06-10 10:00:00", "2h ago"],
    ["an offset", "2026-06-10T13:00:00+02:00", "1h ago"],
    ["a negative offset", "2026-06-10T10:30:00-01:00", "30m ago"],
  ])("%s: %s reads %s", (_name, text, age) => {
    expect(formatRelativeAge(text, now)).toBe(age);
  });

  test.each(["", "yesterday", "2026-06-10"])("%j cannot be read and is shown as it is", (text) => {
    expect(formatRelativeAge(text, now)).toBe(text);
  });
});

describe("formatStoredTime", () => {
  test.each([
    ["2024-05-01T09:30:00Z", "2024-05-01 09:30:00"],
    ["2024-05-01 09:30:00", "2024-05-01 09:30:00"],
    ["2024-05-01T09:30:00.123456+00:00", "2024-05-01 09:30:00"],
    ["2024-05-01T09:30", "2024-05-01 09:30"],
    ["", ""],
  ])("%s shows as %s", (text, shown) => {
    expect(formatStoredTime(text)).toBe(shown);
  });
});

describe("utcDate and formatLocalDate", () => {
  test.each([
    [Date.UTC(2026, 0, 1, 0, 0, 0), "2026-01-01"],
    [Date.UTC(2025, 11, 31, 23, 59, 59, 999), "2025-12-31"],
    [Date.UTC(2024, 1, 29, 12), "2024-02-29"],
  ])("%i is the UTC date %s", (epoch, date) => {
    expect(utcDate(new Date(epoch))).toBe(date);
  });

  test.each([
    ["2026-03-04 23:30:00", "UTC", "3/4/2026"],
    ["2026-03-04 23:30:00", "Asia/Tokyo", "3/5/2026"],
    ["2026-03-04T01:00:00+02:00", "UTC", "3/3/2026"],
    ["2026-03-04T01:00:00Z", "America/New_York", "3/3/2026"],
    ["not a time", "UTC", "not a time"],
  ])("%s in %s is %s", (text, timeZone, date) => {
    expect(formatLocalDate(text, "en-US", timeZone)).toBe(date);
  });
});

describe("formatLocalDateTime", () => {
  test.each([
    ["2025-03-01T14:05:09.123456+00:00", "UTC", "3/1/2025, 2:05:09 PM"],
    ["2025-03-01T14:05:09+00:00", "Asia/Tokyo", "3/1/2025, 11:05:09 PM"],
    ["2026-03-04 23:30:00", "Asia/Tokyo", "3/5/2026, 8:30:00 AM"],
    ["not a time", "UTC", "not a time"],
  ])("%s in %s is %s", (text, timeZone, shown) => {
    expect(formatLocalDateTime(text, "en-US", timeZone)).toBe(shown);
  });
});
