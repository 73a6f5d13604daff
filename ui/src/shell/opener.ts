import { invokePlugin } from "@/shell/invoke";

/**
 * Opens a link ("https://…", "mailto:…", "tel:…") or a file or folder
 * ("file://" + path) with the system's opener. Rejects with the opener's text
 * when its rule refuses the target.
 */
export async function openPath(target: string): Promise<void> {
  await invokePlugin("shell", "open", { path: target });
}

/** The opener's form of a local path. */
export function fileTarget(path: string): string {
  return `file://${path}`;
}
