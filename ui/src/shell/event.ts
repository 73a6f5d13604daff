import { currentBridge, type UnlistenFn } from "@/shell/bridge";

/**
 * Delivers every later event `event` from the native side to `handler`, with
 * its payload parsed. Outside both hosts nothing is ever delivered. Call the
 * returned function to stop.
 */
export function listen<T>(event: string, handler: (payload: T) => void): UnlistenFn {
  const bridge = currentBridge();
  if (bridge === null) return () => {};
  return bridge.listen(event, (payload) => handler(payload as T));
}
