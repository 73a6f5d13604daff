import { currentBridge } from "@/shell/bridge";

/** True when the page runs under either host's bridge (desktop or velmaris-web). */
export function isInShell(): boolean {
  return currentBridge() !== null;
}
