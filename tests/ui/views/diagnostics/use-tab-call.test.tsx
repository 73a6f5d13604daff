// @vitest-environment jsdom
import { StrictMode, act, useState } from "react";
import { createRoot, type Root } from "react-dom/client";
import { afterEach, beforeEach, describe, expect, test } from "vitest";
import { useTabCall, type TabCall } from "@/views/diagnostics/use-tab-call";

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

// A call the test settles by hand.
interface Pending {
  promise: Promise<string>;
  resolve: (value: string) => void;
  reject: (reason: string) => void;
}
function pending(): Pending {
  let resolve: (value: string) => void = () => {};
  let reject: (reason: string) => void = () => {};
  const promise = new Promise<string>((yes, no) => {
    resolve = yes;
    reject = no;
  });
  return { promise, resolve, reject };
}

// Two tabs as the view mounts them: only the active one, each with its own
// slot. Every answer handed to a tab is logged, as a tab that wrote it
// anywhere outside itself (a toast, a store) would make it seen.
const tabs: Record<string, { call: TabCall; show: (value: string) => void }> = {};
let delivered: string[] = [];
function Tab({ name }: { name: string }) {
  const call = useTabCall();
  const [answer, setAnswer] = useState<string | null>(null);
  tabs[name] = {
    call,
    show: (value) => {
      delivered.push(`${name}: ${value}`);
      setAnswer(value);
    },
  };
  return (
    <p data-tab={name}>
      {call.busy ? "busy " : ""}
      {answer ?? ""}
      {call.error === null ? "" : `error: ${call.error}`}
    </p>
  );
}
let switchTo: (name: string) => void = () => {};
function Frame() {
  const [active, setActive] = useState("a");
  switchTo = setActive;
  return <Tab key={active} name={active} />;
}

let container: HTMLDivElement;
let root: Root;

beforeEach(() => {
  delivered = [];
  container = document.createElement("div");
  document.body.append(container);
  root = createRoot(container);
});

afterEach(() => {
  act(() => root.unmount());
  container.remove();
});

const shown = () => container.textContent ?? "";

function start(name: string, call: Pending): void {
  const tab = tabs[name];
  if (tab === undefined) throw new Error(`tab ${name} is not shown`);
  act(() => void tab.call.run(() => call.promise, tab.show));
}

async function settle(action: () => void): Promise<void> {
  await act(async () => {
    action();
    await Promise.resolve();
  });
}

describe("a tab's call slot drops answers that come too late", () => {
  test.each<[string, boolean]>([
    ["as the view renders it", false],
    ["under StrictMode's second run of effects", true],
  ])("an answer for the shown tab is shown, %s", async (_name, strict) => {
    act(() => root.render(strict ? <StrictMode><Frame /></StrictMode> : <Frame />));
    const call = pending();
    start("a", call);
    expect(shown()).toBe("busy ");
    await settle(() => call.resolve("42 groups"));
    expect(shown()).toBe("42 groups");
  });

  test.each<[string, (call: Pending) => void]>([
    ["an answer", (call) => call.resolve("42 groups")],
    ["a failure", (call) => call.reject("Query error: locked")],
  ])("%s that arrives after its tab was left shows in no tab, and the tab opens fresh", async (_name, finish) => {
    act(() => root.render(<Frame />));
    const call = pending();
    start("a", call);
    act(() => switchTo("b"));
    await settle(() => finish(call));
    expect(delivered).toEqual([]);
    expect(shown()).toBe("");
    act(() => switchTo("a"));
    await settle(() => {});
    expect(shown()).toBe("");
  });

  test("a new choice drops the running call's answer and ends its busy state", async () => {
    act(() => root.render(<Frame />));
    const call = pending();
    start("a", call);
    act(() => tabs.a?.call.reset());
    expect(shown()).toBe("");
    await settle(() => call.resolve("stale"));
    expect(delivered).toEqual([]);
    expect(shown()).toBe("");
  });

  test("of two calls, only the later one's answer and failure count", async () => {
    act(() => root.render(<Frame />));
    const first = pending();
    const second = pending();
    start("a", first);
    start("a", second);
    await settle(() => second.resolve("second"));
    await settle(() => first.reject("first failed"));
    expect(delivered).toEqual(["a: second"]);
    expect(shown()).toBe("second");
  });

  test("a failure of the current call shows its text", async () => {
    act(() => root.render(<Frame />));
    const call = pending();
    start("a", call);
    await settle(() => call.reject("Command find_duplicates not found"));
    expect(shown()).toBe("error: Command find_duplicates not found");
  });
});
