// The velmaris-web side of the bridge: commands as `POST /ipc/<name>` with the
// run's key in `X-Velmaris-Key`, events from one `GET /events?key=...` stream.
// It is also where the browser host's forms of two plug-ins live: a dialog
// the server leaves to the page is asked in the page's own modal, and a
// target the opener accepted opens in a new browser tab (a local file at the
// address the server gives it, which never holds the key) or, a folder, in
// the page's own folder view.
//
// The key can change while the page is open (a restarted server's address
// opened in the same tab): takeKey makes every later request carry the new
// one and opens the event stream again with it, its listeners kept. A key the
// server refuses (401) is reported once (web-key.ts) and never sent again:
// each key belongs to one run, so a refused one is never accepted later.
import type { Bridge, UnlistenFn } from "@/shell/bridge";
import { httpRequest, type HttpAnswer, type HttpInit } from "@/shell/http";
import {
  dialogOfCall,
  isAlert,
  isInPageMarker,
  presentInPageDialog,
  type MessageRequest,
} from "@/shell/in-page-dialog";
import { KEY_REFUSED_TEXT, reportKeyRefused, reportKeyTaken } from "@/shell/web-key";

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

const DIALOG_PREFIX = "plugin:dialog|";
const OPENER_CALL = "plugin:shell|open";
const FILE_PREFIX = "file://";

/**
 * For a "file://" target the opener accepted, the request that asks the
 * server where a tab shows that file (it answers "/file/TOKEN": a page in a
 * tab can read its own address, so the address holds no key); null for web
 * and mail addresses, which a tab opens as they are.
 */
export function fileAddressRequest(target: string): string | null {
  if (!target.startsWith(FILE_PREFIX)) return null;
  return `/file-address?path=${encodeURIComponent(target.slice(FILE_PREFIX.length))}`;
}

/** Rejection text for an answer that is neither a result nor a rejection. */
function unexpectedStatus(status: number, text: string): string {
  return text === "" ? `HTTP status ${status}` : `HTTP status ${status}: ${text}`;
}

/** The result of an answer (parsed already, or given as text); throws the rejection text. */
function answerOf(response: HttpAnswer): unknown {
  if ("json" in response) return response.json;
  if (response.status === 400) throw response.text;
  if (response.status !== 200) throw unexpectedStatus(response.status, response.text);
  return JSON.parse(response.text) as unknown;
}

/** The address of the event stream for `key`. */
export function eventsAddress(key: string): string {
  return `/events?key=${encodeURIComponent(key)}`;
}

/** EventSource.CLOSED: the stream ended for good (the server answered without a stream). */
const EVENTS_CLOSED = 2;

export interface WebBridge extends Bridge {
  /**
   * Takes `key` (a new one from the address) for every later request, opens
   * the event stream again with it (the registered listeners keep receiving
   * events) and reports it taken, which ends a refusal notice.
   */
  takeKey(key: string): void;
  /**
   * One request to the server with the page's key in `X-Velmaris-Key`;
   * resolves with any answer but a refusal of the key, which rejects with
   * KEY_REFUSED_TEXT (without a request once the key was refused).
   */
  keyedRequest(url: string, init: HttpInit, json?: boolean): Promise<HttpAnswer>;
}

interface Registration {
  handler: (payload: unknown) => void;
}

export function createWebBridge(initialKey: string): WebBridge {
  let key = initialKey;
  let refusedKey: string | null = null;
  // Each event's listeners, kept across event streams (a new key opens a new one).
  const registrations = new Map<string, Set<Registration>>();
  let events: EventSource | null = null;
  // Settles once the event stream is open (or has failed): the server sends
  // events only to streams connected when they happen, so a call made right
  // after a listen (a scan and its progress) waits for the stream first.
  let eventsOpen: Promise<void> = Promise.resolve();
  // Settles eventsOpen: a stream closed before it opened fires nothing more,
  // so closing it settles it here, and the calls waiting for it go on.
  let settleEventsOpen: () => void = () => {};

  /** `sentKey` was refused: said once, and only while it is still the page's key. */
  function refused(sentKey: string): void {
    if (sentKey !== key) return; // an answer to a request sent before a new key was taken
    refusedKey = sentKey;
    reportKeyRefused();
  }

  async function keyedRequest(url: string, init: HttpInit, json = false): Promise<HttpAnswer> {
    const sentKey = key;
    if (sentKey === refusedKey) throw KEY_REFUSED_TEXT;
    const response = await httpRequest(url, { ...init, headers: { ...init.headers, "X-Velmaris-Key": sentKey } }, json);
    if (response.status === 401) {
      refused(sentKey);
      throw KEY_REFUSED_TEXT;
    }
    return response;
  }

  async function invoke(name: string, args: unknown): Promise<unknown> {
    await eventsOpen;
    const response = await keyedRequest(
      ipcPath(name),
      { method: "POST", headers: { "Content-Type": "application/json" }, body: JSON.stringify(args ?? {}) },
      true,
    );
    // A 200 answer that is not JSON fails to parse here, as before.
    const answer = answerOf(response);
    if (name.startsWith(DIALOG_PREFIX)) return dialogAnswer(name.slice(DIALOG_PREFIX.length), args, answer);
    if (name === OPENER_CALL) await openTab(args);
    return answer;
  }

  /** The server's answer, or the user's when the server left the dialog to the page. */
  function dialogAnswer(command: string, args: unknown, answer: unknown): unknown {
    const dialog = dialogOfCall(command, args);
    if (dialog === null) return answer;
    if (isInPageMarker(answer)) return presentInPageDialog(dialog);
    // An alert was answered at once; its message still shows, without being waited for.
    if (dialog.kind === "message" && answer === null && isAlert(dialog.request as MessageRequest)) {
      void presentInPageDialog(dialog);
    }
    return answer;
  }

  /**
   * Shows the accepted target: a folder in the page's folder view (not
   * waited for, as the desktop does not wait for its file manager), anything
   * else in a new tab; rejects with the text of a failed address request.
   */
  async function openTab(args: unknown): Promise<void> {
    const target = (args as { path?: unknown } | null)?.path;
    if (typeof target !== "string") return;
    const request = fileAddressRequest(target);
    let address = target;
    if (request !== null) {
      const response = await keyedRequest(request, { method: "GET", headers: {} }, true);
      const answer = answerOf(response);
      if (isInPageMarker(answer)) {
        void presentInPageDialog({ kind: "folder", request: { path: target.slice(FILE_PREFIX.length) } });
        return;
      }
      if (typeof answer !== "string") throw unexpectedStatus(response.status, JSON.stringify(answer));
      address = answer;
    }
    window.open(address, "_blank", "noopener");
  }

  function deliver(message: MessageEvent<string>): void {
    for (const registration of [...(registrations.get(message.type) ?? [])]) {
      // Parsed for each listener, so that none sees another's changes.
      let payload: unknown;
      try {
        payload = JSON.parse(message.data) as unknown;
      } catch {
        console.warn(`event ${message.type}: payload is not JSON`);
        return;
      }
      registration.handler(payload);
    }
  }

  function openEvents(): void {
    const sentKey = key;
    const source = new EventSource(eventsAddress(sentKey));
    for (const name of registrations.keys()) source.addEventListener(name, deliver as EventListener);
    eventsOpen = new Promise((resolve) => {
      settleEventsOpen = resolve;
      source.addEventListener("open", () => resolve(), { once: true });
      source.addEventListener("error", () => resolve(), { once: true });
    });
    // A lost connection is retried by the browser; a stream that ends for
    // good was answered without events, and gives no status: one keyed
    // request of the same route tells whether the key was refused.
    source.addEventListener("error", () => {
      if (source.readyState === EVENTS_CLOSED && source === events) void probeEvents(sentKey);
    });
    events = source;
  }

  async function probeEvents(sentKey: string): Promise<void> {
    let status: number;
    try {
      status = (await httpRequest(eventsAddress(sentKey), { method: "HEAD", headers: {} })).status;
    } catch (reason) {
      console.warn(`event stream closed; the server cannot be reached: ${String(reason)}`);
      return;
    }
    if (status === 401) refused(sentKey);
    else console.warn(`event stream closed; the server answers its address with status ${status}`);
  }

  function takeKey(next: string): void {
    if (next === key) return;
    key = next;
    // Back in the tab's history to a refused key: said again at once, and
    // the stream stays closed until a key it may carry is taken.
    const refusedAgain = next === refusedKey;
    if (events !== null) {
      events.close();
      events = null;
      settleEventsOpen();
    }
    if (registrations.size > 0 && !refusedAgain) openEvents();
    reportKeyTaken();
    if (refusedAgain) reportKeyRefused();
  }

  function listen(event: string, handler: (payload: unknown) => void): UnlistenFn {
    let listening = registrations.get(event);
    if (listening === undefined) {
      listening = new Set();
      registrations.set(event, listening);
      events?.addEventListener(event, deliver as EventListener);
    }
    // Opened with a listener for every event registered, this one included;
    // with a refused key, by the next key taken.
    if (events === null && key !== refusedKey) openEvents();
    const registration: Registration = { handler };
    const registered = listening;
    registered.add(registration);
    return () => registered.delete(registration);
  }

  return { os: "web", invoke, listen, takeKey, keyedRequest };
}
