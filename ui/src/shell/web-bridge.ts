// The velmaris-web side of the bridge: commands as `POST /ipc/<name>` with the
// run's key in `X-Velmaris-Key`, events from one `GET /events?key=...` stream.
import type { Bridge, UnlistenFn } from "@/shell/bridge";

/**
 * The invoke key in an address fragment such as "#key=ab%23c", percent-decoded;
 * null when the fragment holds no key or an undecodable one. Other fragment
 * parameters, separated by "&", are skipped. "+" stays "+" (the key is
 * encoded as encodeURIComponent does, and Z85 uses "+").
 */
export function keyFromFragment(hash: string): string | null {
  const fragment = hash.startsWith("#") ? hash.slice(1) : hash;
  for (const part of fragment.split("&")) {
    if (!part.startsWith("key=")) continue;
    const encoded = part.slice("key=".length);
    if (encoded === "") return null;
    try {
      return decodeURIComponent(encoded);
    } catch {
      return null;
    }
  }
  return null;
}

/** The request path of a command: its name percent-encoded under /ipc/. */
export function ipcPath(name: string): string {
  return `/ipc/${encodeURIComponent(name)}`;
}

/** Rejection text for an answer that is neither a result nor a rejection. */
function unexpectedStatus(status: number, text: string): string {
  return text === "" ? `HTTP status ${status}` : `HTTP status ${status}: ${text}`;
}

export function createWebBridge(key: string): Bridge {
  let events: EventSource | null = null;
  // Settles once the event stream is open (or has failed): the server sends
  // events only to streams connected when they happen, so a call made right
  // after a listen (a scan and its progress) waits for the stream first.
  let eventsOpen: Promise<void> = Promise.resolve();

  async function invoke(name: string, args: unknown): Promise<unknown> {
    await eventsOpen;
    let response: Response;
    try {
      response = await fetch(ipcPath(name), {
        method: "POST",
        headers: { "X-Velmaris-Key": key, "Content-Type": "application/json" },
        body: JSON.stringify(args ?? {}),
      });
    } catch (error) {
      throw error instanceof Error ? error.message : String(error);
    }
    const text = await response.text();
    if (response.status === 200) return JSON.parse(text) as unknown;
    if (response.status === 400) throw text;
    throw unexpectedStatus(response.status, text);
  }

  function listen(event: string, handler: (payload: unknown) => void): UnlistenFn {
    if (events === null) {
      const opening = new EventSource(`/events?key=${encodeURIComponent(key)}`);
      eventsOpen = new Promise((resolve) => {
        opening.addEventListener("open", () => resolve(), { once: true });
        opening.addEventListener("error", () => resolve(), { once: true });
      });
      events = opening;
    }
    const source = events;
    const onMessage = (message: MessageEvent<string>) => {
      let payload: unknown;
      try {
        payload = JSON.parse(message.data) as unknown;
      } catch {
        console.warn(`event ${event}: payload is not JSON`);
        return;
      }
      handler(payload);
    };
    source.addEventListener(event, onMessage as EventListener);
    return () => source.removeEventListener(event, onMessage as EventListener);
  }

  return { os: "web", invoke, listen };
}
