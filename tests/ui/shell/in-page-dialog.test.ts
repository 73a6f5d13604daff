import { afterEach, expect, test, vi } from "vitest";
import { createWebBridge, fileAddressRequest } from "@/shell/web-bridge";
import { cancelAnswer, dialogOfCall, isInPageMarker, setInPageDialogPresenter, type InPageDialogRequest } from "@/shell/in-page-dialog";

function answering(status: number, body: string): void {
  vi.stubGlobal("fetch", async () => new Response(body, { status }));
}

afterEach(() => {
  vi.unstubAllGlobals();
});

test.each([
  [{ in_page: true }, true],
  [{ in_page: false }, false],
  [{ in_page: "true" }, false],
  [null, false],
  ["/media/DJ", false],
  [["/a"], false],
  [true, false],
])("%j is the marker: %s", (answer, marker) => {
  expect(isInPageMarker(answer)).toBe(marker);
});

test.each([
  ["open", { directory: true }, { kind: "open", request: { directory: true } }, null],
  ["save", { defaultPath: "a.json" }, { kind: "save", request: { defaultPath: "a.json" } }, null],
  ["message", { message: "Sure?", buttons: "YesNo" }, { kind: "message", request: { message: "Sure?", buttons: "YesNo" } }, false],
])("plugin:dialog|%s asks for %j and cancels as %j", (command, args, dialog, cancelled) => {
  const asked = dialogOfCall(command, args) as InPageDialogRequest;
  expect(asked).toEqual(dialog);
  expect(cancelAnswer(asked)).toBe(cancelled);
});

test("a dialog the server leaves to the page is answered by the page's own dialog", async () => {
  const asked: InPageDialogRequest[] = [];
  const remove = setInPageDialogPresenter(async (dialog) => {
    asked.push(dialog);
    return dialog.kind === "message" ? true : "/media/DJ";
  });
  try {
    answering(200, '{"in_page":true}');
    const bridge = createWebBridge("key");
    await expect(bridge.invoke("plugin:dialog|open", { directory: true })).resolves.toBe("/media/DJ");
    await expect(bridge.invoke("plugin:dialog|message", { message: "Sure?", buttons: "YesNo" })).resolves.toBe(true);
    // A queued answer stays the answer; an alert's message shows without being waited for.
    answering(200, '"/queued"');
    await expect(bridge.invoke("plugin:dialog|save", {})).resolves.toBe("/queued");
    answering(200, "null");
    await expect(bridge.invoke("plugin:dialog|message", { message: "Saved" })).resolves.toBeNull();
    expect(asked.map((dialog) => dialog.kind)).toEqual(["open", "message", "message"]);
  } finally {
    remove();
  }
});

test("an accepted opener call opens a new tab, a file at the address the server gives; a refused one opens nothing", async () => {
  const opened: unknown[][] = [];
  const requested: { url: string; headers: unknown }[] = [];
  vi.stubGlobal("window", { open: (...args: unknown[]) => opened.push(args) });
  let opener = { status: 200, body: "null" };
  vi.stubGlobal("fetch", async (url: string, init: RequestInit) => {
    requested.push({ url, headers: init.headers });
    if (url.startsWith("/file-address?")) return new Response('"/file/0123abcd"', { status: 200 });
    return new Response(opener.body, { status: opener.status });
  });
  const bridge = createWebBridge("k#y");
  await expect(bridge.invoke("plugin:shell|open", { path: "https://example.com/a" })).resolves.toBeNull();
  await expect(bridge.invoke("plugin:shell|open", { path: "file:///home/dj/Desktop/Report #1.html" })).resolves.toBeNull();
  opener = { status: 400, body: "Scoped command argument at position 0 was found, but failed regex validation ^x$" };
  await expect(bridge.invoke("plugin:shell|open", { path: "tel:1" })).rejects.toMatch(/^Scoped command/);
  expect(opened).toEqual([
    ["https://example.com/a", "_blank", "noopener"],
    ["/file/0123abcd", "_blank", "noopener"],
  ]);
  expect(requested[2]).toEqual({
    url: "/file-address?path=%2Fhome%2Fdj%2FDesktop%2FReport%20%231.html",
    headers: { "X-Velmaris-Key": "k#y" },
  });
});

test("a folder the opener accepted shows in the page's folder view, not in a tab", async () => {
  const opened: unknown[][] = [];
  const shown: InPageDialogRequest[] = [];
  vi.stubGlobal("window", { open: (...args: unknown[]) => opened.push(args) });
  vi.stubGlobal("fetch", async (url: string) =>
    url.startsWith("/file-address?") ? new Response('{"in_page":true}', { status: 200 }) : new Response("null", { status: 200 }),
  );
  // The view stays open after the call is answered, as a file manager's window does.
  const remove = setInPageDialogPresenter((dialog) => {
    shown.push(dialog);
    return new Promise(() => {});
  });
  try {
    await expect(createWebBridge("key").invoke("plugin:shell|open", { path: "file:///media/DJ/Karaoke #1" })).resolves.toBeNull();
  } finally {
    remove();
  }
  expect(shown).toEqual([{ kind: "folder", request: { path: "/media/DJ/Karaoke #1" } }]);
  expect(opened).toEqual([]);
});

test("a file whose address the server does not give opens no tab, and the call says why", async () => {
  const opened: unknown[][] = [];
  vi.stubGlobal("window", { open: (...args: unknown[]) => opened.push(args) });
  vi.stubGlobal("fetch", async (url: string) =>
    url.startsWith("/file-address?") ? new Response("Not Found", { status: 404 }) : new Response("null", { status: 200 }),
  );
  await expect(createWebBridge("key").invoke("plugin:shell|open", { path: "file:///a.html" })).rejects.toBe(
    "HTTP status 404: Not Found",
  );
  expect(opened).toEqual([]);
});

test.each([
  ["mailto:dj@example.com", null],
  ["https://example.com/?key=1", null],
  ["file:///a b/c%d#&.html", "/file-address?path=%2Fa%20b%2Fc%25d%23%26.html"],
])("the address request for %j is %j", (target, request) => {
  expect(fileAddressRequest(target)).toBe(request);
});
