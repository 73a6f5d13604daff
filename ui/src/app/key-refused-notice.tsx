import { useEffect, useState, useSyncExternalStore } from "react";
import { createPortal } from "react-dom";
import { TriangleAlert } from "lucide-react";
import { KEY_REFUSED_TEXT, subscribeWebKey, webKeyState } from "@/shell/web-key";

/**
 * Makes everything in the document but `notice` unreachable while it shows:
 * the rest is made inert (no focus, no clicks), and keys stop before the
 * page's own listeners (the view shortcuts, the palette). The browser's own
 * keys still work, so the user can open the new address or reload.
 * Returns a function that gives the rest back as it was.
 */
export function holdPageBehind(notice: HTMLElement): () => void {
  const madeInert = Array.from(document.body.children).filter(
    (element) => element !== notice && !element.hasAttribute("inert"),
  );
  for (const element of madeInert) element.setAttribute("inert", "");
  const stopKey = (event: KeyboardEvent) => event.stopPropagation();
  window.addEventListener("keydown", stopKey, true);
  return () => {
    window.removeEventListener("keydown", stopKey, true);
    for (const element of madeInert) element.removeAttribute("inert");
  };
}

/**
 * Over every view and dialog while velmaris-web refuses the page's key (an
 * earlier run's): nothing the page asks can succeed until the address of the
 * running server is opened, which takes its key and removes this.
 */
export function KeyRefusedNotice() {
  const { refused } = useSyncExternalStore(subscribeWebKey, webKeyState);
  if (!refused) return null;
  return <RefusedNotice />;
}

function RefusedNotice() {
  // A layer of its own in the body, so that the page behind can be held whole.
  const [layer] = useState(() => document.createElement("div"));
  useEffect(() => {
    document.body.append(layer);
    const release = holdPageBehind(layer);
    return () => {
      release();
      layer.remove();
    };
  }, [layer]);
  return createPortal(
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
    </div>,
    layer,
  );
}
