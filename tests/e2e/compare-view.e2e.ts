// The compare view against the real comparison commands: the empty state,
// the dashboard's quick compare taken up once, a two-drive comparison with
// its counts, the HTML report on the Desktop handed to the opener, the
// missing-files download, the last comparison shown again after a reload, a
// stored value that is not a comparison, three drives with the sync matrix,
// and the copy of the missing files, which counts only those a package takes
// (none marked corrupt) and says what it left out.
import { spawnSync } from "node:child_process";
import { mkdir, mkdtemp, readdir, readFile, rm, writeFile } from "node:fs/promises";
import { tmpdir } from "node:os";
import { dirname, join } from "node:path";
import type { Page } from "playwright-core";
import { afterAll, beforeAll, expect, test } from "vitest";
import { ONBOARDED } from "./support/browser";
import { useSuite } from "./support/suite";

const suite = useSuite();

const MASTER = "MASTER KJ";
const GIG = "GIG ONE";
const BACKUP = "BACKUP TWO";
const COPY_SOURCE = "COPY SOURCE";
const COPY_TARGET = "COPY TARGET";
const MASTER_FILES = ["Karaoke/SC/a.cdg", "Karaoke/SC/b.cdg", "Karaoke/c.mp3", "Music/x.mp3", "Music/y.mp3"];
// a.cdg and x.mp3 match; b.cdg, c.mp3 and y.mp3 are missing; new.mp4 is extra.
const GIG_FILES = ["Karaoke/a.cdg", "Music/x.mp3", "Videos/new.mp4"];

let fixtures: string;

async function touchAll(root: string, files: readonly string[]): Promise<void> {
  for (const file of files) {
    await mkdir(dirname(join(root, file)), { recursive: true });
    const touched = spawnSync("touch", ["--", join(root, file)]);
    if (touched.status !== 0) throw new Error(`touch failed: ${touched.stderr.toString()}`);
  }
}

beforeAll(async () => {
  fixtures = await mkdtemp(join(tmpdir(), "velmaris-e2e-compare-"));
  await touchAll(join(fixtures, MASTER), MASTER_FILES);
  await touchAll(join(fixtures, GIG), GIG_FILES);
  await touchAll(join(fixtures, BACKUP), MASTER_FILES);
});

afterAll(async () => {
  await rm(fixtures, { recursive: true, force: true });
});

const option = (drive: string, files: number) => `${drive} — ${files} files (0 B)`;
const desktop = () => join(suite.host().home, "Desktop");
const view = (page: Page) => page.getByRole("region", { name: "Compare" });

async function openCompare(page: Page): Promise<void> {
  await page.getByRole("navigation", { name: "Main navigation" }).waitFor();
  await page.keyboard.press("3");
  await view(page).getByRole("heading", { level: 1, name: "Compare Drives" }).waitFor();
}

async function chosen(page: Page, label: string): Promise<string> {
  const select = view(page).getByLabel(label, { exact: true });
  return select.evaluate((element) => {
    const choice = element as HTMLSelectElement;
    return choice.selectedOptions[0]?.textContent ?? "";
  });
}

async function compareMasterWithGig(page: Page): Promise<void> {
  await view(page).getByLabel("Master Drive", { exact: true }).selectOption({ label: option(MASTER, 5) });
  await view(page).getByLabel("Compare Drive", { exact: true }).selectOption({ label: option(GIG, 3) });
  await view(page).getByRole("button", { name: "Compare Drives" }).click();
  await view(page).getByTestId("compare-summary").getByText(`${GIG} is missing 3 songs from ${MASTER}`).waitFor();
}

async function openerTargets(): Promise<unknown[]> {
  return (await suite.host().recorded()).filter((call) => call.command === "plugin:shell|open").map((call) => call.args);
}

// Runs first: nothing is scanned yet.
test("with fewer than two scanned drives the view says what to do", async () => {
  const { page } = await suite.open({ storage: ONBOARDED });
  await openCompare(page);
  await view(page).getByText("Need at least 2 scanned drives to compare").waitFor();
  expect(await view(page).getByRole("combobox").count()).toBe(0);
});

test("the dashboard's quick compare preselects both drives once; the comparison shows its counts", async () => {
  for (const drive of [MASTER, GIG, BACKUP]) await suite.host().invoke("scan_drive", { path: join(fixtures, drive) });
  const { page } = await suite.open({ storage: ONBOARDED });
  const quick = page.getByRole("region", { name: "Quick Compare" });
  await quick.getByRole("combobox", { name: "Master drive" }).selectOption({ label: MASTER });
  await quick.getByRole("combobox", { name: "Drive to compare" }).selectOption({ label: GIG });
  await quick.getByRole("button", { name: "Compare" }).click();

  await expect.poll(() => chosen(page, "Master Drive")).toBe(option(MASTER, 5));
  expect(await chosen(page, "Compare Drive")).toBe(option(GIG, 3));
  const stored = await page.evaluate(() => [
    localStorage.getItem("velmaris_quick_compare_master"),
    localStorage.getItem("velmaris_quick_compare_target"),
  ]);
  expect(stored).toEqual([null, null]);

  await view(page).getByRole("button", { name: "Compare Drives" }).click();
  const summary = view(page).getByTestId("compare-summary");
  await summary.getByText(`${GIG} is missing 3 songs from ${MASTER}`).waitFor();
  await summary.getByText("33.333% match — 2 matching files, 1 extra on GIG ONE").waitFor();
  const missing = view(page).getByRole("region", { name: `Missing from ${GIG}` });
  await missing.getByText(`Files on ${MASTER} that are not on ${GIG}`).waitFor();
  // The fixture drives lie in a temporary folder: each file counts under the first folder below its drive.
  expect(await missing.getByRole("row").allInnerTexts()).toEqual(["Karaoke\t2", "Music\t1"]);
  await missing.getByText("File List (showing 3 of 3)").click();
  expect((await missing.getByRole("row").allInnerTexts()).slice(2).sort()).toEqual(["b.cdg\t0 B", "c.mp3\t0 B", "y.mp3\t0 B"]);
  const extra = view(page).getByRole("region", { name: `Extra on ${GIG}` });
  await extra.getByText(".mp4 1").waitFor();
  const types = view(page).getByRole("region", { name: "File Type Breakdown" });
  expect(await types.getByRole("row").allInnerTexts()).toEqual([
    `TYPE\t${MASTER}\t${GIG}\tDELTA`,
    "Karaoke\t2\t1\t+1",
    "Music Video\t0\t1\t-1",
    "Audio\t3\t1\t+2",
    "Visual\t0\t0\t✓",
    "Other\t0\t0\t✓",
    "Corrupt/Suspect\t5\t3\t+2",
  ]);

  // Opened again later, the view preselects nothing.
  await page.keyboard.press("1");
  await openCompare(page);
  expect(await chosen(page, "Master Drive")).toBe("Select a drive profile...");
  expect(await chosen(page, "Compare Drive")).toBe("Select a drive profile...");
});

test("the report goes to the Desktop and the opener; the missing files download; a reload shows the comparison", async () => {
  await mkdir(desktop(), { recursive: true });
  const { page } = await suite.open({ storage: ONBOARDED });
  await openCompare(page);
  await compareMasterWithGig(page);

  const before = (await openerTargets()).length;
  await view(page).getByRole("button", { name: "Export HTML Report" }).click();
  const saved = view(page).getByText(/^Report saved to: /);
  await saved.waitFor();
  const path = ((await saved.innerText()) ?? "").replace("Report saved to: ", "");
  expect(dirname(path)).toBe(desktop());
  expect(await readdir(desktop())).toContain(path.slice(desktop().length + 1));
  expect(path).toMatch(/\/VELMARIS_Comparison_MASTER_KJ_vs_GIG_ONE_\d{4}-\d{2}-\d{2}\.html$/);
  expect(await readFile(path, "utf8")).toContain(`<p class="sub">${MASTER} vs ${GIG}</p>`);
  await expect.poll(async () => (await openerTargets()).slice(before)).toEqual([{ path: `file://${path}` }]);

  const [download] = await Promise.all([
    page.waitForEvent("download"),
    view(page).getByRole("button", { name: "Export Missing Files List (3)" }).click(),
  ]);
  expect(download.suggestedFilename()).toBe(`missing-files-${GIG}-${new Date().toISOString().slice(0, 10)}.txt`);
  const lines = (await readFile(await download.path(), "utf8")).split("\n");
  expect(lines.slice(0, 2)).toEqual([`Missing files on ${GIG} (vs ${MASTER})`, "3 files"]);
  expect(lines[2]).toMatch(/^Generated: /);
  expect(lines[3]).toBe("─".repeat(50));
  // In the order of the master's scan, which is the order the drive was walked in.
  expect(lines.slice(4).sort()).toEqual(
    ["Karaoke/SC/b.cdg", "Karaoke/c.mp3", "Music/y.mp3"].map((file) => join(fixtures, MASTER, file)).sort(),
  );

  await page.reload();
  await openCompare(page);
  await view(page).getByTestId("compare-summary").getByText(`${GIG} is missing 3 songs from ${MASTER}`).waitFor();
});

test("a stored value that is not a whole comparison shows nothing, and the view works", async () => {
  const { page } = await suite.open({
    storage: { ...ONBOARDED, velmaris_last_compare: JSON.stringify({ master_name: "OLD", match_percentage: 12 }) },
  });
  await openCompare(page);
  await view(page).getByLabel("Master Drive", { exact: true }).waitFor();
  expect(await view(page).getByTestId("compare-summary").count()).toBe(0);
  await compareMasterWithGig(page);
});

test("three drives show the sync matrix, the pairs and what each lacks", async () => {
  const { page } = await suite.open({ storage: ONBOARDED });
  await openCompare(page);
  await view(page).getByRole("button", { name: "Multi-Drive" }).click();
  await view(page).getByRole("button", { name: "Add Drive" }).click();
  const slots = view(page).getByRole("combobox");
  expect(await slots.count()).toBe(3);
  await slots.nth(0).selectOption({ label: option(MASTER, 5) });
  await slots.nth(1).selectOption({ label: option(GIG, 3) });
  await slots.nth(2).selectOption({ label: option(BACKUP, 5) });
  await view(page).getByRole("button", { name: "Compare 3 Drives" }).click();

  const matrix = view(page).getByRole("region", { name: "Fleet Sync Matrix" });
  await matrix.waitFor();
  expect(await matrix.getByRole("row").allInnerTexts()).toEqual([
    `\t${MASTER}\t${GIG}\t${BACKUP}`,
    `${MASTER}\t100\t33\t100`,
    `${GIG}\t33\t100\t33`,
    `${BACKUP}\t100\t33\t100`,
  ]);
  const pairs = view(page).getByRole("region", { name: "Pairwise Match %" });
  expect(await pairs.getByRole("row").allInnerTexts()).toEqual([
    "DRIVE A\tDRIVE B\tMATCHING\tMATCH %",
    `${MASTER}\t${GIG}\t2\t33.33%`,
    `${MASTER}\t${BACKUP}\t5\t100%`,
    `${GIG}\t${BACKUP}\t2\t33.33%`,
  ]);
  await view(page).getByTestId("compare-summary").getByText("33.3% on all 3 drives").waitFor();
  const lacking = view(page).getByRole("region", { name: "Missing Files Per Drive" });
  await lacking.getByText(`missing 6 files from other drives`).waitFor();
  await view(page).getByRole("region", { name: "Files Unique to Each Drive" }).getByText("1 unique files").waitFor();
});

test("copying the missing files counts those the package takes; a No calls nothing, a Yes shows what was copied and left out", async () => {
  // Three files missing on the target: two long enough to be kept, one empty,
  // which the scan marks corrupt and a package leaves out.
  const source = join(fixtures, COPY_SOURCE);
  for (const name of ["keep one.mp3", "keep two.mp3"]) {
    await mkdir(join(source, "Songs"), { recursive: true });
    await writeFile(join(source, "Songs", name), Buffer.alloc(60_000, 1));
  }
  await touchAll(source, ["Songs/empty.mp3", "shared.mp3"]);
  await touchAll(join(fixtures, COPY_TARGET), ["shared.mp3"]);
  for (const drive of [COPY_SOURCE, COPY_TARGET]) await suite.host().invoke("scan_drive", { path: join(fixtures, drive) });

  const { page } = await suite.open({ storage: ONBOARDED });
  await openCompare(page);
  await view(page).getByLabel("Master Drive", { exact: true }).selectOption({ label: `${COPY_SOURCE} — 4 files (117.2 KB)` });
  await view(page).getByLabel("Compare Drive", { exact: true }).selectOption({ label: option(COPY_TARGET, 1) });
  await view(page).getByRole("button", { name: "Compare Drives" }).click();
  await view(page).getByTestId("compare-summary").getByText(`${COPY_TARGET} is missing 3 songs from ${COPY_SOURCE}`).waitFor();
  const copy = view(page).getByRole("button", { name: "Copy 2 Missing Files" });
  await copy.waitFor();
  await view(page).getByText("1 missing file marked corrupt is not copied: a package leaves corrupt files out.").waitFor();
  const target = join(fixtures, "copy target");
  await mkdir(target, { recursive: true });
  const dialogs = async () => (await suite.host().recorded()).filter((call) => call.command.startsWith("plugin:dialog|"));
  const before = (await dialogs()).length;

  await suite.host().queueDialogAnswer(target);
  await suite.host().queueDialogAnswer(false);
  await copy.click();
  await expect.poll(async () => (await dialogs()).length).toBe(before + 2);
  const [folderDialog, question] = (await dialogs()).slice(before);
  expect(folderDialog?.args).toMatchObject({ directory: true, title: "Select destination to copy 2 missing files" });
  expect(question?.args).toMatchObject({
    title: "Copy Missing Files",
    kind: "info",
    message: `Copy 2 missing files from ${COPY_SOURCE} to ${target}?\n\nSource: ${source}\nDestination: ${target}\n\nThis may take a while for large file counts.`,
  });
  await expect.poll(() => copy.isEnabled()).toBe(true);
  expect(await view(page).getByText(/^Copy failed: /).count()).toBe(0);
  expect(await readdir(target)).toEqual([]);

  await suite.host().queueDialogAnswer(target);
  await suite.host().queueDialogAnswer(true);
  await copy.click();
  await view(page).getByText("Copied 2 files (117.2 KB); 1 missing file marked corrupt was left out").waitFor();
  await view(page).getByRole("button", { name: "Done", disabled: true }).waitFor();
  expect((await readdir(target)).sort()).toEqual(["SYNC_MANIFEST.txt", "keep one.mp3", "keep two.mp3"]);
});

test("when every missing file is marked corrupt there is nothing to copy, and the view says why", async () => {
  const { page } = await suite.open({ storage: ONBOARDED });
  await openCompare(page);
  await compareMasterWithGig(page);
  // The fixture's files are empty, which the scan marks corrupt.
  await view(page).getByText("3 missing files marked corrupt are not copied: a package leaves corrupt files out.").waitFor();
  await view(page).getByRole("button", { name: "Copy 0 Missing Files", disabled: true }).waitFor();
});
