import { describe, expect, test } from "vitest";
import type { DuplicateFolderGroup, FolderInfo, OrganizeAnalysis, ScatteredFile } from "@/types/records";
import {
  breakdownChips,
  isStrictlyBelow,
  junkPlan,
  keptFolderIndex,
  looksClean,
  mergePlan,
  pathsBelow,
  scatteredDestination,
  scatteredMoves,
  sourceFolderChips,
  topFolderNames,
} from "@/views/organize/organize-figures";

describe("isStrictlyBelow", () => {
  test.each([
    ["/media/u/GIG/Junk", "/media/u/GIG", true],
    ["/media/u/GIG/a/b/c.mp3", "/media/u/GIG", true],
    ["/media/u/GIG/Junk", "/media/u/GIG/", true],
    ["/media/u/GIG//Junk", "/media/u/GIG", true],
    ["/anything", "/", true],
    // The root itself, and texts that only begin like it.
    ["/media/u/GIG", "/media/u/GIG", false],
    ["/media/u/GIG/", "/media/u/GIG", false],
    ["/media/u/GIG2/Junk", "/media/u/GIG", false],
    ["/", "/", false],
    // The analysis' summary lines.
    ["/media/u/GIG (across all folders)", "/media/u/GIG", false],
    ["... and 12 more", "/media/u/GIG", false],
    // Folders above or beside the drive through dot components.
    ["/media/u/GIG/..", "/media/u/GIG", false],
    ["/media/u/GIG/../OTHER", "/media/u/GIG", false],
    ["/media/u/GIG/a/../../x", "/media/u/GIG", false],
    ["/media/u/GIG/./a", "/media/u/GIG", false],
    ["/media/u/GIG/a\0b", "/media/u/GIG", false],
    ["/media/u/GIG/a", "", false],
    // Names that merely hold dots are ordinary names.
    ["/media/u/GIG/...", "/media/u/GIG", true],
    ["/media/u/GIG/.Trashes", "/media/u/GIG", true],
  ])("%j below %j: %s", (path, root, below) => {
    expect(isStrictlyBelow(path, root)).toBe(below);
  });

  test("pathsBelow keeps the first of each path, in order, and drops the rest", () => {
    expect(
      pathsBelow(["/d/b", "/d", "/d/a", "/d/b", "/d (across all folders)", "/e/x", "/d/a"], "/d"),
    ).toEqual(["/d/b", "/d/a"]);
  });
});

describe("scatteredDestination", () => {
  test.each([
    // An existing folder spelled differently takes the files.
    ["/media/u/GIG", "music videos", ["Music Videos", "Karaoke"], "/media/u/GIG/Music Videos"],
    ["/media/u/GIG", "karaoke/", ["Music", "KARAOKE"], "/media/u/GIG/KARAOKE"],
    // The exact name wins over another spelling, wherever it stands.
    ["/media/u/GIG", "karaoke/", ["Karaoke", "karaoke"], "/media/u/GIG/karaoke"],
    // Several other spellings: the first listed (the fullest).
    ["/media/u/GIG", "music", ["MUSIC", "Music"], "/media/u/GIG/MUSIC"],
    // None: the location as given, without its trailing "/".
    ["/media/u/GIG", "karaoke/", ["Music Videos"], "/media/u/GIG/karaoke"],
    ["/media/u/GIG", "top 40", [], "/media/u/GIG/top 40"],
    // A name that only contains the location is another folder.
    ["/media/u/GIG", "music", ["Music Videos"], "/media/u/GIG/music"],
    // The drive path with a trailing "/", and the file system's root.
    ["/media/u/GIG/", "karaoke/", ["Karaoke"], "/media/u/GIG/Karaoke"],
    ["/", "karaoke/", [], "/karaoke"],
    // Full Unicode case.
    ["/d", "ÉCOLE", ["école"], "/d/école"],
  ])("%s + %j among %j → %s", (drive, location, folders, destination) => {
    expect(scatteredDestination(drive, location, folders)).toBe(destination);
  });

  test("topFolderNames leaves out the root's own entry", () => {
    const entry = (folder_name: string, folder_path: string) => ({ folder_name, folder_path, file_count: 1, total_bytes: 1 });
    expect(
      topFolderNames([entry("Karaoke", "/d/Karaoke"), entry("(root)", "/d"), entry("(root)", "/d/(root)")], "/d"),
    ).toEqual(["Karaoke", "(root)"]);
  });

  test("scatteredMoves sends the files below the drive into the one destination", () => {
    const file = (path: string): ScatteredFile => ({ path, filename: "", media_type: "karaoke", size_bytes: 0, folder: "" });
    expect(scatteredMoves([file("/d/Pop/a.zip"), file("/elsewhere/b.zip")], "/d", "/d/Karaoke")).toEqual([
      { source_path: "/d/Pop/a.zip", destination_folder: "/d/Karaoke" },
    ]);
  });
});

function folder(path: string, file_count: number): FolderInfo {
  return { path, folder_name: path.slice(path.lastIndexOf("/") + 1), file_count, total_bytes: 0 };
}

describe("duplicate groups", () => {
  test.each([
    [[3, 9, 4], 1],
    [[5, 5, 2], 0],
    [[1, 2, 2], 1],
    [[0], 0],
    [[], -1],
  ])("file counts %j keep folder %i", (counts, kept) => {
    expect(keptFolderIndex(counts.map((count, index) => folder(`/d/f${index}`, count)))).toBe(kept);
  });

  const group = (folders: FolderInfo[]): DuplicateFolderGroup => ({ canonical_name: "karaoke", description: "", folders });
  test.each([
    {
      name: "folders of one parent merge into the largest",
      folders: [folder("/d/Karaoke 2019", 3), folder("/d/Karaoke", 30), folder("/d/karaoke_old", 10)],
      kept: 1,
      candidates: ["/d/Karaoke 2019", "/d/karaoke_old"],
    },
    {
      name: "a folder in another parent is left out",
      folders: [folder("/d/Karaoke", 30), folder("/d/Old/karaoke", 10), folder("/d/Karaoke-2", 1)],
      kept: 0,
      candidates: ["/d/Karaoke-2"],
    },
    {
      name: "a nested duplicate has none",
      folders: [folder("/d/DJ", 5), folder("/d/DJ/dj", 9)],
      kept: 1,
      candidates: [],
    },
    {
      name: "the drive's own folder is never merged",
      folders: [folder("/media/u/Karaoke 2", 1), folder("/d", 50)],
      kept: 1,
      candidates: [],
    },
    {
      name: "the same path twice is not merged into itself",
      folders: [folder("/d/Pop", 4), folder("/d/Pop", 4)],
      kept: 0,
      candidates: [],
    },
  ])("$name", ({ folders, kept, candidates }) => {
    const plan = mergePlan(group(folders), "/d");
    expect(plan.kept).toBe(kept);
    expect(plan.candidates.map((candidate) => candidate.path)).toEqual(candidates);
  });
});

function analysis(fields: Partial<OrganizeAnalysis>): OrganizeAnalysis {
  return {
    drive_name: "GIG",
    scan_id: "s",
    cleanup_targets: [],
    cleanup_total_files: 0,
    cleanup_total_bytes: 0,
    empty_folders: [],
    duplicate_folders: [],
    scattered_content: [],
    suspicious_folders: [],
    case_collisions: [],
    mislabeled_folders: [],
    metadata_junk: { total_files: 0, total_bytes: 0, by_folder: [] },
    misspelled_folders: [],
    split_dj_sets: [],
    ...fields,
  };
}

describe("junkPlan", () => {
  test("sends the junk paths below the drive and counts only their files", () => {
    const item = (path: string, file_count: number) => ({ path, file_count, size_bytes: 0 });
    const target = (items: ReturnType<typeof item>[]) => ({ category: "", description: "", items, total_files: 0, total_bytes: 0 });
    const plan = junkPlan(
      analysis({
        cleanup_targets: [
          target([item("/d/$RECYCLE.BIN", 4), item("/d/System Volume Information", 2)]),
          target([item("/d/a/desktop.ini", 1), item("... and 7 more", 0)]),
          target([item("/d (across all folders)", 12)]),
          target([item("/d/$RECYCLE.BIN", 4), item("/d", 3)]),
        ],
      }),
      "/d",
    );
    expect(plan).toEqual({ paths: ["/d/$RECYCLE.BIN", "/d/System Volume Information", "/d/a/desktop.ini"], files: 7 });
  });
});

describe("the view's figures", () => {
  test.each([
    [{}, true],
    [{ metadata_junk: { total_files: 0, total_bytes: 0, by_folder: [{ folder: "/d", file_count: 0, total_bytes: 0 }] } }, true],
    [{ metadata_junk: { total_files: 2, total_bytes: 8, by_folder: [] } }, false],
    [{ empty_folders: [{ path: "/d/x", depth: 1 }] }, false],
    [{ split_dj_sets: [{ base_song: "a", files: [], folder_count: 2 }] }, false],
  ])("%j looks clean: %s", (fields, clean) => {
    expect(looksClean(analysis(fields as Partial<OrganizeAnalysis>))).toBe(clean);
  });

  test("source folder chips: most files first, ten at most, then how many more", () => {
    const files = ["A", "B", "B", "C", ...Array.from({ length: 11 }, (_, n) => `F${n}`), "C", "C"].map(
      (folderName): ScatteredFile => ({ path: "", filename: "", media_type: "", size_bytes: 0, folder: folderName }),
    );
    const { chips, more } = sourceFolderChips(files);
    expect(chips.slice(0, 4)).toEqual([
      { folder: "C", count: 3 },
      { folder: "B", count: 2 },
      { folder: "A", count: 1 },
      { folder: "F0", count: 1 },
    ]);
    expect(chips).toHaveLength(10);
    expect(more).toBe(4);
  });

  test("breakdown chips show a media type's first underscore as a blank", () => {
    expect(breakdownChips({ audio: 3, music_video: 5, a_b_c: 1 })).toEqual([
      { folder: "music video", count: 5 },
      { folder: "audio", count: 3 },
      { folder: "a b_c", count: 1 },
    ]);
  });
});
