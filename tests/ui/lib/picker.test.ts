import { describe, expect, test } from "vitest";
import {
  answerFolder,
  completeSaveName,
  isChoosable,
  joinPath,
  matchesFilter,
  messageButtons,
  openAnswer,
  parentPath,
  shownEntries,
  startCandidates,
  type PickerMode,
} from "@/lib/picker";

test.each([
  ["/", "media", "/media"],
  ["/media", "DJ", "/media/DJ"],
  ["/media/DJ", "a b.mp3", "/media/DJ/a b.mp3"],
])("joinPath(%j, %j) is %j", (folder, name, path) => {
  expect(joinPath(folder, name)).toBe(path);
});

test.each([
  ["/", null],
  ["/media", "/"],
  ["/media/DJ", "/media"],
  ["/media/DJ/", "/media"],
  ["relative", null],
])("the parent of %j is %j", (path, parent) => {
  expect(parentPath(path)).toBe(parent);
});

test.each([
  ["no default: HOME, then the root", undefined, [["/home/dj", ""], ["/", ""]]],
  [
    "an absolute path: itself as a folder, its folder with its name, HOME with its name, the root",
    "/media/DJ/export.json",
    [["/media/DJ/export.json", ""], ["/media/DJ", "export.json"], ["/home/dj", "export.json"], ["/", ""]],
  ],
  [
    "a bare name is taken under HOME",
    "VELMARIS_Profile_DJ.json",
    [["/home/dj/VELMARIS_Profile_DJ.json", ""], ["/home/dj", "VELMARIS_Profile_DJ.json"], ["/home/dj", "VELMARIS_Profile_DJ.json"], ["/", ""]],
  ],
])("where the picker opens: %s", (_name, defaultPath, candidates) => {
  expect(startCandidates(defaultPath, "/home/dj").map((start) => [start.folder, start.name])).toEqual(candidates);
});

test.each([
  ["no default: the last folder, then HOME, the root", undefined, [["/media/DJ", ""], ["/home/dj", ""], ["/", ""]]],
  [
    "a bare name is taken under the last folder",
    "songbook.html",
    [["/media/DJ/songbook.html", ""], ["/media/DJ", "songbook.html"], ["/home/dj", "songbook.html"], ["/", ""]],
  ],
  [
    "an absolute path does not go through the last folder",
    "/srv/export.json",
    [["/srv/export.json", ""], ["/srv", "export.json"], ["/home/dj", "export.json"], ["/", ""]],
  ],
])("where a picker that answered in /media/DJ before opens: %s", (_name, defaultPath, candidates) => {
  expect(startCandidates(defaultPath, "/home/dj", "/media/DJ").map((start) => [start.folder, start.name])).toEqual(
    candidates,
  );
});

test.each([
  ["folders", "/media/DJ", "/media/DJ"],
  ["folders", ["/media/DJ", "/media/Other"], "/media/DJ"],
  ["files", "/media/DJ/a.json", "/media/DJ"],
  ["files", ["/media/DJ/a.mp3", "/media/DJ/b.mp3"], "/media/DJ"],
  ["save", "/home/dj/songbook.html", "/home/dj"],
  ["files", [], null],
] as const)("a %s picker that answered %j reopens at %j", (mode, answer, folder) => {
  expect(answerFolder(mode, answer)).toBe(folder);
});

describe("completeSaveName", () => {
  const json = [{ name: "JSON", extensions: ["json"] }];
  test.each([
    ["profile", json, "profile.json"],
    ["profile.", json, "profile.json"],
    ["profile.json", json, "profile.json"],
    ["profile.JSON", json, "profile.JSON"],
    ["my.profile", json, "my.profile"],
    [".hidden", json, ".hidden.json"],
    ["profile", [], "profile"],
    ["profile", undefined, "profile"],
    ["profile", [...json, { name: "Text", extensions: ["txt"] }], "profile"],
    ["profile", [{ name: "All", extensions: ["*"] }], "profile"],
  ])("%j with %j is saved as %j", (name, filters, saved) => {
    expect(completeSaveName(name, filters)).toBe(saved);
  });
});

test.each([
  ["a.JSON", { name: "JSON", extensions: ["json"] }, true],
  ["a.json.txt", { name: "JSON", extensions: ["json"] }, false],
  ["ajson", { name: "JSON", extensions: ["json"] }, false],
  ["song.mp3", { name: "Audio", extensions: ["mp3", "m4a"] }, true],
  ["anything", { name: "All", extensions: ["*"] }, true],
  ["anything", undefined, true],
])("%j passes %j: %s", (name, filter, passes) => {
  expect(matchesFilter(name, filter)).toBe(passes);
});

describe("shownEntries", () => {
  const entries = [
    { name: "Karaoke", folder: true, usable: true },
    { name: "\uFFFDbad", folder: true, usable: false },
    { name: "a.json", folder: false, usable: true },
    { name: "b.txt", folder: false, usable: true },
  ];
  const shown = (mode: PickerMode, extensions?: string[]) =>
    shownEntries(entries, mode, extensions && { name: "Filter", extensions }).map(
      (entry) => `${entry.name}${isChoosable(entry, mode) ? "" : " (not choosable)"}`,
    );

  test.each([
    ["files", undefined, ["Karaoke", "\uFFFDbad (not choosable)", "a.json", "b.txt"]],
    ["files", ["json"], ["Karaoke", "\uFFFDbad (not choosable)", "a.json"]],
    ["files", ["*"], ["Karaoke", "\uFFFDbad (not choosable)", "a.json", "b.txt"]],
    ["save", ["json"], ["Karaoke", "\uFFFDbad (not choosable)", "a.json"]],
    ["folders", ["json"], ["Karaoke", "\uFFFDbad (not choosable)", "a.json (not choosable)", "b.txt (not choosable)"]],
    ["view", undefined, ["Karaoke", "\uFFFDbad (not choosable)", "a.json", "b.txt"]],
  ] as const)("%s with %j", (mode, extensions, names) => {
    expect(shown(mode, extensions ? [...extensions] : undefined)).toEqual(names);
  });
});

test.each([
  [[], false, null],
  [["/a"], false, "/a"],
  [["/a"], true, ["/a"]],
  [["/a", "/b"], true, ["/a", "/b"]],
])("chosen %j (multiple: %s) answers %j", (chosen, multiple, answer) => {
  expect(openAnswer(chosen, multiple)).toEqual(answer);
});

test.each([
  [undefined, [["OK", null]]],
  ["Ok", [["OK", null]]],
  ["YesNo", [["No", false], ["Yes", true]]],
  ["OkCancel", [["Cancel", false], ["OK", true]]],
])("buttons %j", (buttons, shown) => {
  expect(messageButtons(buttons).map((button) => [button.label, button.answer])).toEqual(shown);
});
