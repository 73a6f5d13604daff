// Opening a view through the command palette, as the keyboard user does: the
// sidebar shows only the Core group at first.
import type { Page } from "playwright-core";
import { expect } from "vitest";

/** Opens the palette, types `query`, waits until `option` is the selected entry, and takes it. */
export async function openFromPalette(page: Page, query: string, option: string | RegExp = query): Promise<void> {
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
  await palette.waitFor({ state: "detached" });
}
