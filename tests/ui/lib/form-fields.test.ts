import { describe, expect, test } from "vitest";
import { numberField, wholeNumberField, type FieldCheck } from "@/lib/form-fields";

const ok = (value: number): FieldCheck<number> => ({ ok: true, value });
const wrong = (message: string): FieldCheck<number> => ({ ok: false, message });

describe("a whole number typed in a field", () => {
  const hour = { name: "Hour", min: 0, max: 23 };
  const size = { name: "Size (bytes)", min: 0 };
  test.each([
    ["0", hour, ok(0)],
    ["23", hour, ok(23)],
    [" 7 ", hour, ok(7)],
    ["007", hour, ok(7)],
    ["", hour, wrong("Hour must be a whole number from 0 to 23")],
    ["   ", hour, wrong("Hour must be a whole number from 0 to 23")],
    ["24", hour, wrong("Hour must be a whole number from 0 to 23")],
    ["-1", hour, wrong("Hour must be a whole number from 0 to 23")],
    ["2.5", hour, wrong("Hour must be a whole number from 0 to 23")],
    ["1e1", hour, wrong("Hour must be a whole number from 0 to 23")],
    ["+3", hour, wrong("Hour must be a whole number from 0 to 23")],
    ["3 am", hour, wrong("Hour must be a whole number from 0 to 23")],
    ["0x10", hour, wrong("Hour must be a whole number from 0 to 23")],
    ["٣", hour, wrong("Hour must be a whole number from 0 to 23")],
    ["0", { name: "Day of Month", min: 1, max: 31 }, wrong("Day of Month must be a whole number from 1 to 31")],
    ["9007199254740991", size, ok(9007199254740991)],
    ["9007199254740992", size, wrong("Size (bytes) is too large")],
    ["-5", size, wrong("Size (bytes) must be a whole number of 0 or more")],
  ])("%j for %j", (text, rule, check) => {
    expect(wholeNumberField(text, rule)).toEqual(check);
  });
});

describe("a number typed in a field", () => {
  const maxSize = { name: "Max size (MB)", min: 0.1 };
  test.each([
    ["0.1", maxSize, ok(0.1)],
    ["2.5", maxSize, ok(2.5)],
    [" 5 ", maxSize, ok(5)],
    ["1e2", maxSize, ok(100)],
    ["0.09", maxSize, wrong("Max size (MB) must be a number of at least 0.1")],
    ["", maxSize, wrong("Max size (MB) must be a number of at least 0.1")],
    ["Infinity", maxSize, wrong("Max size (MB) must be a number of at least 0.1")],
    ["abc", maxSize, wrong("Max size (MB) must be a number of at least 0.1")],
    ["101", { name: "Share", min: 0, max: 100 }, wrong("Share must be a number from 0 to 100")],
  ])("%j for %j", (text, rule, check) => {
    expect(numberField(text, rule)).toEqual(check);
  });
});
