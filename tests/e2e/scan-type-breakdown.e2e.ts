// The Scan view's type cards against the real backend: a scanned drive's
// Karaoke card opens the folders its karaoke files lie in, and a folder's
// button hands that folder to the opener, which velmaris-web shows in the
// page's own folder view.
import { mkdir, mkdtemp, rm, writeFile } from "node:fs/promises";
import { tmpdir } from "node:os";
import { join } from "node:path";
import type { Page } from "playwright-core";
import { afterAll, beforeAll, expect, test } from "vitest";
import { ONBOARDED } from "./support/browser";
import { useSuite } from "./support/suite";

const suite = useSuite();

let fixtures: string;
let drive: string;

/** Karaoke files (large enough not to count as corrupt) in two folders and at the root, and an audio file. */
beforeAll(async () => {
  fixtures = await mkdtemp(join(tmpdir(), "velmaris-e2e-breakdown-"));
  drive = join(fixtures, "CARD DRIVE");
  const cdg = "x".repeat(2048);
  await mkdir(join(drive, "Karaoke", "SC"), { recursive: true });
  await mkdir(join(drive, "Pop"), { recursive: true });
  await writeFile(join(drive, "Karaoke", "SC", "SC01 - Artist - One.cdg"), cdg);
  await writeFile(join(drive, "Karaoke", "SC", "SC02 - Artist - Two.cdg"), cdg);
  await writeFile(join(drive, "Karaoke", "SC03 - Artist - Three.cdg"), cdg);
  await writeFile(join(drive, "Pop", "PH01 - Artist - Four.cdg"), cdg);
  await writeFile(join(drive, "Pop", "Artist - Song.mp3"), "x".repeat(100_000));
  await writeFile(join(drive, "Loose - Song.cdg"), cdg);
});

afterAll(async () => {
  await rm(fixtures, { recursive: true, force: true });
});

async function scanDrive(page: Page): Promise<void> {
  await page.getByRole("navigation", { name: "Main navigation" }).getByRole("button", { name: "Scan Drive", exact: true }).click();
  await page.getByRole("heading", { name: "Scan Drive", level: 1 }).waitFor();
  await suite.host().queueDialogAnswer(drive);
  await page.getByRole("button", { name: "Select Folder" }).click();
  await page.getByTestId("scan-path").getByText(drive, { exact: true }).waitFor();
  await page.getByRole("button", { name: "Start Scan" }).click();
  await page.getByRole("region", { name: "Scan summary" }).getByRole("heading", { name: "CARD DRIVE" }).waitFor();
}

async function openerTargets(): Promise<unknown[]> {
  return (await suite.host().recorded()).filter((call) => call.command === "plugin:shell|open").map((call) => call.args);
}

test("a type card opens its folder breakdown, whose folders go to the opener", async () => {
  const { page } = await suite.open({ storage: ONBOARDED });
  await scanDrive(page);
  const summary = page.getByRole("region", { name: "Scan summary" });

  const card = summary.getByRole("button", { name: /^Karaoke/ });
  await card.click();
  const breakdown = summary.getByRole("region", { name: "Karaoke folders" });
  await breakdown.waitFor();
  expect(await card.getAttribute("aria-expanded")).toBe("true");

  const rows = breakdown.getByRole("listitem");
  await expect.poll(() => rows.count()).toBe(3);
  // The fullest folder first; the other two hold one file each, in either order.
  expect(await rows.nth(0).innerText()).toMatch(/^Karaoke\s+3\s+6\.0 KB$/);
  const others = [await rows.nth(1).innerText(), await rows.nth(2).innerText()].sort();
  expect(others[0]).toMatch(/^\(root\)\s+1\s+2\.0 KB$/);
  expect(others[1]).toMatch(/^Pop\s+1\s+2\.0 KB$/);

  const before = (await openerTargets()).length;
  await rows.nth(0).getByRole("button", { name: "Open in Finder" }).click();
  await expect.poll(async () => (await openerTargets()).slice(before)).toEqual([{ path: `file://${join(drive, "Karaoke")}` }]);
  await page.getByRole("dialog", { name: "Karaoke" }).getByRole("button", { name: "Close" }).click();

  // A second click closes it without asking again.
  await card.click();
  await expect.poll(() => breakdown.count()).toBe(0);
  expect(await card.getAttribute("aria-expanded")).toBe("false");
});

test("a folder opened from the Audio card shows in the page, listing what it holds, until closed", async () => {
  const { page } = await suite.open({ storage: ONBOARDED });
  await scanDrive(page);
  const summary = page.getByRole("region", { name: "Scan summary" });
  await summary.getByRole("button", { name: /^Audio/ }).click();
  const rows = summary.getByRole("region", { name: "Audio folders" }).getByRole("listitem");
  await expect.poll(() => rows.allInnerTexts()).toEqual([expect.stringMatching(/^Pop\s/)]);

  await rows.nth(0).getByRole("button", { name: "Open in Finder" }).click();
  const folder = page.getByRole("dialog", { name: "Pop" });
  const contents = folder.getByRole("listbox", { name: "Folder contents" });
  await expect.poll(() => contents.getByRole("option").allInnerTexts()).toEqual(["Artist - Song.mp3", "PH01 - Artist - Four.cdg"]);
  expect(await folder.getByLabel("Location").inputValue()).toBe(join(drive, "Pop"));
  expect(await page.getByRole("alert").count()).toBe(0);

  await folder.getByRole("button", { name: "Close" }).click();
  await expect.poll(() => folder.count()).toBe(0);
  expect(await page.getByText(/regex/).count()).toBe(0);
});
