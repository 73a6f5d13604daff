import { describe, expect, test } from "vitest";
import { cleanName, PREVIEW_LIMIT, renamed, renamePreview, titleCaseName } from "@/views/file-manager/rename-patterns";

describe("the clean pattern", () => {
  test.each([
    // Leading brand codes: 2 to 6 letters, 3 to 6 digits, an optional part number, one dash.
    ["SC1234 - Artist - Song.mp3", "Artist - Song.mp3"],
    ["sc8125-02 - Artist - Song.cdg", "Artist - Song.cdg"],
    ["ZOOM 123456_7 – Artist - Song.mp4", "Artist - Song.mp4"],
    ["PHM12345—Artist - Song.mp3", "Artist - Song.mp3"],
    ["ABCDEFG1234 - Artist - Song.mp3", "ABCDEFG1234 - Artist - Song.mp3"],
    ["SC12 - Artist - Song.mp3", "SC12 - Artist - Song.mp3"],
    ["Artist - SC1234 - Song.mp3", "Artist - SC1234 - Song.mp3"],
    // Underscores and runs of white space.
    ["Artist_-_Song__Name.mp3", "Artist - Song Name.mp3"],
    ["Artist  -\t Song.mp3", "Artist - Song.mp3"],
    // The video note, in any case, with blanks or underscores.
    ["Song (Video Karaoke with a colored background).mp4", "Song .mp4"],
    // Spacing is fixed before the note goes, so the blanks around it stay.
    ["Song (VIDEO_KARAOKE_WITH_A_COLORED_BACKGROUND) Live.mp4", "Song  Live.mp4"],
    ["Song (Karaoke Video).mp4", "Song (Karaoke Video).mp4"],
    // A copy number right before the extension; the blank before it stays.
    ["Artist - Song (2).mp3", "Artist - Song .mp3"],
    ["Artist - Song(12).mp3", "Artist - Song.mp3"],
    ["Artist (2) - Song.mp3", "Artist (2) - Song.mp3"],
    ["Song (2)", "Song (2)"],
    // Trimmed at both ends.
    ["  Song.mp3 ", "Song.mp3"],
  ])("%j becomes %j", (name, expected) => {
    expect(cleanName(name)).toBe(expected);
  });
});

describe("the title case pattern", () => {
  test.each([
    ["artist - song name.mp3", "Artist Song Name.mp3"],
    ["THE_ARTIST-the_song.MP3", "The Artist The Song.MP3"],
    ["éclair über.flac", "Éclair Über.flac"],
    ["no extension here", "No Extension Here"],
    ["song.version.2.mp3", "Song.version.2.mp3"],
  ])("%j becomes %j", (name, expected) => {
    expect(titleCaseName(name)).toBe(expected);
  });
});

test("the lowercase pattern lowers the whole name", () => {
  expect(renamed("Artist - SONG.MP3", "lowercase")).toBe("artist - song.mp3");
});

describe("the preview", () => {
  test("lists only the names that change, in folder order", () => {
    expect(renamePreview(["b_c.mp3", "clean.mp3", "A_B.mp3"], "clean")).toEqual([
      { original: "b_c.mp3", renamed: "b c.mp3" },
      { original: "A_B.mp3", renamed: "A B.mp3" },
    ]);
  });

  test("looks at the first hundred names only", () => {
    const names = Array.from({ length: PREVIEW_LIMIT + 5 }, (_, index) => `Song_${index}.mp3`);
    const rows = renamePreview(names, "clean");
    expect(rows.length).toBe(PREVIEW_LIMIT);
    expect(rows.at(-1)?.original).toBe(`Song_${PREVIEW_LIMIT - 1}.mp3`);
  });

  test("an empty folder changes nothing", () => {
    expect(renamePreview([], "titlecase")).toEqual([]);
  });
});
