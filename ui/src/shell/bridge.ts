// The bridge to the native side, whichever host runs the page.
//
// Desktop (`velmaris`): the host injects `window.__VELMARIS__` at document
// start, into our own origin only, before any script of the page (contract in
// README.md). velmaris-web: nothing is injected; the page finds the run's
// invoke key in its address fragment (`#key=...`) and talks HTTP to the server
// that served it; a new key in the fragment is taken at once. A plain browser
// preview has neither, and no bridge.
import { createWebBridge, keyFromFragment, type WebBridge } from "@/shell/web-bridge";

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

let webBridge: WebBridge | null | undefined;

/** The bridge the desktop host injected, or null. */
export function injectedBridge(): Bridge | null {
  const injected = window.__VELMARIS__;
  return injected && typeof injected.invoke === "function" ? injected : null;
}

/** velmaris-web's bridge when the address carries a key and nothing was injected, else null. */
export function webHostBridge(): WebBridge | null {
  if (injectedBridge() !== null) return null;
  if (webBridge === undefined) {
    const key = keyFromFragment(window.location.hash);
    webBridge = key === null ? null : createWebBridge(key);
    watchAddressKey();
  }
  return webBridge;
}

/**
 * Takes the key of the address whenever the fragment changes (a restarted
 * server's address opened in this tab is a same-document navigation: the
 * browser loads nothing). A fragment without a key changes nothing; a page
 * that started without a key starts over with the address that brings one.
 */
function watchAddressKey(): void {
  const take = () => {
    const key = keyFromFragment(window.location.hash);
    if (key === null) return;
    if (webBridge) webBridge.takeKey(key);
    else window.location.reload();
  };
  window.addEventListener("hashchange", take);
  window.addEventListener("popstate", take);
}

/** The bridge of the host that runs this page, or null outside both hosts. */
export function currentBridge(): Bridge | null {
  return injectedBridge() ?? webHostBridge();
}
