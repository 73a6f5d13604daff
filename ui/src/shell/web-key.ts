// What the page knows of its key under velmaris-web, for the views: whether
// the server refused it as an earlier run's, and how many times the page has
// taken a new key from its address since it loaded. The web bridge reports
// both; under the desktop host neither ever changes.

/** The words the page shows, over every view, while the server refuses its key. */
export const KEY_REFUSED_TEXT =
  "This page's key is from an earlier run: open the address velmaris-web printed when it started.";

export interface WebKeyState {
  /** True once the server refused the page's current key; false again when a new key is taken. */
  refused: boolean;
  /** 0 at load; one more for each new key taken from the address. */
  generation: number;
}

let state: WebKeyState = { refused: false, generation: 0 };
const listeners = new Set<() => void>();

function change(next: WebKeyState): void {
  state = next;
  for (const listener of [...listeners]) listener();
}

/** The state now; the same object until it changes (for useSyncExternalStore). */
export function webKeyState(): WebKeyState {
  return state;
}

/** Calls `listener` after each change; returns a function that stops it. */
export function subscribeWebKey(listener: () => void): () => void {
  listeners.add(listener);
  return () => listeners.delete(listener);
}

/** The server refused the current key (401). Only the first report changes anything. */
export function reportKeyRefused(): void {
  if (!state.refused) change({ ...state, refused: true });
}

/** A new key was taken from the address: the refusal, if any, no longer holds. */
export function reportKeyTaken(): void {
  change({ refused: false, generation: state.generation + 1 });
}
