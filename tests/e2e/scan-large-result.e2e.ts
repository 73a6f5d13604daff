// A scan with 20,000 folder-name warnings: the list shows them all (drawn a
// screenful at a time), and a result too large for local storage comes back,
// after the view is left and opened again, with its list shortened and a note
// that says so.
import { mkdir, mkdtemp, rm } from "node:fs/promises";
import { tmpdir } from "node:os";
import { join } from "node:path";
import type { Page } from "playwright-core";
import { afterAll, beforeAll, expect, test } from "vitest";
import { ONBOARDED } from "./support/browser";
import { useSuite } from "./support/suite";

const suite = useSuite();

const WARNINGS = 20_000;
let fixtures: string;
let drive: string;

beforeAll(async () => {
  fixtures = await mkdtemp(join(tmpdir(), "velmaris-e2e-large-"));
  drive = join(fixtures, "ISSUES DRIVE");
  // Long names with a double space each: the whole answer is larger than
  // local storage holds.
  const padding = "x".repeat(180);
  const names = Array.from({ length: WARNINGS }, (_, index) => `Pack  ${String(index).padStart(5, "0")} ${padding}`);
  await mkdir(drive);
  for (let start = 0; start < names.length; start += 500) {
    await Promise.all(names.slice(start, start + 500).map((name) => mkdir(join(drive, name))));
  }
}, 120_000);

afterAll(async () => {
  await rm(fixtures, { recursive: true, force: true });
});

const issues = (page: Page) => page.getByRole("region", { name: "Folder Name Issues" });
const issueList = (page: Page) => issues(page).getByRole("list", { name: "Folder name issues" });

/** The places (aria-posinset) of the issue rows drawn now. */
function drawnPlaces(page: Page): Promise<number[]> {
  return issueList(page)
    .getByRole("listitem")
    .evaluateAll((rows) => rows.map((row) => Number(row.getAttribute("aria-posinset"))));
}

test("20,000 folder-name issues are listed, and come back shortened with a note after a return to the view", async () => {
  const { page } = await suite.open({ storage: ONBOARDED });
  await page.getByRole("navigation", { name: "Main navigation" }).getByRole("button", { name: "Scan Drive", exact: true }).click();
  await suite.host().queueDialogAnswer(drive);
  await page.getByRole("button", { name: "Select Folder" }).click();
  await page.getByRole("button", { name: "Start Scan" }).click();

  await issues(page).getByRole("heading", { name: "Folder Name Issues (20000)" }).waitFor({ timeout: 60_000 });
  const first = await drawnPlaces(page);
  expect(first[0]).toBe(1);
  expect(first.length).toBeLessThan(100);
  expect(await issueList(page).getByRole("listitem").first().getAttribute("aria-setsize")).toBe(String(WARNINGS));
  expect(await issueList(page).getByRole("listitem").first().innerText()).toMatch(/^Double Space\nPack␣␣\d{5} x+\nFolder 'Pack +\d{5} x+' contains double spaces\n/);
  // The end of the list is reachable.
  await issueList(page).evaluate((list) => list.parentElement?.scrollTo({ top: list.scrollHeight }));
  await expect.poll(async () => (await drawnPlaces(page)).includes(WARNINGS)).toBe(true);
  expect(await issues(page).getByRole("note").count()).toBe(0);

  const kept = await page.evaluate(() => {
    const stored = JSON.parse(localStorage.getItem("velmaris_last_scan_result") ?? "null") as {
      folder_warnings: unknown[];
      shortened_lists: unknown;
    } | null;
    return stored === null ? null : { warnings: stored.folder_warnings.length, lists: stored.shortened_lists };
  });
  expect(kept).toEqual({ warnings: 500, lists: { folder_warnings: { total: WARNINGS, listed: WARNINGS } } });

  await page.keyboard.press("1");
  await page.getByRole("region", { name: "Dashboard" }).waitFor();
  await page.keyboard.press("2");
  await issues(page).getByRole("heading", { name: "Folder Name Issues (20000)" }).waitFor();
  await issues(page)
    .getByRole("note")
    .getByText(
      "This list was shortened: the whole result was too large to keep after the scan, so the first 500 of 20,000 issues are shown. Scan the drive again to see them all.",
    )
    .waitFor();
  expect(await issueList(page).getByRole("listitem").first().getAttribute("aria-setsize")).toBe("500");
  await page.getByRole("region", { name: "Scan summary" }).getByRole("heading", { name: "ISSUES DRIVE" }).waitFor();
});
