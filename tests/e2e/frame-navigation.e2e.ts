// Moving between views: the sidebar, the digit and command shortcuts, the
// command palette; the window title and the highlighted entry follow.
import type { Page } from "playwright-core";
import { describe, expect, test } from "vitest";
import { ONBOARDED } from "./support/browser";
import { useSuite } from "./support/suite";

const suite = useSuite();

const sidebar = (page: Page) => page.getByRole("navigation", { name: "Main navigation" });

async function expectView(page: Page, heading: string, title: string): Promise<void> {
  await page.getByRole("heading", { level: 1, name: heading, exact: true }).waitFor();
  await expect.poll(() => page.title()).toBe(`Velmaris — ${title}`);
}

async function currentEntry(page: Page): Promise<string | null> {
  const current = sidebar(page).locator('[aria-current="page"]');
  return (await current.count()) === 0 ? null : current.innerText();
}

describe("sidebar", () => {
  test("an entry opens its view, highlights it and sets the window title", async () => {
    const { page } = await suite.open({ storage: ONBOARDED });
    await expectView(page, "Dashboard", "Dashboard");
    expect(await currentEntry(page)).toBe("Dashboard");

    await sidebar(page).getByRole("button", { name: "Sync Drives" }).click();
    await expectView(page, "Sync Drives", "Sync Drives");
    expect(await currentEntry(page)).toBe("Sync Drives");

    await sidebar(page).getByRole("button", { name: "Tools" }).click();
    await sidebar(page).getByRole("button", { name: "Reorganize" }).click();
    await expectView(page, "Smart Reorganizer", "Reorganize Drive");
  });

  test("groups start with Core open, keep their state across a restart, and the current view's group stays open", async () => {
    const { page } = await suite.open({ storage: ONBOARDED });
    const nav = sidebar(page);
    expect(await nav.getByRole("button", { name: "Compare" }).count()).toBe(1);
    expect(await nav.getByRole("button", { name: "Corrupt Files" }).count()).toBe(0);
    expect(await nav.getByRole("button", { name: "Settings" }).count()).toBe(0);

    await nav.getByRole("button", { name: "System" }).click();
    await nav.getByRole("button", { name: "Settings" }).click();
    await expectView(page, "Settings", "Settings");
    await nav.getByRole("button", { name: "Core" }).click();
    expect(await nav.getByRole("button", { name: "Compare" }).count()).toBe(0);
    const stored = await page.evaluate(() => localStorage.getItem("velmaris_sidebar_collapsed"));
    expect(JSON.parse(stored ?? "null")).toEqual({ Core: true, Tools: true, Fleet: true, System: false });

    await page.reload();
    // The dashboard is current again, so Core shows open whatever is stored.
    await expectView(page, "Dashboard", "Dashboard");
    expect(await nav.getByRole("button", { name: "Settings" }).count()).toBe(1);
    expect(await nav.getByRole("button", { name: "Compare" }).count()).toBe(1);
    await nav.getByRole("button", { name: "Settings" }).click();
    expect(await nav.getByRole("button", { name: "Compare" }).count()).toBe(0);
  });
});

describe("keyboard", () => {
  test("the digits 1 to 9 open their views in order", async () => {
    const { page } = await suite.open({ storage: ONBOARDED });
    await expectView(page, "Dashboard", "Dashboard");
    const digits = [
      ["2", "Scan Drive", "Scan Drive"],
      ["3", "Compare Drives", "Compare"],
      ["4", "Sync Drives", "Sync Drives"],
      ["5", "Clean Up Wizard", "Clean Up Wizard"],
      ["6", "Diagnostics", "Drive Health"],
      ["7", "Folder Organization", "Clean Up"],
      ["8", "Smart Reorganizer", "Reorganize Drive"],
      ["9", "Corrupt Files", "Corrupt Files"],
      ["1", "Dashboard", "Dashboard"],
    ] as const;
    for (const [digit, heading, title] of digits) {
      await page.keyboard.press(digit);
      await expectView(page, heading, title).catch((error: unknown) => {
        throw new Error(`after the digit ${digit}: ${String(error)}`);
      });
    }
  });

  test("a digit typed into a text field stays there", async () => {
    const { page } = await suite.open({ storage: ONBOARDED });
    const field = page.getByRole("textbox", { name: "Search files across all drives..." });
    await field.click();
    await page.keyboard.press("4");
    expect(await field.inputValue()).toBe("4");
    await expect.poll(() => page.title()).toBe("Velmaris — Dashboard");
    await page.locator("body").click({ position: { x: 700, y: 600 } });
    await page.keyboard.press("4");
    await expectView(page, "Sync Drives", "Sync Drives");
  });

  test("Ctrl+S opens the scan view and Ctrl+D the drive profiles", async () => {
    const { page } = await suite.open({ storage: ONBOARDED });
    await expectView(page, "Dashboard", "Dashboard");
    await page.keyboard.press("Control+s");
    await expectView(page, "Scan Drive", "Scan Drive");
    await page.keyboard.press("Control+d");
    await expectView(page, "Drive Profiles", "Drive Profiles");
    expect(await currentEntry(page)).toBe("Drive Profiles");
  });
});

describe("command palette", () => {
  const palette = (page: Page) => page.getByRole("dialog", { name: "Command palette" });
  const rows = (page: Page) => palette(page).getByRole("option");

  /** Opens the palette once the frame is up, and waits for its field to take the focus. */
  async function openPalette(page: Page): Promise<void> {
    await sidebar(page).waitFor();
    await page.keyboard.press("Control+k");
    await palette(page).waitFor();
    await expect
      .poll(() => page.evaluate(() => document.activeElement?.getAttribute("placeholder")))
      .toBe("Search views...");
  }

  test("Ctrl+K lists every view; a query filters by label, keywords and group; Enter opens the selection", async () => {
    const { page } = await suite.open({ storage: ONBOARDED });
    await expectView(page, "Dashboard", "Dashboard");
    await openPalette(page);
    expect(await rows(page).count()).toBe(18);

    await page.keyboard.type("fleet");
    expect(await rows(page).allInnerTexts()).toEqual(["DJ Fleet\nFleet", "Insurance\nFleet"]);
    await page.keyboard.press("ArrowDown");
    await page.keyboard.press("ArrowDown");
    expect(await palette(page).locator('[aria-selected="true"]').innerText()).toBe("Insurance\nFleet");
    await page.keyboard.press("Enter");
    await palette(page).waitFor({ state: "detached" });
    await expectView(page, "Insurance & Hardware", "Insurance");

    await openPalette(page);
    expect(await palette(page).getByRole("textbox").inputValue()).toBe("");
    expect(await palette(page).locator('[aria-selected="true"]').innerText()).toBe("Dashboard\nCore");
    await page.keyboard.type("tools");
    expect(await rows(page).count()).toBe(7);
    await page.keyboard.press("ArrowUp");
    await page.keyboard.press("Enter");
    await expectView(page, "Diagnostics", "Drive Health");
  });

  test("no match says so; Escape, Ctrl+K and the backdrop close it", async () => {
    const { page } = await suite.open({ storage: ONBOARDED });
    await expectView(page, "Dashboard", "Dashboard");
    await openPalette(page);
    await page.keyboard.type("zzz");
    await palette(page).getByText("No results found").waitFor();
    await page.keyboard.press("Escape");
    await palette(page).waitFor({ state: "detached" });

    const field = page.getByRole("textbox", { name: "Search files across all drives..." });
    await field.click();
    await page.keyboard.press("Control+k");
    await palette(page).waitFor();
    await page.keyboard.press("Control+k");
    await palette(page).waitFor({ state: "detached" });

    await openPalette(page);
    await page.getByTestId("palette-backdrop").click({ position: { x: 20, y: 20 } });
    await palette(page).waitFor({ state: "detached" });
    await expect.poll(() => page.title()).toBe("Velmaris — Dashboard");
  });

  test("a click on a row opens its view", async () => {
    const { page } = await suite.open({ storage: ONBOARDED });
    await openPalette(page);
    await rows(page).filter({ hasText: "Backup & Clone" }).click();
    await expectView(page, "Drive Operations", "Backup & Clone");
    expect(await currentEntry(page)).toBe("Backup & Clone");
  });
});
