import { describe, expect, test } from "vitest";
import {
  activityBadge,
  driveScore,
  fleetReportFileName,
  fleetReportText,
  formatDollars,
  lastScanText,
  leaderboard,
  libraryValueCents,
  newestFirst,
  newestFirstOrder,
  newestProfile,
  placeLabel,
  quarantineTitle,
  readGigs,
  rescanPaths,
  scoreTone,
  timelineChip,
  tonightsGig,
  totals,
  valueCardLine,
  type DashboardProfile,
  type UpcomingGig,
} from "@/views/dashboard/dashboard-figures";

const DAY = 86_400_000;
const now = Date.UTC(2026, 5, 10, 12, 0, 0);

/** SQLite's form of the time `days` whole days before `now`. */
function daysAgo(days: number): string {
  return new Date(now - days * DAY).toISOString().replace("T", " ").slice(0, 19);
}

function profile(fields: Partial<DashboardProfile> = {}): DashboardProfile {
  return {
    scan_id: "s1",
    drive_name: "DRIVE",
    drive_path: "/media/dj/DRIVE",
    total_files: 0,
    total_size_bytes: 0,
    karaoke_count: 0,
    music_video_count: 0,
    audio_count: 0,
    visual_count: 0,
    other_count: 0,
    corrupt_count: 0,
    scanned_at: daysAgo(0),
    ...fields,
  };
}

describe("library value", () => {
  test.each([
    { name: "nothing", profiles: [], cents: 0, shown: "0" },
    {
      name: "each kind at its price",
      profiles: [profile({ karaoke_count: 5, music_video_count: 2, audio_count: 10, visual_count: 4, other_count: 1 })],
      cents: 1690,
      shown: "17",
    },
    { name: "one karaoke file", profiles: [profile({ karaoke_count: 1 })], cents: 30, shown: "0" },
    { name: "exactly half a dollar rounds up", profiles: [profile({ visual_count: 1 })], cents: 50, shown: "1" },
    { name: "99 cents", profiles: [profile({ audio_count: 1 })], cents: 99, shown: "1" },
    // Adding 0.30 fifteen times in binary fractions gives 4.499999999999999;
    // whole cents keep the half exact.
    {
      name: "a sum that binary fractions would put under the half",
      profiles: Array.from({ length: 15 }, () => profile({ karaoke_count: 1 })),
      cents: 450,
      shown: "5",
    },
    {
      name: "summed over drives, grouped",
      profiles: [profile({ music_video_count: 1_000_000 }), profile({ audio_count: 100 })],
      cents: 150_009_900,
      shown: "1,500,099",
    },
  ])("$name", ({ profiles, cents, shown }) => {
    expect(libraryValueCents(profiles)).toBe(cents);
    expect(formatDollars(cents, "en-US")).toBe(shown);
  });

  test("totals sum files and bytes", () => {
    expect(totals([profile({ total_files: 3, total_size_bytes: 10 }), profile({ total_files: 4, total_size_bytes: 5 })])).toEqual({
      files: 7,
      bytes: 15,
    });
  });

  test.each([
    [1, 1, "1 files across 1 drive"],
    [12_345, 2, "12,345 files across 2 drives"],
    [0, 3, "0 files across 3 drives"],
  ])("%i files on %i drives: %s", (files, drives, line) => {
    expect(valueCardLine(files, drives, "en-US")).toBe(line);
  });
});

describe("driveScore", () => {
  test.each([
    { name: "100,000 files, 3 corrupt, 10 days", fields: { total_files: 100_000, corrupt_count: 3 }, age: 10, score: 91 },
    { name: "100,000 files, 15 corrupt, 40 days", fields: { total_files: 100_000, corrupt_count: 15 }, age: 40, score: 65 },
    { name: "an empty fresh drive", fields: {}, age: 0, score: 80 },
    { name: "4,999 files earn nothing", fields: { total_files: 4_999 }, age: 0, score: 80 },
    { name: "5,000 files earn a point", fields: { total_files: 5_000 }, age: 0, score: 81 },
    { name: "the size bonus stops at 20", fields: { total_files: 10_000_000 }, age: 0, score: 100 },
    { name: "the corrupt penalty stops at 20", fields: { corrupt_count: 1_000 }, age: 0, score: 60 },
    { name: "7 days is not stale", fields: {}, age: 7, score: 80 },
    { name: "8 days", fields: {}, age: 8, score: 77 },
    { name: "14 days", fields: {}, age: 14, score: 77 },
    { name: "15 days", fields: {}, age: 15, score: 72 },
    { name: "30 days", fields: {}, age: 30, score: 72 },
    { name: "31 days", fields: {}, age: 31, score: 65 },
    { name: "everything bad", fields: { corrupt_count: 50 }, age: 400, score: 45 },
  ])("$name scores $score", ({ fields, age, score }) => {
    expect(driveScore(profile({ ...fields, scanned_at: daysAgo(age) }), now)).toBe(score);
  });

  test.each([
    [100, "success"],
    [80, "success"],
    [79, "yellow"],
    [60, "yellow"],
    [59, "danger"],
    [0, "danger"],
  ])("score %i is %s", (score, tone) => {
    expect(scoreTone(score)).toBe(tone);
  });

  test.each([
    [0, "🥇"],
    [1, "🥈"],
    [2, "🥉"],
    [3, "#4"],
    [10, "#11"],
  ])("place %i shows %s", (index, label) => {
    expect(placeLabel(index)).toBe(label);
  });

  test("the leaderboard is by descending score; ties keep the list's order", () => {
    const ranked = leaderboard(
      [
        profile({ drive_name: "A", scanned_at: daysAgo(40) }),
        profile({ drive_name: "B", total_files: 50_000 }),
        profile({ drive_name: "C" }),
        profile({ drive_name: "D" }),
        profile({ drive_name: "E", total_files: 50_000 }),
      ],
      now,
    );
    expect(ranked.map(({ profile: { drive_name }, score }) => `${drive_name} ${score}`)).toEqual([
      "B 90",
      "E 90",
      "C 80",
      "D 80",
      "A 65",
    ]);
  });
});

describe("ages", () => {
  test.each([
    { age: 0, chip: "Today", tone: "success", badge: "Today", badgeTone: "success", last: "Today" },
    { age: 1, chip: "Yesterday", tone: "blue", badge: "1d ago", badgeTone: "blue", last: "1d ago" },
    { age: 7, chip: "7 days ago", tone: "blue", badge: "7d ago", badgeTone: "blue", last: "7d ago" },
    { age: 8, chip: "8 days ago", tone: "yellow", badge: "8d ago", badgeTone: "yellow", last: "8d ago" },
    { age: 30, chip: "30 days ago", tone: "yellow", badge: "30d ago", badgeTone: "yellow", last: "30d ago" },
    { age: 31, chip: "31 days ago (stale!)", tone: "danger", badge: "31d ago", badgeTone: "yellow", last: "31d ago" },
  ])("$age days: chip $chip, badge $badge", ({ age, chip, tone, badge, badgeTone, last }) => {
    const scanned = profile({ scanned_at: daysAgo(age) });
    expect(timelineChip(scanned, now)).toEqual({ text: chip, tone });
    expect(activityBadge(scanned, now)).toEqual({ text: badge, tone: badgeTone });
    expect(lastScanText(age, true)).toBe(last);
  });

  test("a time with a zone is read as such; an unreadable one is shown as it is", () => {
    expect(timelineChip(profile({ scanned_at: "2026-06-09T23:00:00-01:00" }), now).text).toBe("Today");
    expect(timelineChip(profile({ scanned_at: "last week" }), now)).toEqual({ text: "last week", tone: "muted" });
    expect(activityBadge(profile({ scanned_at: "last week" }), now)).toEqual({ text: "last week", tone: "muted" });
  });

  test.each([
    [null, false, "Never"],
    [null, true, "Unknown"],
  ])("Last Scan with age %j and profiles %j: %s", (age, hasProfiles, text) => {
    expect(lastScanText(age, hasProfiles)).toBe(text);
  });
});

describe("newest first", () => {
  test("orders by the scanned_at text, equal texts keeping the list's order", () => {
    const list = [
      profile({ drive_name: "old", scanned_at: "2026-01-01 00:00:00" }),
      profile({ drive_name: "new1", scanned_at: "2026-06-01 00:00:00" }),
      profile({ drive_name: "mid", scanned_at: "2026-03-01 00:00:00" }),
      profile({ drive_name: "new2", scanned_at: "2026-06-01 00:00:00" }),
    ];
    expect(newestFirst(list).map((p) => p.drive_name)).toEqual(["new1", "new2", "mid", "old"]);
    expect(newestFirstOrder(list)).toEqual([1, 3, 2, 0]);
    expect(newestProfile(list)?.drive_name).toBe("new1");
    expect(list[0]?.drive_name).toBe("old");
    expect(newestProfile([])).toBeNull();
  });
});

describe("small texts", () => {
  test.each([
    [1, "1 Quarantined File"],
    [0, "0 Quarantined Files"],
    [2, "2 Quarantined Files"],
  ])("%i: %s", (count, title) => {
    expect(quarantineTitle(count)).toBe(title);
  });

  test("Re-scan All takes absolute paths only, in list order", () => {
    const list = [
      profile({ drive_path: "/media/dj/A" }),
      profile({ drive_path: "imported" }),
      profile({ drive_path: "" }),
      profile({ drive_path: "relative/folder" }),
      profile({ drive_path: "/" }),
    ];
    expect(rescanPaths(list)).toEqual(["/media/dj/A", "/"]);
  });
});

describe("gigs", () => {
  const gig = (fields: Partial<UpcomingGig>): Record<string, unknown> => ({
    id: "g1",
    drive_name: "GIG DRIVE",
    dj_name: "DJ",
    event_name: "Wedding",
    venue: "Hall",
    date: "2026-06-10",
    time_start: "19:00",
    time_end: "23:00",
    status: "Scheduled",
    notes: "",
    created_at: "2026-06-01T10:00:00+00:00",
    ...fields,
  });

  test("reads the entries that carry every shown field as text", () => {
    const read = readGigs([gig({ id: "a" }), { ...gig({ id: "b" }), venue: null }, "x", null, gig({ id: "c" })]);
    expect(read.map((entry) => entry.id)).toEqual(["a", "c"]);
    expect(read[0]).toEqual({
      id: "a",
      event_name: "Wedding",
      venue: "Hall",
      date: "2026-06-10",
      time_start: "19:00",
      time_end: "23:00",
      drive_name: "GIG DRIVE",
    });
  });

  test.each([null, {}, "[]", 3])("an answer %j that is not a list gives no gigs", (answer) => {
    expect(readGigs(answer)).toEqual([]);
  });

  test("tonight's gig is the first one dated today", () => {
    const gigs = readGigs([gig({ id: "later", date: "2026-06-11" }), gig({ id: "t1" }), gig({ id: "t2" })]);
    expect(tonightsGig(gigs, "2026-06-10")?.id).toBe("t1");
    expect(tonightsGig(gigs, "2026-06-12")).toBeNull();
  });
});

describe("fleet report", () => {
  const RULE = "─".repeat(50);
  const context = { generatedAt: "6/10/2026, 2:00:00 PM", version: "0.7.2", locale: "en-US", timeZone: "UTC" };
  const first = profile({
    drive_name: "KELV MAIN",
    drive_path: "/media/dj/KELV MAIN",
    total_files: 12_345,
    total_size_bytes: 1_610_612_736,
    karaoke_count: 10_000,
    music_video_count: 1_000,
    audio_count: 1_345,
    corrupt_count: 1_234, // written without grouping, unlike the counts
    scanned_at: "2026-06-09 23:30:00",
  });
  const second = profile({
    drive_name: "Imported (imported)",
    drive_path: "imported",
    total_files: 3,
    total_size_bytes: 512,
    audio_count: 3,
    scanned_at: "2026-01-02T03:04:05+00:00",
  });

  test.each([
    {
      name: "two drives",
      profiles: [first, second],
      version: "0.7.2",
      lines: [
        "Velmaris — Fleet Report",
        "=".repeat(50),
        "Generated: 6/10/2026, 2:00:00 PM",
        "Drives: 2",
        "Total Files: 12,348",
        "Total Size: 1.5 GB",
        "Estimated Value: $5,835",
        "",
        RULE,
        "",
        "DRIVE: KELV MAIN",
        "Path: /media/dj/KELV MAIN",
        "Files: 12,345 | Size: 1.5 GB",
        "Karaoke: 10,000 | Videos: 1,000 | Audio: 1,345",
        "Corrupt: 1234 | Scanned: 6/9/2026",
        "",
        RULE,
        "",
        "DRIVE: Imported (imported)",
        "Path: imported",
        "Files: 3 | Size: 512 B",
        "Karaoke: 0 | Videos: 0 | Audio: 3",
        "Corrupt: 0 | Scanned: 1/2/2026",
        "",
        RULE,
        "Generated by Velmaris v0.7.2 — Ostrane Labs",
        "",
      ],
    },
    {
      name: "one drive, version unknown",
      profiles: [second],
      version: null,
      lines: [
        "Velmaris — Fleet Report",
        "=".repeat(50),
        "Generated: 6/10/2026, 2:00:00 PM",
        "Drives: 1",
        "Total Files: 3",
        "Total Size: 512 B",
        "Estimated Value: $3",
        "",
        RULE,
        "",
        "DRIVE: Imported (imported)",
        "Path: imported",
        "Files: 3 | Size: 512 B",
        "Karaoke: 0 | Videos: 0 | Audio: 3",
        "Corrupt: 0 | Scanned: 1/2/2026",
        "",
        RULE,
        "Generated by Velmaris v? — Ostrane Labs",
        "",
      ],
    },
    {
      name: "no drives",
      profiles: [],
      version: "1.0.0",
      lines: [
        "Velmaris — Fleet Report",
        "=".repeat(50),
        "Generated: 6/10/2026, 2:00:00 PM",
        "Drives: 0",
        "Total Files: 0",
        "Total Size: 0 B",
        "Estimated Value: $0",
        "",
        RULE,
        "",
        RULE,
        "Generated by Velmaris v1.0.0 — Ostrane Labs",
        "",
      ],
    },
  ])("$name", ({ profiles, version, lines }) => {
    expect(fleetReportText(profiles, { ...context, version }).split("\n")).toEqual(lines);
  });

  test("the scan date is the local date of the UTC time", () => {
    const text = fleetReportText([first], { ...context, timeZone: "Asia/Tokyo" });
    expect(text.split("\n")).toContain("Corrupt: 1234 | Scanned: 6/10/2026");
  });

  test("the text ends with exactly one line feed", () => {
    const text = fleetReportText([first], context);
    expect(text.endsWith("Ostrane Labs\n")).toBe(true);
  });

  test.each([
    [Date.UTC(2026, 5, 10, 23, 59, 59), "velmaris-fleet-report-2026-06-10.txt"],
    [Date.UTC(2026, 0, 1, 0, 0, 0), "velmaris-fleet-report-2026-01-01.txt"],
  ])("file name at %i: %s", (epoch, name) => {
    expect(fleetReportFileName(new Date(epoch))).toBe(name);
  });
});
