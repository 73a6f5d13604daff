import { expect, test } from "vitest";
import { addToast, removeToast, type Toast } from "@/hooks/toast-queue";

const toast = (id: string): Toast => ({ id, type: "info", message: id });

test.each([
  { shown: [], added: "a", result: ["a"] },
  { shown: ["a", "b"], added: "c", result: ["a", "b", "c"] },
  { shown: ["a", "b", "c"], added: "d", result: ["b", "c", "d"] },
])("adding $added to $shown shows $result", ({ shown, added, result }) => {
  expect(addToast(shown.map(toast), toast(added)).map((t) => t.id)).toEqual(result);
});

test("removing a toast keeps the others in order", () => {
  expect(removeToast(["a", "b", "c"].map(toast), "b").map((t) => t.id)).toEqual(["a", "c"]);
});
