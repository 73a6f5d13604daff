import { describe, expect, test } from "vitest";
import { shortcutFor, type KeyPress } from "@/app/shortcuts";

const press = (key: string, extra: Partial<KeyPress> = {}): KeyPress => ({
  key,
  ctrlKey: false,
  metaKey: false,
  altKey: false,
  inField: false,
  ...extra,
});

describe("shortcutFor", () => {
  test.each([
    ["1", press("1"), { kind: "navigate", view: "dashboard", preventDefault: false }],
    ["4", press("4"), { kind: "navigate", view: "sync", preventDefault: false }],
    ["9", press("9"), { kind: "navigate", view: "corrupt", preventDefault: false }],
    ["0", press("0"), null],
    ["4 in a field", press("4", { inField: true }), null],
    ["Alt+4", press("4", { altKey: true }), null],
    ["Ctrl+4", press("4", { ctrlKey: true }), null],
    ["a", press("a"), null],
    ["Ctrl+S", press("s", { ctrlKey: true }), { kind: "navigate", view: "scan", preventDefault: true }],
    ["Cmd+S", press("s", { metaKey: true }), { kind: "navigate", view: "scan", preventDefault: true }],
    ["Ctrl+Shift+S", press("S", { ctrlKey: true }), { kind: "navigate", view: "scan", preventDefault: true }],
    ["Ctrl+D", press("d", { ctrlKey: true }), { kind: "navigate", view: "drives", preventDefault: true }],
    ["Ctrl+S in a field", press("s", { ctrlKey: true, inField: true }), null],
    ["plain s", press("s"), null],
    ["Ctrl+K", press("k", { ctrlKey: true }), { kind: "toggle-palette" }],
    ["Cmd+K in a field", press("k", { metaKey: true, inField: true }), { kind: "toggle-palette" }],
    ["plain k", press("k"), null],
    ["Ctrl+X", press("x", { ctrlKey: true }), null],
  ])("%s", (_name, keyPress, action) => {
    expect(shortcutFor(keyPress)).toEqual(action);
  });
});
