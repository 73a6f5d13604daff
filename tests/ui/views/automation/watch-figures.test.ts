import { describe, expect, test } from "vitest";
import { baseName } from "@/lib/picker";
import { watchLabel } from "@/views/automation/watch-figures";

describe("a new watch folder's label", () => {
  test.each([
    ["Downloads", "/home/dj/Incoming", "Downloads"],
    ["", "/home/dj/Incoming", "Incoming"],
    ["", "/home/dj/Incoming/", "Incoming"],
    ["", "/", "Watch"],
    ["", "", "Watch"],
    [" ", "/home/dj/Incoming", " "],
  ])("label %j for %j is %j", (labelText, path, label) => {
    expect(watchLabel(labelText, path)).toBe(label);
  });

  test.each([
    ["/media/DJ/New Music", "New Music"],
    ["relative/name", "name"],
    ["//", ""],
  ])("the last component of %j is %j", (path, name) => {
    expect(baseName(path)).toBe(name);
  });
});
