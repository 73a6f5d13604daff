// Opening a view as a user does from the keyboard: the command palette.
import type { Page } from "playwright-core";
import { expect } from "vitest";

/**
 * Opens the palette (Ctrl+K), types `query`, waits for `option` to be the
 * selected entry and opens it with Enter; resolves once the view's level-1
 * `heading` shows.
 */
export async function openFromPalette(page: Page, query: string, option: RegExp, heading: string): Promise<void> {
  // The shortcut works once the frame is up.
  await page.getByRole("navigation", { name: "Main navigation" }).waitFor();
  await page.keyboard.press("Control+k");
  const palette = page.getByRole("dialog", { name: "Command palette" });
  await palette.waitFor();
  // Typing before the palette's field has the focus would lose the keys.
  await expect
    .poll(() => page.evaluate(() => document.activeElement?.getAttribute("placeholder")))
    .toBe("Search views...");
  await page.keyboard.type(query);
  await palette.getByRole("option", { name: option, selected: true }).waitFor();
  await page.keyboard.press("Enter");
  await page.getByRole("heading", { level: 1, name: heading }).waitFor();
}
