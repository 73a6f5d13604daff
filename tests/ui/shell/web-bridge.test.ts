import { expect, test } from "vitest";
import { isYes } from "@/shell/dialog";
import { ipcPath, keyFromFragment } from "@/shell/web-bridge";

test.each([
  ["#key=abc", "abc"],
  ["key=abc", "abc"],
  ["#key=a%23b%26c%2Bd%25e", "a#b&c+d%e"],
  ["#key=a+b", "a+b"],
  ["#key=" + encodeURIComponent("0aZ.-:+=^!/*?&<>()[]{}@%$#"), "0aZ.-:+=^!/*?&<>()[]{}@%$#"],
  ["#view=x&key=abc", "abc"],
  ["#key=abc&view=x", "abc"],
  ["", null],
  ["#", null],
  ["#key=", null],
  ["#keys=abc", null],
  ["#key=%E0%A4%A", null],
])("fragment %j gives key %j", (hash, key) => {
  expect(keyFromFragment(hash)).toBe(key);
});

test.each([
  ["get_app_info", "/ipc/get_app_info"],
  ["plugin:dialog|open", "/ipc/plugin%3Adialog%7Copen"],
  ["a/b?c#d", "/ipc/a%2Fb%3Fc%23d"],
])("command %j is posted to %s", (name, path) => {
  expect(ipcPath(name)).toBe(path);
});

test.each([
  [true, true],
  ["Yes", true],
  ["Ok", true],
  [false, false],
  ["No", false],
  ["Cancel", false],
  [null, false],
  ["yes", false],
])("question answer %j means Yes: %s", (answer, yes) => {
  expect(isYes(answer)).toBe(yes);
});
