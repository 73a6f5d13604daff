import { afterEach, expect, test, vi } from "vitest";
import { createWebBridge } from "@/shell/web-bridge";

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
  { status: 401, body: "", outcome: { rejects: "HTTP status 401" } },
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

/** An EventSource that opens when the test says so. */
class HeldEventSource extends EventTarget {
  static last: HeldEventSource | null = null;
  constructor(readonly url: string) {
    super();
    HeldEventSource.last = this;
  }
  close(): void {}
}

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
