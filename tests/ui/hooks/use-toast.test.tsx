// @vitest-environment jsdom
import { act } from "react";
import { createRoot, type Root } from "react-dom/client";
import { afterEach, beforeEach, expect, test, vi } from "vitest";
import { ToastProvider, useToast, type ToastApi } from "@/hooks/use-toast";

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

let container: HTMLDivElement;
let root: Root;
let api: ToastApi;

function Capture() {
  api = useToast();
  return null;
}

function shown(): string[] {
  return Array.from(container.querySelectorAll("[data-toast-type]"), (toast) => toast.textContent ?? "");
}

beforeEach(() => {
  vi.useFakeTimers();
  container = document.createElement("div");
  document.body.append(container);
  root = createRoot(container);
  act(() =>
    root.render(
      <ToastProvider>
        <Capture />
      </ToastProvider>,
    ),
  );
});

afterEach(() => {
  act(() => root.unmount());
  container.remove();
  vi.useRealTimers();
});

test("a fourth toast pushes out the oldest; each leaves 4000 ms after it came", () => {
  act(() => api.toast("success", "one"));
  act(() => vi.advanceTimersByTime(1000));
  act(() => {
    api.toast("error", "two");
    api.toast("warning", "three");
    api.toast("info", "four");
  });
  expect(shown()).toEqual(["two", "three", "four"]);
  expect(Array.from(container.querySelectorAll("[data-toast-type]"), (t) => t.getAttribute("data-toast-type"))).toEqual([
    "error",
    "warning",
    "info",
  ]);

  act(() => vi.advanceTimersByTime(3999));
  expect(shown()).toEqual(["two", "three", "four"]);
  act(() => vi.advanceTimersByTime(1));
  expect(shown()).toEqual([]);
});

test("the close button removes only its toast, and the others keep their time", () => {
  act(() => {
    api.toast("info", "first");
    api.toast("info", "second");
  });
  const close = container.querySelectorAll<HTMLButtonElement>('button[aria-label="Close notification"]');
  act(() => close[0]?.click());
  expect(shown()).toEqual(["second"]);
  act(() => vi.advanceTimersByTime(4000));
  expect(shown()).toEqual([]);
});

test("toasts sit in a polite status region", () => {
  const region = container.querySelector('[role="status"]');
  expect(region?.getAttribute("aria-live")).toBe("polite");
  act(() => api.toast("success", "saved"));
  expect(region?.textContent).toBe("saved");
});

test("outside the provider toast does nothing", () => {
  const outside = document.createElement("div");
  const outsideRoot = createRoot(outside);
  act(() => outsideRoot.render(<Capture />));
  expect(() => api.toast("error", "nobody listens")).not.toThrow();
  expect(outside.innerHTML).toBe("");
  act(() => outsideRoot.unmount());
});
