import { useSyncExternalStore } from "react";
import { TriangleAlert } from "lucide-react";
import { KEY_REFUSED_TEXT, subscribeWebKey, webKeyState } from "@/shell/web-key";

/**
 * Over every view and dialog while velmaris-web refuses the page's key (an
 * earlier run's): nothing the page asks can succeed until the address of the
 * running server is opened, which takes its key and removes this.
 */
export function KeyRefusedNotice() {
  const { refused } = useSyncExternalStore(subscribeWebKey, webKeyState);
  if (!refused) return null;
  return (
    <div className="fixed inset-0 z-[70] flex items-center justify-center">
      <div className="absolute inset-0 bg-black/60 backdrop-blur-sm" aria-hidden="true" />
      <div
        role="alert"
        aria-label="Key from an earlier run"
        className="relative flex max-w-[32rem] items-start gap-3 rounded-xl border border-kelv-danger/40 bg-kelv-surface p-5 text-kelv-text shadow-2xl"
      >
        <TriangleAlert className="mt-0.5 h-5 w-5 shrink-0 text-kelv-danger" aria-hidden="true" />
        <p className="text-sm">{KEY_REFUSED_TEXT}</p>
      </div>
    </div>
  );
}
