import { describe, expect, test } from "vitest";
import type { FlattenResult, PhaseResult, PlannedMove, ReorgPhase } from "@/types/reorg";
import {
  addExcluded,
  errorsFigure,
  executeQuestion,
  executionTotals,
  failedMoves,
  flattenQuestion,
  flattenResultTail,
  flattenToast,
  lastPathComponent,
  phaseRowState,
  phaseToast,
  treeMark,
} from "@/views/reorg/reorg-figures";

function flattenResult(fields: Partial<FlattenResult>): FlattenResult {
  return {
    files_moved: 0,
    collisions_renamed: 0,
    duplicates_skipped: 0,
    junk_removed: 0,
    dirs_removed: 0,
    errors: [],
    ...fields,
  };
}

function phaseResult(fields: Partial<PhaseResult>): PhaseResult {
  return { phase_name: "Consolidate Audio Music", moved: 0, skipped: 0, failed: 0, errors: [], bytes_moved: 0, ...fields };
}

describe("the flatten tool's texts", () => {
  test.each([
    ["/media/dj/Mixes", "Mixes"],
    ["/media/dj/Mixes/", "Mixes"],
    ["/media/dj/Mixes//", "Mixes"],
    ["Mixes", "Mixes"],
    ["/", "/"],
    ["/media/dj/Old \"Edits\"", 'Old "Edits"'],
  ])("%s is shown as %s", (path, shown) => {
    expect(lastPathComponent(path)).toBe(shown);
  });

  test("the question names the folder, then an empty line and what will happen", () => {
    expect(flattenQuestion("/media/dj/Mixes/").split("\n")).toEqual([
      'Flatten "Mixes"?',
      "",
      "All files in subfolders will be moved to the root level. Empty folders and junk files (Thumbs.db, .DS_Store, ._*) will be removed.",
    ]);
  });

  test.each([
    [flattenResult({}), " files moved | 0 folders removed"],
    [flattenResult({ collisions_renamed: 2, dirs_removed: 3 }), " files moved (2 renamed for collisions) | 3 folders removed"],
    [flattenResult({ duplicates_skipped: 1, junk_removed: 4 }), " files moved | 1 duplicates skipped | 4 junk removed | 0 folders removed"],
    [
      flattenResult({ collisions_renamed: 1, duplicates_skipped: 1, junk_removed: 1, dirs_removed: 1 }),
      " files moved (1 renamed for collisions) | 1 duplicates skipped | 1 junk removed | 1 folders removed",
    ],
  ])("the result line of %o ends %s", (result, tail) => {
    expect(flattenResultTail(result)).toBe(tail);
  });

  test.each([
    [flattenResult({ files_moved: 5, dirs_removed: 2 }), "success"],
    [flattenResult({ files_moved: 5, dirs_removed: 2, errors: ["a.mp3: Permission denied (os error 13)"] }), "warning"],
  ])("a flatten with %o toasts as %s", (result, type) => {
    expect(flattenToast(result)).toEqual({ type, message: "Flattened! 5 files moved, 2 folders removed" });
  });
});

describe("the excluded folders", () => {
  test.each([
    [["karaoke"], "  Old Stuff ", ["karaoke", "Old Stuff"]],
    [["karaoke"], "karaoke", ["karaoke"]],
    [["karaoke"], " karaoke\t", ["karaoke"]],
    [["karaoke"], "   ", ["karaoke"]],
    [["karaoke"], "", ["karaoke"]],
    [["karaoke"], "Karaoke", ["karaoke", "Karaoke"]],
    [[], "vj", ["vj"]],
  ])("%j plus %j gives %j", (before, text, after) => {
    const list = [...before];
    expect(addExcluded(list, text)).toEqual(after);
    expect(list).toEqual(before);
  });
});

describe("phases", () => {
  test.each([
    [phaseResult({ moved: 12 }), "success", "Consolidate Audio Music: moved 12 files"],
    [phaseResult({ moved: 12, skipped: 3 }), "success", "Consolidate Audio Music: moved 12 files"],
    [phaseResult({ moved: 0, failed: 2 }), "warning", "Consolidate Audio Music: moved 0 files, 2 failed"],
  ])("%o toasts as %s: %s", (result, type, message) => {
    expect(phaseToast(result)).toEqual({ type, message });
  });

  test("the totals add every result's figures", () => {
    const results = [
      phaseResult({ moved: 3, skipped: 1, failed: 0, bytes_moved: 3000 }),
      phaseResult({ moved: 0, skipped: 0, failed: 2, bytes_moved: 0 }),
      phaseResult({ moved: 250_000, skipped: 7, failed: 1, bytes_moved: 9_000_000_000_000 }),
    ];
    expect(executionTotals(results)).toEqual({ moved: 250_003, skipped: 8, failed: 3, bytesMoved: 9_000_000_003_000 });
    expect(executionTotals([])).toEqual({ moved: 0, skipped: 0, failed: 0, bytesMoved: 0 });
    expect(executionTotals(new Map([[4, results[0] as PhaseResult]]).values())).toEqual({
      moved: 3,
      skipped: 1,
      failed: 0,
      bytesMoved: 3000,
    });
  });

  test.each([
    [undefined, false, "waiting"],
    [undefined, true, "running"],
    [phaseResult({ moved: 1 }), false, "done"],
    [phaseResult({ moved: 1, skipped: 4 }), false, "done"],
    [phaseResult({ moved: 1, failed: 1 }), false, "done-with-failures"],
  ] as const)("a row with result %o (running %s) is %s", (result, running, state) => {
    expect(phaseRowState(result, running)).toBe(state);
  });

  test.each([
    [0, 0, "0", "Zero Errors"],
    [3, 0, "3", "Errors"],
    // A phase whose call was rejected moved nothing: never "Zero Errors".
    [0, 1, "1", "Errors"],
    [2, 1, "3", "Errors"],
  ])("%i failed moves and %i rejected phases read %s %s", (failed, rejected, value, label) => {
    expect(errorsFigure(failed, rejected)).toEqual({ value, label });
  });

  test.each([
    [1, ["└─"]],
    [2, ["├─", "└─"]],
    [5, ["├─", "├─", "├─", "├─", "└─"]],
  ])("%i target folders are marked %j", (count, marks) => {
    expect(Array.from({ length: count }, (_, index) => treeMark(index, count))).toEqual(marks);
  });
});

describe("execution", () => {
  test.each([
    [9, 5, "Move 9 files in 5 phases?"],
    [12345, 1, "Move 12,345 files in 1 phases?"],
  ])("%i moves in %i phases are asked about first", (moves, phases, first) => {
    const simulation = { total_moves: moves, collisions: 0, skip_duplicates: 0, keep_both: 0, total_bytes: 0, phase_summaries: [] };
    expect(executeQuestion(simulation, phases, "en-US")).toBe(
      `${first}\n\nThe application does not undo these moves: files stay where they are moved.`,
    );
  });

  function move(source: string, folder: string): PlannedMove {
    return {
      source_path: source,
      destination_folder: folder,
      filename: source.split("/").at(-1) ?? "",
      size_bytes: 1,
      collision: false,
      collision_action: "none",
    };
  }

  function phase(moves: PlannedMove[]): ReorgPhase {
    return { name: "Consolidate Audio Music", description: "", moves, file_count: moves.length, total_bytes: 0 };
  }

  test("each failed move is named by its source, in phase order, with the command's line", () => {
    const audio = phase([
      move("/d/Downloads/Song.mp3", "/d/Audio Music"),
      move("/d/Old/Song.mp3", "/d/Audio Music"),
      move("/d/Old/Gone.mp3", "/d/Audio Music"),
      move("/d/x/Mix.mp3", "/d/Audio Music"),
    ]);
    const videos = phase([move("/d/Videos/Clip.mov", "/elsewhere/Music Videos")]);
    const results = new Map<number, PhaseResult>([
      [
        0,
        phaseResult({
          moved: 1,
          failed: 3,
          errors: [
            "Song.mp3: File exists (os error 17)",
            "Source missing: Gone.mp3",
            "Cannot create /d/Audio Music: No space left on device (os error 28)",
          ],
        }),
      ],
      [1, phaseResult({ failed: 1, errors: ["Outside the drive: /elsewhere/Music Videos"] })],
    ]);
    expect(failedMoves([audio, videos], results)).toEqual([
      { name: "/d/Old/Song.mp3", reason: "Song.mp3: File exists (os error 17)" },
      { name: "/d/Old/Gone.mp3", reason: "Source missing: Gone.mp3" },
      { name: "/d/x/Mix.mp3", reason: "Cannot create /d/Audio Music: No space left on device (os error 28)" },
      { name: "/d/Videos/Clip.mov", reason: "Outside the drive: /elsewhere/Music Videos" },
    ]);
  });

  test("a phase whose call was rejected, or without failures, lists nothing", () => {
    const audio = phase([move("/d/a.mp3", "/d/Audio Music")]);
    expect(failedMoves([audio, audio], new Map([[1, phaseResult({ moved: 1 })]]))).toEqual([]);
  });
});
