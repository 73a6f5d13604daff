// The bridge to the native side, whichever host runs the page.
//
// Desktop (`velmaris`): the host injects `window.__VELMARIS__` at document
// start, into our own origin only, before any script of the page (contract in
// README.md). velmaris-web: nothing is injected; the page finds the run's
// invoke key in its address fragment (`#key=...`) and talks HTTP to the server
// that served it. A plain browser preview has neither, and no bridge.
import { createWebBridge, keyFromFragment } from "@/shell/web-bridge";

/** Stops delivering an event to the handler it was registered with. */
export type UnlistenFn = () => void;

export interface Bridge {
  /** Operating-system name the host reports ("linux"; "web" for velmaris-web). */
  readonly os: string;
  /**
   * Calls a command by name with one arguments object. Resolves with the
   * parsed JSON answer; rejects with the rejection text (a string).
   */
  invoke(name: string, args: unknown): Promise<unknown>;
  /** Delivers every later event of this name to the handler, payload parsed. */
  listen(event: string, handler: (payload: unknown) => void): UnlistenFn;
}

declare global {
  interface Window {
    __VELMARIS__?: Bridge;
  }
}

let webBridge: Bridge | null | undefined;

/** The bridge the desktop host injected, or null. */
export function injectedBridge(): Bridge | null {
  const injected = window.__VELMARIS__;
  return injected && typeof injected.invoke === "function" ? injected : null;
}

/** velmaris-web's bridge when the address carries a key and nothing was injected, else null. */
export function webHostBridge(): Bridge | null {
  if (injectedBridge() !== null) return null;
  if (webBridge === undefined) {
    const key = keyFromFragment(window.location.hash);
    webBridge = key === null ? null : createWebBridge(key);
  }
  return webBridge;
}

/** The bridge of the host that runs this page, or null outside both hosts. */
export function currentBridge(): Bridge | null {
  return injectedBridge() ?? webHostBridge();
}
