// @vitest-environment jsdom
import { act } from "react";
import { createRoot, type Root } from "react-dom/client";
import { afterEach, beforeEach, expect, test } from "vitest";
import { KeyRefusedNotice } from "@/app/key-refused-notice";
import { KEY_REFUSED_TEXT, reportKeyRefused, reportKeyTaken } from "@/shell/web-key";

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

let container: HTMLDivElement;
let asideAlreadyInert: HTMLDivElement;
let root: Root;
let keysSeen: string[];
const onKey = (event: KeyboardEvent) => keysSeen.push(event.key);

beforeEach(() => {
  keysSeen = [];
  container = document.createElement("div");
  container.innerHTML = "<button>Scan Drive</button>";
  asideAlreadyInert = document.createElement("div");
  asideAlreadyInert.setAttribute("inert", "");
  document.body.append(container, asideAlreadyInert);
  window.addEventListener("keydown", onKey);
  root = createRoot(container.appendChild(document.createElement("div")));
  act(() => root.render(<KeyRefusedNotice />));
});

afterEach(() => {
  act(() => reportKeyTaken());
  act(() => root.unmount());
  window.removeEventListener("keydown", onKey);
  container.remove();
  asideAlreadyInert.remove();
});

function press(key: string): void {
  container.querySelector("button")!.dispatchEvent(new KeyboardEvent("keydown", { key, bubbles: true }));
}

test("while the key is refused, the page behind the notice takes no focus, clicks or keys", () => {
  press("2");
  expect(keysSeen).toEqual(["2"]);

  act(() => reportKeyRefused());
  const notice = document.querySelector('[role="alert"]');
  expect(notice?.textContent).toBe(KEY_REFUSED_TEXT);
  expect(container.contains(notice)).toBe(false);
  expect(container.hasAttribute("inert")).toBe(true);
  press("3");
  expect(keysSeen).toEqual(["2"]);

  // A new key taken: the page is given back as it was, and the notice's layer goes.
  act(() => reportKeyTaken());
  expect(document.querySelector('[role="alert"]')).toBeNull();
  expect(container.hasAttribute("inert")).toBe(false);
  expect(asideAlreadyInert.hasAttribute("inert")).toBe(true);
  expect(document.body.children.length).toBe(2);
  press("4");
  expect(keysSeen).toEqual(["2", "4"]);
});
