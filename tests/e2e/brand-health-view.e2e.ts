// The brand report against the real analysis: scanned drives whose brand
// column the test sets in the profile database, a drive without karaoke that
// is not offered, the table and advice of a branded drive, "—" for a drive
// without brands, and a failing analysis in the danger box.
import { spawnSync } from "node:child_process";
import { mkdir, mkdtemp, rm, writeFile } from "node:fs/promises";
import { tmpdir } from "node:os";
import { join } from "node:path";
import type { Page } from "playwright-core";
import { afterAll, beforeAll, expect, test } from "vitest";
import { ONBOARDED } from "./support/browser";
import { openFromPalette } from "./support/palette";
import { useSuite } from "./support/suite";

const suite = useSuite();

let fixtures: string;

/** A drive folder of files of `bytes` bytes each. */
async function makeDrive(name: string, files: Record<string, number>): Promise<string> {
  const drive = join(fixtures, name);
  await mkdir(drive, { recursive: true });
  for (const [file, bytes] of Object.entries(files)) await writeFile(join(drive, file), Buffer.alloc(bytes, 1));
  return drive;
}

/** Runs SQL on a drive's profile database with Debian's sqlite3 shell. */
function sql(databaseFile: string, statements: string): void {
  const path = join(suite.host().home, ".velmaris", "profiles", databaseFile);
  const run = spawnSync("sqlite3", [path, statements]);
  if (run.status !== 0) throw new Error(`sqlite3 failed: ${run.stderr.toString()}`);
}

function named(prefix: string, count: number, bytes: number): Record<string, number> {
  return Object.fromEntries(Array.from({ length: count }, (_, i) => [`${prefix}${i} track.cdg`, bytes]));
}

beforeAll(async () => {
  fixtures = await mkdtemp(join(tmpdir(), "velmaris-e2e-brands-"));
  const branded = await makeDrive("BRAND DRIVE", {
    ...named("sc", 12, 1024),
    ...named("zm", 3, 1024),
    ...named("plain", 2, 10),
    "song.mp3": 2048,
  });
  const unbranded = await makeDrive("NOBRAND DRIVE", named("plain", 4, 10));
  const music = await makeDrive("MUSIC DRIVE", { "a.mp3": 10, "b.mp3": 10 });
  const broken = await makeDrive("BROKEN DRIVE", named("sc", 2, 10));
  for (const drive of [branded, unbranded, music, broken]) await suite.host().invoke("scan_drive", { path: drive });

  const brands =
    "UPDATE media_files SET brand = CASE WHEN filename LIKE 'sc%' THEN 'SC' WHEN filename LIKE 'zm%' THEN 'ZM' END;";
  sql("BRAND_DRIVE.db", brands);
  sql("NOBRAND_DRIVE.db", brands);
  // The analysis cannot read a brand column by that name any more.
  sql("BROKEN_DRIVE.db", "ALTER TABLE media_files RENAME COLUMN brand TO maker;");
});

afterAll(async () => {
  await rm(fixtures, { recursive: true, force: true });
});

/** Opens the brand report through the palette. */
async function openBrandReport(page: Page): Promise<void> {
  await openFromPalette(page, "brand report", /Brand Report/);
  await page.getByRole("heading", { level: 1, name: "Brand Health" }).waitFor();
}

async function analyze(page: Page, option: string): Promise<void> {
  await page.getByLabel("Select Drive Profile").selectOption({ label: option });
  await page.getByRole("button", { name: "Analyze", disabled: false }).click();
}

const tile = async (page: Page, label: string) =>
  (await page.getByText(label, { exact: true }).locator("xpath=../..").innerText()).split("\n").at(-1);

test("only drives with karaoke are offered; a branded drive shows its tiles, table and advice", async () => {
  const { page } = await suite.open({ storage: ONBOARDED });
  await openBrandReport(page);
  // The list fills once the profiles are read.
  const options = page.getByLabel("Select Drive Profile").locator("option");
  await expect.poll(async () => (await options.allInnerTexts()).sort()).toEqual([
    "BRAND DRIVE — 17 karaoke files",
    "BROKEN DRIVE — 2 karaoke files",
    "NOBRAND DRIVE — 4 karaoke files",
    "Select a drive...",
  ]);

  await analyze(page, "BRAND DRIVE — 17 karaoke files");
  const report = page.getByRole("region", { name: "Brand Report" });
  await report.waitFor();
  expect(await tile(page, "Karaoke Files")).toBe("17");
  expect(await tile(page, "Brands Detected")).toBe("2");
  expect(await tile(page, "Top Brand")).toBe("SC");
  expect(await tile(page, "Unbranded")).toBe("2");

  const rows = await report.getByRole("table", { name: "Brands" }).getByRole("row").allInnerTexts();
  expect(rows.slice(1).map((row) => row.split("\t").map((cell) => cell.trim()))).toEqual([
    ["SC", "12", "70.6%", "12.0 KB", "Weak"],
    ["ZM", "3", "17.6%", "3.0 KB", "Weak"],
  ]);
  const widths = await report.getByTestId("share-bar").evaluateAll((bars) => bars.map((bar) => (bar as HTMLElement).style.width));
  expect(widths).toEqual(["70.6%", "17.6%"]);

  await report.getByRole("heading", { name: "Recommendations" }).waitFor();
  expect(await report.getByRole("listitem").allInnerTexts()).toEqual([
    "*\nLimited brand variety. Consider adding tracks from more manufacturers for wider song selection.",
    "*\nSC: Only 12 tracks. Consider expanding this brand's catalog.",
    "*\nLibrary is heavily weighted toward one brand. Diversifying reduces risk if licensing changes.",
  ]);
  expect(await page.getByRole("alert").count()).toBe(0);
});

test("a drive without brands shows a dash for the top brand and no table", async () => {
  const { page } = await suite.open({ storage: ONBOARDED });
  await openBrandReport(page);
  await analyze(page, "NOBRAND DRIVE — 4 karaoke files");
  const report = page.getByRole("region", { name: "Brand Report" });
  await report.waitFor();
  expect(await tile(page, "Top Brand")).toBe("—");
  expect(await tile(page, "Brands Detected")).toBe("0");
  expect(await tile(page, "Unbranded")).toBe("4");
  expect(await report.getByRole("table").count()).toBe(0);
  expect(await report.getByRole("listitem").allInnerTexts()).toEqual([
    "*\nLimited brand variety. Consider adding tracks from more manufacturers for wider song selection.",
    "*\n100% of karaoke files have no brand detected. These may be custom rips or unnamed downloads.",
  ]);
});

test("a failed analysis shows its text until the next Analyze", async () => {
  const { page } = await suite.open({ storage: ONBOARDED });
  await openBrandReport(page);
  await analyze(page, "BROKEN DRIVE — 2 karaoke files");
  const danger = page.getByRole("alert");
  await danger.getByText("Query error: no such column: brand", { exact: true }).waitFor();
  expect(await page.getByRole("region", { name: "Brand Report" }).count()).toBe(0);

  // Another choice keeps the error; Analyze clears it.
  await page.getByLabel("Select Drive Profile").selectOption({ label: "BRAND DRIVE — 17 karaoke files" });
  expect(await danger.count()).toBe(1);
  await page.getByRole("button", { name: "Analyze", disabled: false }).click();
  await page.getByRole("region", { name: "Brand Report" }).waitFor();
  expect(await danger.count()).toBe(0);
});

test("without karaoke drives the view says so", async () => {
  sql("BRAND_DRIVE.db", "UPDATE scans SET karaoke_count = 0;");
  sql("NOBRAND_DRIVE.db", "UPDATE scans SET karaoke_count = 0;");
  sql("BROKEN_DRIVE.db", "UPDATE scans SET karaoke_count = 0;");
  const { page } = await suite.open({ storage: ONBOARDED });
  await openBrandReport(page);
  await page.getByText("No profiles with karaoke files found. Scan a karaoke drive first.", { exact: true }).waitFor();
  expect(await page.getByRole("button", { name: "Analyze" }).count()).toBe(0);
});
