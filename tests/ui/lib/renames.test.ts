import { expect, test } from "vitest";
import { markedWhiteSpace, quotedName } from "@/lib/renames";

test.each([
  ["Dance  Hits", '"Dance␣␣Hits"'],
  ["Dance   Hits", '"Dance␣␣␣Hits"'],
  ["Dance Hits", '"Dance Hits"'],
  ["Rock ", '"Rock␣"'],
  [" Intro ", '"␣Intro␣"'],
  ["Live  Sets 2", '"Live␣␣Sets 2"'],
  // A single white-space character of another kind matters too.
  ["Tab\tName", '"Tab␣Name"'],
  ["No\u00a0Break", '"No␣Break"'],
  [" ", '"␣"'],
  ["", '""'],
  ["Émile  Ölund 🎤 Live", '"Émile␣␣Ölund 🎤 Live"'],
])("%j is shown as %s", (name, shown) => {
  expect(quotedName(name)).toBe(shown);
  expect(markedWhiteSpace(name)).toBe(shown.slice(1, -1));
});
