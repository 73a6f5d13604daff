import { afterEach, expect, test, vi } from "vitest";
import { createWebBridge } from "@/shell/web-bridge";
import { KEY_REFUSED_TEXT, reportKeyTaken, webKeyState } from "@/shell/web-key";

interface SentRequest {
  url: string;
  method: string | undefined;
  headers: Record<string, string>;
  body: string;
}

function serveOnce(status: number, body: string): SentRequest[] {
  const sent: SentRequest[] = [];
  vi.stubGlobal("fetch", async (url: string, init: RequestInit) => {
    sent.push({
      url,
      method: init.method,
      headers: init.headers as Record<string, string>,
      body: String(init.body),
    });
    return new Response(body, { status });
  });
  return sent;
}

afterEach(() => {
  vi.unstubAllGlobals();
  // The page's key state is one for the page: each test starts unrefused.
  if (webKeyState().refused) reportKeyTaken();
});

test("a call posts the arguments as JSON with the key as it is, to the encoded name", async () => {
  const sent = serveOnce(200, '{"name":"Velmaris"}');
  const bridge = createWebBridge("a#b&c+d%e");
  await expect(bridge.invoke("plugin:dialog|open", { directory: true })).resolves.toEqual({ name: "Velmaris" });
  expect(sent).toEqual([
    {
      url: "/ipc/plugin%3Adialog%7Copen",
      method: "POST",
      headers: { "X-Velmaris-Key": "a#b&c+d%e", "Content-Type": "application/json" },
      body: '{"directory":true}',
    },
  ]);
});

test.each([
  { status: 200, body: "null", outcome: { resolves: null } },
  { status: 200, body: "[1,2]", outcome: { resolves: [1, 2] } },
  { status: 400, body: "Command scan_drives not found", outcome: { rejects: "Command scan_drives not found" } },
  { status: 400, body: "", outcome: { rejects: "" } },
  { status: 401, body: "Unauthorized", outcome: { rejects: KEY_REFUSED_TEXT } },
  { status: 403, body: "Forbidden", outcome: { rejects: "HTTP status 403: Forbidden" } },
  { status: 500, body: "", outcome: { rejects: "HTTP status 500" } },
])("answer $status $body", async ({ status, body, outcome }) => {
  serveOnce(status, body);
  const call = createWebBridge("key").invoke("get_app_info", {});
  if ("resolves" in outcome) {
    await expect(call).resolves.toEqual(outcome.resolves);
  } else {
    await expect(call).rejects.toBe(outcome.rejects);
  }
});

test("a missing arguments object is sent as {}", async () => {
  const sent = serveOnce(200, "null");
  await createWebBridge("key").invoke("cancel_scan", undefined);
  expect(sent[0]?.body).toBe("{}");
});

test("a network failure rejects with its message as text", async () => {
  vi.stubGlobal("fetch", async () => {
    throw new TypeError("Failed to fetch");
  });
  await expect(createWebBridge("key").invoke("get_app_info", {})).rejects.toBe("Failed to fetch");
});

/** An EventSource that opens, delivers and ends when the test says so. */
class HeldEventSource extends EventTarget {
  static last: HeldEventSource | null = null;
  static all: HeldEventSource[] = [];
  readyState = 0;
  constructor(readonly url: string) {
    super();
    HeldEventSource.last = this;
    HeldEventSource.all.push(this);
  }
  close(): void {
    this.readyState = 2;
  }
  /** The server answered without a stream: the browser gives up, and says only "error". */
  refuse(): void {
    this.readyState = 2;
    this.dispatchEvent(new Event("error"));
  }
  deliver(event: string, data: string): void {
    this.dispatchEvent(new MessageEvent(event, { data }));
  }
}

test("a refused key is said once in words and not sent again; a new key is sent and ends the notice", async () => {
  const sent = serveOnce(401, "Unauthorized");
  const bridge = createWebBridge("K1");
  const generation = webKeyState().generation;
  await expect(bridge.invoke("get_app_info", {})).rejects.toBe(KEY_REFUSED_TEXT);
  expect(webKeyState()).toEqual({ refused: true, generation });
  await expect(bridge.invoke("list_profiles", {})).rejects.toBe(KEY_REFUSED_TEXT);
  await expect(bridge.keyedRequest("/browse/places", { method: "GET", headers: {} })).rejects.toBe(KEY_REFUSED_TEXT);
  expect(sent).toHaveLength(1);

  bridge.takeKey("K2");
  expect(webKeyState()).toEqual({ refused: false, generation: generation + 1 });
  const accepted = serveOnce(200, "null");
  await expect(bridge.invoke("list_profiles", {})).resolves.toBeNull();
  expect(accepted.map((request) => request.headers["X-Velmaris-Key"])).toEqual(["K2"]);
});

test("going back to a refused key says so again at once, and sends it nowhere", async () => {
  vi.stubGlobal("EventSource", HeldEventSource);
  HeldEventSource.all = [];
  const sent = serveOnce(401, "Unauthorized");
  const bridge = createWebBridge("K1");
  bridge.listen("scan-progress", () => {});
  HeldEventSource.last?.dispatchEvent(new Event("open"));
  await expect(bridge.invoke("get_app_info", {})).rejects.toBe(KEY_REFUSED_TEXT);
  bridge.takeKey("K2");
  expect(webKeyState().refused).toBe(false);

  // Back in the tab's history, to the address of the earlier run.
  bridge.takeKey("K1");
  expect(webKeyState().refused).toBe(true);
  await expect(bridge.invoke("get_app_info", {})).rejects.toBe(KEY_REFUSED_TEXT);
  expect(sent).toHaveLength(1);
  expect(HeldEventSource.all.map((source) => source.url)).toEqual(["/events?key=K1", "/events?key=K2"]);

  // Forward again: the stream opens with the key that is not refused.
  bridge.takeKey("K2");
  expect(webKeyState().refused).toBe(false);
  expect(HeldEventSource.all.map((source) => [source.url, source.readyState])).toEqual([
    ["/events?key=K1", 2],
    ["/events?key=K2", 2],
    ["/events?key=K2", 0],
  ]);
});

test("a listen while the key is refused opens no event stream; the next key opens it for that listener", async () => {
  vi.stubGlobal("EventSource", HeldEventSource);
  HeldEventSource.all = [];
  serveOnce(401, "Unauthorized");
  const bridge = createWebBridge("K1");
  await expect(bridge.invoke("get_app_info", {})).rejects.toBe(KEY_REFUSED_TEXT);
  const progress: unknown[] = [];
  bridge.listen("scan-progress", (payload) => progress.push(payload));
  expect(HeldEventSource.all).toEqual([]);

  bridge.takeKey("K2");
  expect(HeldEventSource.all.map((source) => source.url)).toEqual(["/events?key=K2"]);
  HeldEventSource.last?.deliver("scan-progress", "1");
  expect(progress).toEqual([1]);
});

test("a refusal of the key the page held before the one it holds now says nothing", async () => {
  let answer: ((response: Response) => void) | null = null;
  vi.stubGlobal("fetch", () => new Promise<Response>((resolve) => (answer = resolve)));
  const bridge = createWebBridge("K1");
  const call = bridge.invoke("get_app_info", {});
  await vi.waitFor(() => expect(answer).not.toBeNull());
  bridge.takeKey("K2");
  answer!(new Response("Unauthorized", { status: 401 }));
  await expect(call).rejects.toBe(KEY_REFUSED_TEXT);
  expect(webKeyState().refused).toBe(false);
});

test("a new key opens the event stream again, and the listeners keep receiving events", () => {
  vi.stubGlobal("EventSource", HeldEventSource);
  HeldEventSource.all = [];
  const bridge = createWebBridge("K1");
  const progress: unknown[] = [];
  const finished: unknown[] = [];
  bridge.listen("scan-progress", (payload) => progress.push(payload));
  const stop = bridge.listen("scan-finished", (payload) => finished.push(payload));
  const first = HeldEventSource.last as HeldEventSource;
  first.deliver("scan-progress", "1");

  bridge.takeKey("K 2");
  expect(HeldEventSource.all.map((source) => [source.url, source.readyState])).toEqual([
    ["/events?key=K1", 2],
    ["/events?key=K%202", 0],
  ]);
  const second = HeldEventSource.last as HeldEventSource;
  second.deliver("scan-progress", "2");
  second.deliver("scan-finished", '{"ok":true}');
  stop();
  second.deliver("scan-finished", "{}");
  expect(progress).toEqual([1, 2]);
  expect(finished).toEqual([{ ok: true }]);
});

test.each([
  [401, true],
  [200, false],
  [404, false],
])("an event stream ended for good asks its address once; %s means refused: %s", async (status, refused) => {
  vi.stubGlobal("EventSource", HeldEventSource);
  const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
  const sent = serveOnce(status, "");
  createWebBridge("K&1").listen("scan-progress", () => {});
  (HeldEventSource.last as HeldEventSource).refuse();
  // Settled when the refusal is said, or the other answer logged.
  await vi.waitFor(() => expect(webKeyState().refused || warn.mock.calls.length > 0).toBe(true));
  warn.mockRestore();
  expect(webKeyState().refused).toBe(refused);
  expect(sent).toEqual([expect.objectContaining({ url: "/events?key=K%261", method: "HEAD" })]);
});

test("a call made after a listen waits until the event stream is open", async () => {
  const sent = serveOnce(200, "null");
  vi.stubGlobal("EventSource", HeldEventSource);
  const bridge = createWebBridge("k&y");
  bridge.listen("scan-progress", () => {});
  expect(HeldEventSource.last?.url).toBe("/events?key=k%26y");

  const call = bridge.invoke("scan_drive", { path: "/x" });
  await Promise.resolve();
  await Promise.resolve();
  expect(sent).toHaveLength(0);
  HeldEventSource.last?.dispatchEvent(new Event("open"));
  await expect(call).resolves.toBeNull();
  expect(sent).toHaveLength(1);
});

test("a call waiting for an event stream that a new key closes before it opened goes on, with the new key", async () => {
  const sent = serveOnce(200, "null");
  vi.stubGlobal("EventSource", HeldEventSource);
  const bridge = createWebBridge("K1");
  bridge.listen("scan-progress", () => {});
  const call = bridge.invoke("scan_drive", { path: "/x" });
  await Promise.resolve();
  // A closed EventSource fires nothing more, so only the bridge can let the call go on.
  bridge.takeKey("K2");
  await expect(call).resolves.toBeNull();
  expect(sent.map((request) => request.headers["X-Velmaris-Key"])).toEqual(["K2"]);
});
