// The scan view and onboarding's scan step against the real scan command:
// progress events reach the page, the summary shows and comes back after a
// reload, Cancel is silent, and calls of subsystems not built yet fail as text.
import { spawnSync } from "node:child_process";
import { existsSync } from "node:fs";
import { mkdir, mkdtemp, readFile, rm } from "node:fs/promises";
import { tmpdir } from "node:os";
import { join } from "node:path";
import type { Page } from "playwright-core";
import { afterAll, beforeAll, describe, expect, test } from "vitest";
import { ONBOARDED } from "./support/browser";
import { makeTree } from "./support/fixtures";
import { useSuite } from "./support/suite";

const suite = useSuite();

let fixtures: string;
/** A few thousand files: a scan that finishes quickly. */
let smallTree: string;
/**
 * More files than one progress event takes; tests that act during its walk
 * hold the scan there through the server's scan hold.
 */
let largeTree: string;
/** Two folders whose names the scan warns about. */
let warnedTree: string;

beforeAll(async () => {
  fixtures = await mkdtemp(join(tmpdir(), "velmaris-e2e-scan-"));
  smallTree = join(fixtures, "SMALL DRIVE");
  largeTree = join(fixtures, "LARGE DRIVE");
  warnedTree = join(fixtures, "WARNED DRIVE");
  await makeTree(smallTree, 3, 1000);
  await makeTree(largeTree, 2, 600);
  await mkdir(join(warnedTree, "Pop   Hits"), { recursive: true });
  await mkdir(join(warnedTree, "Rock ", "Live  Sets"), { recursive: true });
  await mkdir(join(warnedTree, " Intro "), { recursive: true });
  spawnSync("touch", [
    join(warnedTree, "Pop   Hits", "A - B.mp3"),
    join(warnedTree, "Rock ", "Live  Sets", "C - D.mp3"),
    join(warnedTree, " Intro ", "E - F.mp3"),
  ]);
}, 120_000);

afterAll(async () => {
  await rm(fixtures, { recursive: true, force: true });
});

async function openScanView(page: Page): Promise<void> {
  await page.getByRole("navigation", { name: "Main navigation" }).getByRole("button", { name: "Scan Drive", exact: true }).click();
  await page.getByRole("heading", { name: "Scan Drive", level: 1 }).waitFor();
}

async function chooseFolder(page: Page, path: string): Promise<void> {
  await suite.host().queueDialogAnswer(path);
  await page.getByRole("button", { name: "Select Folder" }).click();
  await page.getByTestId("scan-path").getByText(path, { exact: true }).waitFor();
}

/** Counts the progress events that reach the page, from now on. */
async function countProgressEvents(page: Page): Promise<() => Promise<number>> {
  await page.evaluate(() => {
    const seen = window as unknown as { __progressSeen: number };
    seen.__progressSeen = 0;
    new MutationObserver(() => {
      if (document.querySelector("[data-testid=scan-progress-heading]") !== null) seen.__progressSeen += 1;
    }).observe(document.body, { subtree: true, childList: true, characterData: true });
  });
  return () => page.evaluate(() => (window as unknown as { __progressSeen: number }).__progressSeen);
}

describe("scan view", () => {
  test("a scan shows its progress, then the summary, which comes back after a reload", async () => {
    const { page } = await suite.open({ storage: ONBOARDED });
    await openScanView(page);
    await chooseFolder(page, largeTree);
    const progressSeen = await countProgressEvents(page);

    await suite.host().holdNextScan();
    await page.getByRole("button", { name: "Start Scan" }).click();
    await page.getByTestId("scan-progress-heading").waitFor();
    expect(await progressSeen()).toBeGreaterThan(0);
    await suite.host().releaseScan();
    const summary = page.getByRole("region", { name: "Scan summary" });
    await summary.waitFor();

    await summary.getByRole("heading", { name: "LARGE DRIVE" }).waitFor();
    await page.getByText("Scan complete: 1,200 files found on LARGE DRIVE").waitFor();
    expect(await summary.getByText("1,200", { exact: true }).count()).toBeGreaterThan(0);
    expect(await page.getByRole("alert").count()).toBe(0);
    expect(await page.getByRole("button", { name: "Scanning..." }).count()).toBe(0);

    const stored = await page.evaluate(() => ({
      path: localStorage.getItem("velmaris_last_scan_path"),
      result: JSON.parse(localStorage.getItem("velmaris_last_scan_result") ?? "null") as { total_files: number },
    }));
    expect(stored.path).toBe(largeTree);
    expect(stored.result.total_files).toBe(1_200);

    await page.reload();
    await openScanView(page);
    await page.getByRole("region", { name: "Scan summary" }).getByRole("heading", { name: "LARGE DRIVE" }).waitFor();
    await page.getByTestId("scan-path").getByText(largeTree, { exact: true }).waitFor();
  });

  test("Cancel during a long walk shows no error and stores nothing", async () => {
    const { page } = await suite.open({ storage: ONBOARDED });
    await openScanView(page);
    await chooseFolder(page, largeTree);
    const scansBefore = (await suite.host().invoke("list_scans", { driveName: "LARGE DRIVE" })) as unknown[];

    await suite.host().holdNextScan();
    await page.getByRole("button", { name: "Start Scan" }).click();
    await page.getByTestId("scan-progress-heading").waitFor();
    // The walk is held: the cancellation lands during it.
    const cancelled = page.waitForResponse((response) => response.url().endsWith("/ipc/cancel_scan"));
    await page.getByRole("button", { name: "Cancel" }).click();
    await cancelled;
    await suite.host().releaseScan();

    await page.getByRole("button", { name: "Start Scan" }).waitFor();
    expect(await page.getByRole("region", { name: "Scan progress" }).count()).toBe(0);
    expect(await page.getByRole("alert").count()).toBe(0);
    expect(await suite.host().invoke("list_scans", { driveName: "LARGE DRIVE" })).toEqual(scansBefore);
  });

  test("Fix renames a folder by all its space rules at once, and the warnings below it follow", async () => {
    const { page } = await suite.open({ storage: ONBOARDED });
    await openScanView(page);
    await chooseFolder(page, warnedTree);
    await page.getByRole("button", { name: "Start Scan" }).click();
    const issues = page.getByRole("region", { name: "Folder Name Issues" });
    await issues.getByRole("heading", { name: "Folder Name Issues (5)" }).waitFor();
    const row = (path: string) => issues.locator(`[data-path="${path}"]`);
    // The names quoted, each space that matters shown as "␣", and what the profile still says.
    const fixedToast = (names: string) =>
      page
        .locator("[data-toast-type=success]")
        .getByText(`Fixed: ${names}. The drive's profile keeps the old paths until the next scan.`, { exact: true });

    await row(join(warnedTree, "Rock ")).getByRole("button", { name: "Fix" }).click();
    await fixedToast('"Rock␣" → "Rock"').waitFor();
    expect(existsSync(join(warnedTree, "Rock", "Live  Sets"))).toBe(true);
    await row(join(warnedTree, "Rock")).getByLabel("Fixed").waitFor();

    // The folder below now shows, and is fixed at, its new path.
    const below = row(join(warnedTree, "Rock", "Live  Sets"));
    await below.getByText(join(warnedTree, "Rock", "Live  Sets"), { exact: true }).waitFor();
    await below.getByRole("button", { name: "Fix" }).click();
    await fixedToast('"Live␣␣Sets" → "Live Sets"').waitFor();
    expect(existsSync(join(warnedTree, "Rock", "Live Sets", "C - D.mp3"))).toBe(true);

    // Leading and trailing space in one rename; both rows turn fixed.
    await row(join(warnedTree, " Intro ")).getByRole("button", { name: "Fix" }).first().click();
    await fixedToast('"␣Intro␣" → "Intro"').waitFor();
    expect(existsSync(join(warnedTree, "Intro", "E - F.mp3"))).toBe(true);
    expect(await row(join(warnedTree, "Intro")).getByLabel("Fixed").count()).toBe(2);
    expect(await issues.getByRole("button", { name: "Fix" }).count()).toBe(1);
  });

  test("the report card downloads as text with the scan's figures", async () => {
    const { page } = await suite.open({ storage: ONBOARDED });
    await openScanView(page);
    await chooseFolder(page, smallTree);
    await page.getByRole("button", { name: "Start Scan" }).click();
    await page.getByRole("region", { name: "Scan summary" }).waitFor();

    const [download] = await Promise.all([
      page.waitForEvent("download"),
      page.getByRole("button", { name: "Export Drive Report Card" }).click(),
    ]);
    const today = new Date().toISOString().slice(0, 10);
    expect(download.suggestedFilename()).toBe(`drive-report-SMALL DRIVE-${today}.txt`);
    const saved = await download.path();
    const lines = (await readFile(saved, "utf8")).split("\n");
    expect(lines.slice(0, 4)).toEqual(["DRIVE REPORT CARD", "=".repeat(50), "Drive: SMALL DRIVE", `Path: ${smallTree}`]);
    expect(lines).toContain("Total Files:      3,000");
    expect(lines).toContain("None found");
    expect(lines.at(-1)).toBe("");
  });
});

describe("onboarding", () => {
  test("the scan step scans the chosen folder and shows its figures", async () => {
    const { page } = await suite.open();
    await page.getByRole("button", { name: "Let's Get Started" }).click();
    await suite.host().queueDialogAnswer(smallTree);
    await page.getByRole("button", { name: "Select a drive or folder..." }).click();
    await page.getByRole("button", { name: "Start Scan" }).click();
    await page.getByText("Scan Complete!").waitFor();
    await page.getByText("3,000", { exact: true }).first().waitFor();
    await page.getByRole("button", { name: "Continue" }).click();
    await page.getByRole("heading", { name: "You're All Set!" }).waitFor();
  });
});
