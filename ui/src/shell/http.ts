// velmaris-web's HTTP requests, sent from a worker where the browser has
// workers (http-worker.ts), else from the page itself.

export interface HttpInit {
  method: "GET" | "HEAD" | "POST";
  headers: Record<string, string>;
  body?: string;
}

/**
 * A request's answer: a 200 answer asked for as JSON comes parsed (`json`);
 * any other answer, or a body that is not JSON, comes as its text.
 */
export type HttpAnswer = { status: number; json: unknown } | { status: number; text: string };

/** The next items of the long list at `path` inside the answer. */
export interface ListSlice {
  path: (string | number)[];
  items: unknown[];
}

export interface HttpRequestMessage {
  id: number;
  url: string;
  init: HttpInit;
  json: boolean;
}

export type HttpAnswerMessage =
  | { id: number; status: number; text: string }
  | { id: number; status: number; json: unknown; slices: number }
  | { id: number; slice: ListSlice }
  | { id: number; error: string };

/** Lists longer than this travel in slices of this many items. */
export const SLICE_ITEMS = 1000;
const SLICED_DEPTH = 3;

/**
 * `value` with every list of more than SLICE_ITEMS items (within the first
 * levels) emptied, and those items as slices to append back in order.
 */
export function detachLongLists(value: unknown): { shell: unknown; slices: ListSlice[] } {
  const slices: ListSlice[] = [];
  const detach = (node: unknown, path: (string | number)[]): unknown => {
    if (path.length > SLICED_DEPTH || node === null || typeof node !== "object") return node;
    if (Array.isArray(node)) {
      if (node.length <= SLICE_ITEMS) return node.map((item, index) => detach(item, [...path, index]));
      for (let from = 0; from < node.length; from += SLICE_ITEMS) {
        slices.push({ path, items: node.slice(from, from + SLICE_ITEMS) });
      }
      return [];
    }
    const copy: Record<string, unknown> = {};
    for (const [key, item] of Object.entries(node)) copy[key] = detach(item, [...path, key]);
    return copy;
  };
  return { shell: detach(value, []), slices };
}

/** Appends a slice's items to the list at its path in `shell`. */
export function attachSlice(shell: unknown, slice: ListSlice): void {
  let node: unknown = shell;
  for (const step of slice.path) node = (node as Record<string | number, unknown>)[step];
  const list = node as unknown[];
  for (const item of slice.items) list.push(item);
}

interface Waiting {
  resolve: (answer: HttpAnswer) => void;
  reject: (reason: string) => void;
  /** A parsed answer whose slices are still coming. */
  json?: { status: number; value: unknown; remaining: number };
}

let worker: Worker | null | undefined;
let nextId = 0;
const waiting = new Map<number, Waiting>();

function settle(id: number, pending: Waiting, answer: HttpAnswer): void {
  waiting.delete(id);
  pending.resolve(answer);
}

function onAnswer(message: HttpAnswerMessage): void {
  const pending = waiting.get(message.id);
  if (pending === undefined) return;
  if ("error" in message) {
    waiting.delete(message.id);
    pending.reject(message.error);
  } else if ("text" in message) {
    settle(message.id, pending, { status: message.status, text: message.text });
  } else if ("json" in message) {
    if (message.slices === 0) return settle(message.id, pending, { status: message.status, json: message.json });
    pending.json = { status: message.status, value: message.json, remaining: message.slices };
  } else if (pending.json !== undefined) {
    attachSlice(pending.json.value, message.slice);
    pending.json.remaining -= 1;
    if (pending.json.remaining === 0) settle(message.id, pending, { status: pending.json.status, json: pending.json.value });
  }
}

function requestWorker(): Worker | null {
  if (worker !== undefined) return worker;
  worker = null;
  if (typeof Worker !== "function") return worker;
  try {
    worker = new Worker(new URL("./http-worker.ts", import.meta.url), { type: "module" });
  } catch (error) {
    console.warn(`no request worker, requests run on the page: ${error instanceof Error ? error.message : String(error)}`);
    return worker;
  }
  worker.onmessage = (event: MessageEvent<HttpAnswerMessage>) => onAnswer(event.data);
  return worker;
}

/**
 * Sends one request to the server that served the page; with `json`, a 200
 * answer comes parsed. Resolves with any answer; rejects with the network
 * failure's message (a string).
 */
export async function httpRequest(url: string, init: HttpInit, json = false): Promise<HttpAnswer> {
  const sender = requestWorker();
  if (sender !== null) {
    nextId += 1;
    const id = nextId;
    return new Promise<HttpAnswer>((resolve, reject) => {
      waiting.set(id, { resolve, reject });
      sender.postMessage({ id, url, init, json } satisfies HttpRequestMessage);
    });
  }
  let response: Response;
  try {
    response = await fetch(url, init);
  } catch (error) {
    throw error instanceof Error ? error.message : String(error);
  }
  const text = await response.text();
  if (!json || response.status !== 200) return { status: response.status, text };
  try {
    return { status: response.status, json: JSON.parse(text) as unknown };
  } catch {
    return { status: response.status, text };
  }
}
