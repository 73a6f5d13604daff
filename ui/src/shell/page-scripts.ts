// The dialog and opener plug-ins' page scripts: `window.alert` as a native
// message that returns at once, `window.confirm` as an asynchronous native
// question, and links with target "_blank" opened by the system's opener.
// The desktop host injects its own copies after its bridge; velmaris-web
// injects nothing, so under it the page installs these.
import { webHostBridge } from "@/shell/bridge";
import { invokePlugin, rejectionText } from "@/shell/invoke";

const EXTERNAL_SCHEMES = ["http://", "https://", "mailto:", "tel:"] as const;

export interface LinkFacts {
  href: string;
  target: string;
}

/** The address to hand to the opener for a click on this link, or null to leave the click alone. */
export function openerTarget(link: LinkFacts): string | null {
  if (link.href === "" || link.target !== "_blank") return null;
  return EXTERNAL_SCHEMES.some((scheme) => link.href.startsWith(scheme)) ? link.href : null;
}

function onClick(event: MouseEvent): void {
  const start = event.target instanceof Element ? event.target : null;
  const link = start?.closest("a");
  if (!link) return;
  const target = openerTarget({ href: link.href, target: link.target });
  if (target === null) return;
  event.preventDefault();
  invokePlugin("shell", "open", { path: target }).catch((reason: unknown) =>
    console.warn(`open ${target}: ${rejectionText(reason)}`),
  );
}

let installed = false;

/** Installs the page scripts once, under velmaris-web only. */
export function installPageScripts(): void {
  if (installed || webHostBridge() === null) return;
  installed = true;

  window.alert = (text?: unknown) => {
    invokePlugin("dialog", "message", { message: String(text ?? "") }).catch((reason: unknown) =>
      console.warn(`alert: ${rejectionText(reason)}`),
    );
  };
  // Answers with a promise, not a boolean: the question is asked natively
  // and the page is never blocked.
  window.confirm = ((text?: unknown) =>
    invokePlugin("dialog", "confirm", { message: String(text ?? "") })) as unknown as typeof window.confirm;

  const watch = () => document.body.addEventListener("click", onClick);
  if (document.readyState === "loading") {
    document.addEventListener("DOMContentLoaded", watch, { once: true });
  } else {
    watch();
  }
}
