// The velmaris-web side of the bridge: commands as `POST /ipc/<name>` with the
// run's key in `X-Velmaris-Key`, events from one `GET /events?key=...` stream.
// It is also where the browser host's forms of two plug-ins live: a dialog
// the server leaves to the page is asked in the page's own modal, and a
// target the opener accepted opens in a new browser tab (a local file at the
// address the server gives it, which never holds the key).
import type { Bridge, UnlistenFn } from "@/shell/bridge";
import { httpRequest, type HttpAnswer } from "@/shell/http";
import {
  dialogOfCall,
  isAlert,
  isInPageMarker,
  presentInPageDialog,
  type MessageRequest,
} from "@/shell/in-page-dialog";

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

export function createWebBridge(key: string): Bridge {
  let events: EventSource | null = null;
  // Settles once the event stream is open (or has failed): the server sends
  // events only to streams connected when they happen, so a call made right
  // after a listen (a scan and its progress) waits for the stream first.
  let eventsOpen: Promise<void> = Promise.resolve();

  async function invoke(name: string, args: unknown): Promise<unknown> {
    await eventsOpen;
    const response = await httpRequest(
      ipcPath(name),
      {
        method: "POST",
        headers: { "X-Velmaris-Key": key, "Content-Type": "application/json" },
        body: JSON.stringify(args ?? {}),
      },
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

  /** Opens the accepted target in a new tab; rejects with the text of a failed address request. */
  async function openTab(args: unknown): Promise<void> {
    const target = (args as { path?: unknown } | null)?.path;
    if (typeof target !== "string") return;
    const request = fileAddressRequest(target);
    let address = target;
    if (request !== null) {
      const response = await httpRequest(request, { method: "GET", headers: { "X-Velmaris-Key": key } }, true);
      const answer = answerOf(response);
      if (typeof answer !== "string") throw unexpectedStatus(response.status, JSON.stringify(answer));
      address = answer;
    }
    window.open(address, "_blank", "noopener");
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
