import { describe, expect, test } from "vitest";
import type { SmallFile, SmallFilesReport } from "@/types/diagnostics-tools";
import {
  brokenPathsText,
  healthText,
  pathMappings,
  ratingShown,
  smallFilesShown,
  speedBarPercent,
  suggestedNames,
  thresholdMb,
  unmatchedLines,
} from "@/views/diagnostics/tools-figures";

describe("speed test", () => {
  test.each([
    [0, 0],
    [25, 5],
    [250, 50],
    [499.9, 99.98],
    [500, 100],
    [1200.5, 100],
  ])("a speed of %d MB/s fills %d%% of the bar", (speed, percent) => {
    expect(speedBarPercent(speed)).toBeCloseTo(percent, 10);
  });

  test.each([
    ["Excellent", "Excellent", "🟢", "success"],
    ["Good", "Good", "🔵", "blue"],
    ["Slow", "Slow", "🟡", "yellow"],
    ["Critical", "Critical", "🔴", "danger"],
    ["excellent", "Critical", "🔴", "danger"],
    ["", "Critical", "🔴", "danger"],
    ["toString", "Critical", "🔴", "danger"],
  ])("rating %j shows as %s %s in %s", (rating, shown, mark, tone) => {
    expect(ratingShown({ rating })).toEqual({ rating: shown, mark, tone });
  });
});

function files(count: number): SmallFile[] {
  return Array.from({ length: count }, (_, index) => ({
    filename: `f${index}.txt`,
    path: `/d/f${index}.txt`,
    size_bytes: index + 1,
    media_type: "other",
    extension: "txt",
    content_tag: null,
  }));
}

function report(fields: Partial<SmallFilesReport>): SmallFilesReport {
  return { threshold_mb: 5, total_found: 0, total_bytes: 0, by_type: {}, files: [], ...fields };
}

describe("small files", () => {
  test.each([
    [0, 0, false],
    [499, 499, false],
    [500, 500, false],
    [501, 500, true],
    [100_000, 500, true],
  ])("%d files found: %d rows, cut %s", (found, rows, cut) => {
    const shown = smallFilesShown(report({ total_found: found, files: files(found) }));
    expect(shown.files).toHaveLength(rows);
    expect(shown.files[0]?.filename).toBe(found === 0 ? undefined : "f0.txt");
    expect(shown.cut).toBe(cut);
    expect(shown.totalFound).toBe(found);
  });

  test("types by count, largest first, equal counts in the answer's order, with their labels", () => {
    const shown = smallFilesShown(
      report({
        by_type: {
          audio: { count: 2, total_bytes: 20 },
          music_video: { count: 7, total_bytes: 70 },
          karaoke: { count: 2, total_bytes: 5 },
          "odd_type_name": { count: 9, total_bytes: 1 },
          other: { count: 1, total_bytes: 3 },
        },
      }),
    );
    expect(shown.types.map((line) => [line.label, line.count, line.totalBytes])).toEqual([
      ["Odd type_name", 9, 1],
      ["Music video", 7, 70],
      ["Audio", 2, 20],
      ["Karaoke", 2, 5],
      ["Other", 1, 3],
    ]);
  });

  test.each([
    ["5", 5],
    ["0.1", 0.1],
    ["2.5", 2.5],
    ["100", 100],
    ["0.09", null],
    ["0", null],
    ["-1", null],
    ["", null],
    ["  ", null],
    ["abc", null],
    ["Infinity", null],
  ])("the field %j asks for %j MB", (text, value) => {
    expect(thresholdMb(text)).toBe(value);
  });
});

describe("VirtualDJ", () => {
  test.each([
    [0, 0, "N/A"],
    [10, 10, "100%"],
    [10, 0, "0%"],
    [3, 2, "67%"],
    [3, 1, "33%"],
    [8, 1, "13%"],
    [200, 1, "1%"],
    [200, 199, "100%"],
  ])("%d entries, %d OK: health %s", (total, ok, text) => {
    expect(healthText({ total_entries: total, ok_count: ok })).toBe(text);
  });

  test.each([
    [1, "1 broken path"],
    [0, "0 broken paths"],
    [2, "2 broken paths"],
    [1234, "1,234 broken paths"],
  ])("%d: %s", (count, text) => {
    expect(brokenPathsText(count, new Intl.NumberFormat("en").format(count))).toBe(text);
  });

  test.each([
    [["Karaoke"], ["a.mp3", "KARAOKE", "karaoke"], ["KARAOKE"]],
    [["Karaoke"], ["Karaoke", "karaoke"], ["karaoke"]],
    [["Karaoke"], ["Karaoke"], [""]],
    [["Karaoke", "Videos", "Pop"], ["pop", "VIDEOS"], ["", "VIDEOS", "pop"]],
    [["Karaoke"], ["Karaoke Hits", "Karaok"], [""]],
    [["Ünïcode"], ["üNÏCODE"], ["üNÏCODE"]],
    [["(root)"], [], [""]],
  ])("folders %j, names %j: suggestions %j", (folders, names, suggestions) => {
    expect(suggestedNames(folders, names)).toEqual(suggestions);
  });

  test.each([
    [
      "/media/dj/GIG",
      [{ folder: "Karaoke", newName: "KARAOKE" }],
      [{ old_prefix: "/media/dj/GIG/Karaoke/", new_prefix: "/media/dj/GIG/KARAOKE/" }],
    ],
    [
      "/media/dj/GIG/",
      [{ folder: "Old Hits", newName: "New Hits" }],
      [{ old_prefix: "/media/dj/GIG/Old Hits/", new_prefix: "/media/dj/GIG/New Hits/" }],
    ],
    [
      "/Volumes/GIG",
      [
        { folder: "Same", newName: "Same" },
        { folder: "Blank", newName: "" },
        { folder: "Pop", newName: "Pop Music" },
      ],
      [{ old_prefix: "/Volumes/GIG/Pop/", new_prefix: "/Volumes/GIG/Pop Music/" }],
    ],
    ["/", [{ folder: "Music", newName: "music" }], [{ old_prefix: "/Music/", new_prefix: "/music/" }]],
    [
      "/media/GIG",
      [
        { folder: "A", newName: "A" },
        { folder: "B", newName: "B" },
      ],
      [],
    ],
    ["/media/GIG", [{ folder: "A", newName: " A" }], [{ old_prefix: "/media/GIG/A/", new_prefix: "/media/GIG/ A/" }]],
  ])("drive %j, renames %j: mappings %j", (drive, renames, mappings) => {
    expect(pathMappings(drive, renames)).toEqual(mappings);
  });
});

describe("a repair that updated nothing", () => {
  const music = { old_prefix: "/media/GIG/Music/", new_prefix: "/media/GIG/Songs/" };
  const pop = { old_prefix: "/media/GIG/Pop/", new_prefix: "/media/GIG/Pop Music/" };
  test.each([
    [0, [music], ["No entries matched /media/GIG/Music/"]],
    [0, [music, pop], ["No entries matched /media/GIG/Music/", "No entries matched /media/GIG/Pop/"]],
    // Any update is the success the result box reports.
    [1, [music, pop], []],
    [12, [music], []],
  ])("%d updated with %j: %j", (updated, mappings, lines) => {
    expect(unmatchedLines({ paths_updated: updated }, mappings)).toEqual(lines);
  });
});
