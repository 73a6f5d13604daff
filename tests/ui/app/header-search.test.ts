import { expect, test } from "vitest";
import { resultsHeading, searchQuery } from "@/app/header-search";

test.each([
  ["", null],
  ["a", null],
  ["  a  ", null],
  ["ab", "ab"],
  ["  ab ", "ab"],
  ["a b", "a b"],
  ["é", null],
  ["日本", "日本"],
])("field %j searches %j", (text, query) => {
  expect(searchQuery(text)).toBe(query);
});

test.each([
  [0, "0 results across all drives"],
  [1, "1 result across all drives"],
  [2, "2 results across all drives"],
])("%d hits: %s", (count, heading) => {
  expect(resultsHeading(count)).toBe(heading);
});
