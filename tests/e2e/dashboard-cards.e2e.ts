// The dashboard's cards under real libraries: Quick Compare with long drive
// names in the smallest window, Re-scan All while it runs and after, and a
// profile list that cannot be read, which the dashboard, Drive Profiles and
// Insurance show alone. The tests share one data folder and run in order.
import { spawnSync } from "node:child_process";
import { mkdir, mkdtemp, rm } from "node:fs/promises";
import { tmpdir } from "node:os";
import { join } from "node:path";
import type { Page, Route } from "playwright-core";
import { afterAll, beforeAll, expect, test } from "vitest";
import { ONBOARDED } from "./support/browser";
import { useSuite } from "./support/suite";

const suite = useSuite();

// Drive names of 80 characters, told apart only at their ends.
const LONG_A = `${"Karaoke Library Backup Drive ".repeat(3).slice(0, 78)} A`;
const LONG_B = `${"Karaoke Library Backup Drive ".repeat(3).slice(0, 78)} B`;

let fixtures: string;
let driveA: string;
let driveB: string;

function touch(folder: string, names: string[]): void {
  const touched = spawnSync("touch", ["--", ...names], { cwd: folder });
  if (touched.status !== 0) throw new Error(`touch failed: ${touched.stderr.toString()}`);
}

beforeAll(async () => {
  fixtures = await mkdtemp(join(tmpdir(), "velmaris-e2e-cards-"));
  driveA = join(fixtures, LONG_A);
  driveB = join(fixtures, LONG_B);
  await mkdir(driveA);
  await mkdir(driveB);
  touch(driveA, ["a.mp3", "b.mp3"]);
  touch(driveB, ["c.mp3"]);
  await suite.host().invoke("scan_drive", { path: driveA });
  await suite.host().invoke("scan_drive", { path: driveB });
});

afterAll(async () => {
  await rm(fixtures, { recursive: true, force: true });
});

const dashboard = (page: Page) => page.getByRole("region", { name: "Dashboard" });

test("Quick Compare keeps its button in a 960×600 window; long names are cut with the whole name as tooltip; a drive is offered on one side only", async () => {
  expect(LONG_A).toHaveLength(80);
  const { page } = await suite.open({ storage: ONBOARDED });
  await page.setViewportSize({ width: 960, height: 600 });
  const compare = dashboard(page).getByRole("region", { name: "Quick Compare" });
  const master = compare.getByRole("combobox", { name: "Master drive" });
  const target = compare.getByRole("combobox", { name: "Drive to compare" });

  await master.selectOption({ label: LONG_A });
  expect(await master.getAttribute("title")).toBe(LONG_A);
  expect(await target.getByRole("option").allInnerTexts()).toEqual(["Select compare...", LONG_B]);
  await target.selectOption({ label: LONG_B });
  expect(await master.getByRole("option").allInnerTexts()).toEqual(["Select master...", LONG_A]);

  const button = compare.getByRole("button", { name: "Compare" });
  await button.scrollIntoViewIfNeeded();
  const box = await button.boundingBox();
  expect(box).not.toBeNull();
  expect((box?.x ?? 0) + (box?.width ?? 0)).toBeLessThanOrEqual(960);
  const section = await compare.boundingBox();
  expect((box?.x ?? 0) + (box?.width ?? 0)).toBeLessThanOrEqual((section?.x ?? 0) + (section?.width ?? 0));
  expect(await page.evaluate(() => document.documentElement.scrollWidth)).toBeLessThanOrEqual(960);
});

test("Re-scan All shows that it runs, starts nothing on a second click, and then shows the new scans", async () => {
  const { page } = await suite.open({ storage: ONBOARDED });
  const view = dashboard(page);
  const totalFiles = async () =>
    (await view.getByRole("button", { name: /^Total Files/ }).innerText()).split("\n").at(-1);
  await expect.poll(totalFiles).toBe("3");
  touch(driveA, ["d.mp3", "e.mp3"]);

  // Each scan is held here until the test lets it through.
  const held: Route[] = [];
  await page.route("**/ipc/scan_drive", (route) => {
    held.push(route);
  });
  const rescan = view.getByRole("button", { name: /^Re-scan All/ });
  await rescan.click();
  await expect.poll(() => held.length).toBe(1);
  expect(await rescan.isDisabled()).toBe(true);
  expect(await rescan.getAttribute("aria-busy")).toBe("true");
  await rescan.getByText("Scanning 1 of 2...").waitFor();
  await rescan.click({ force: true });

  await held[0]?.continue();
  await expect.poll(() => held.length).toBe(2);
  await rescan.getByText("Scanning 2 of 2...").waitFor();
  await held[1]?.continue();
  await rescan.getByText("Update all drive profiles at once").waitFor();
  expect(await rescan.isEnabled()).toBe(true);
  expect(held).toHaveLength(2);
  await expect.poll(totalFiles).toBe("5");
});

test("a profile list that cannot be read is shown alone on the dashboard, Drive Profiles and Insurance", async () => {
  // A folder named like a profile database cannot be opened as one.
  const broken = join(suite.host().home, ".velmaris", "profiles", "broken.db");
  await mkdir(broken);
  try {
    const { page } = await suite.open({ storage: ONBOARDED });
    const failure = /^Failed to open .*broken\.db: /;
    await dashboard(page).getByRole("alert").getByText(failure).waitFor();
    expect(await dashboard(page).getByText("No drives scanned yet").count()).toBe(0);

    await page.keyboard.press("Control+d");
    await page.getByRole("heading", { level: 1, name: "Drive Profiles" }).waitFor();
    await page.getByRole("alert").getByText(failure).waitFor();
    expect(await page.getByText("No drive profiles yet.").count()).toBe(0);

    await page.keyboard.press("Control+k");
    await page.keyboard.type("insurance");
    await page.keyboard.press("Enter");
    await page.getByRole("heading", { level: 1, name: "Insurance & Hardware" }).waitFor();
    await page.getByRole("alert").getByText(failure).waitFor();
    expect(await page.getByText("No drive profiles found. Scan a drive first.").count()).toBe(0);
  } finally {
    await rm(broken, { recursive: true, force: true });
  }
});
