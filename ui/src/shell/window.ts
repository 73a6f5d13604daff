import { injectedBridge } from "@/shell/bridge";
import { invokePlugin } from "@/shell/invoke";

/**
 * Sets the window title. The document title always follows; in the desktop
 * host the window's own title is set through the window plug-in too. Rejects
 * with the plug-in's text when that fails.
 */
export async function setTitle(title: string): Promise<void> {
  document.title = title;
  if (injectedBridge() === null) return;
  await invokePlugin("window", "set_title", { value: title });
}
