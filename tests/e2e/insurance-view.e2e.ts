// The insurance view against the real report and export commands: a scanned
// drive's report shows with the hardware advice for the drive that holds the
// scanned folder, Export HTML and Save as PDF write the page on the Desktop
// of the server's HOME (made when missing) and hand it to the opener, and an
// export where a file stands in the Desktop folder's place shows its error. The drive has no VirtualDJ folder, which the
// VirtualDJ panel says.
import { spawnSync } from "node:child_process";
import { mkdir, mkdtemp, readdir, readFile, rm, writeFile } from "node:fs/promises";
import { tmpdir } from "node:os";
import { join } from "node:path";
import type { Page } from "playwright-core";
import { afterAll, beforeAll, expect, test } from "vitest";
import { ONBOARDED } from "./support/browser";
import { openFromPalette } from "./support/palette";
import { useSuite } from "./support/suite";

const suite = useSuite();

const DRIVE = "INSURE DRIVE";
const PAGE_NAME = /^VELMARIS_Insurance_INSURE_DRIVE_\d{8}\.html$/;

let fixtures: string;
let drive: string;

beforeAll(async () => {
  fixtures = await mkdtemp(join(tmpdir(), "velmaris-e2e-insurance-"));
  drive = join(fixtures, DRIVE);
  await mkdir(drive, { recursive: true });
  // 4 karaoke tracks, 2 music videos, 1 audio file: $5.19 in all.
  const names = ["a.cdg", "b.cdg", "c.cdg", "d.cdg", "e.mp4", "f.mp4", "g.mp3"];
  const touched = spawnSync("touch", ["--", ...names], { cwd: drive });
  if (touched.status !== 0) throw new Error(`touch failed: ${touched.stderr.toString()}`);
});

afterAll(async () => {
  await rm(fixtures, { recursive: true, force: true });
});

const desktop = () => join(suite.host().home, "Desktop");

async function openerTargets(): Promise<unknown[]> {
  return (await suite.host().recorded())
    .filter((call) => call.command === "plugin:shell|open")
    .map((call) => call.args);
}

/** Scans the fixture drive through the scan view. */
async function scanDrive(page: Page): Promise<void> {
  await page.getByRole("navigation", { name: "Main navigation" }).getByRole("button", { name: "Scan Drive", exact: true }).click();
  await suite.host().queueDialogAnswer(drive);
  await page.getByRole("button", { name: "Select Folder" }).click();
  await page.getByTestId("scan-path").getByText(drive, { exact: true }).waitFor();
  await page.getByRole("button", { name: "Start Scan" }).click();
  await page.getByRole("region", { name: "Scan summary" }).getByRole("heading", { name: DRIVE }).waitFor();
}

/** Opens the insurance view (through the palette) and generates the drive's report. */
async function generateReport(page: Page, option = `${DRIVE} — 7 files (0 B)`): Promise<void> {
  await openFromPalette(page, "insurance", /Insurance/);
  await page.getByRole("heading", { level: 1, name: "Insurance & Hardware" }).waitFor();

  const choice = page.getByLabel("Select Drive Profile");
  await choice.selectOption({ label: option });
  await page.getByRole("button", { name: "Generate Report" }).click();
  await page.getByRole("region", { name: "Insurance Report" }).waitFor();
  // The side panels' calls run after the report; Generate is enabled again once they are done.
  await page.getByRole("button", { name: "Generate Report", disabled: false }).waitFor();
}

test("a scanned drive's report shows; both export buttons write the page on the Desktop, made when missing, and open it", async () => {
  await rm(desktop(), { recursive: true, force: true });
  const { page } = await suite.open({ storage: ONBOARDED });
  await scanDrive(page);
  await generateReport(page);

  const report = page.getByRole("region", { name: "Insurance Report" });
  await report.getByText("$5.19", { exact: true }).waitFor();
  await report.getByText("0.1 hrs", { exact: true }).waitFor();
  await report.getByText("Risk Level: Low").waitFor();
  const rows = await report.getByRole("row").allInnerTexts();
  expect(rows.slice(1).map((row) => row.split("\t"))).toEqual([
    ["Karaoke Tracks", "4", "0 B", "$0.30", "$1.20"],
    ["Music Videos", "2", "0 B", "$1.50", "$3.00"],
    ["Audio Files", "1", "0 B", "$0.99", "$0.99"],
  ]);
  await report.getByText("Keep this insurance report for your records").waitFor();
  // The advice for the drive of the scanned folder, as the commands give it.
  const facts = (await suite.host().invoke("get_drive_health", { path: drive })) as {
    protocol: string;
    disk_type: string;
    total_bytes: number;
    used_percentage: number;
  };
  const advice = (await suite.host().invoke("get_hardware_recommendations", {
    protocol: facts.protocol,
    diskType: facts.disk_type,
    totalBytes: facts.total_bytes,
    usedPercentage: facts.used_percentage,
    driveName: DRIVE,
  })) as { current_size_gb: number; recommendations: { product: string; priority: string }[] };
  const hardware = page.getByRole("region", { name: "Hardware Recommendations" });
  await hardware
    .getByText(
      `Current: ${DRIVE} — ${facts.disk_type} via ${facts.protocol} (${advice.current_size_gb.toFixed(0)} GB, `,
    )
    .waitFor();
  expect(advice.recommendations.length).toBeGreaterThan(0);
  for (const item of advice.recommendations) {
    await hardware.getByText(item.product, { exact: true }).waitFor();
  }
  expect(await page.getByRole("alert").count()).toBe(0);
  await page
    .getByRole("region", { name: "VirtualDJ Detection" })
    .getByText("No VirtualDJ database found on this drive.", { exact: true })
    .waitFor();

  const before = (await openerTargets()).length;
  await report.getByRole("button", { name: "Export HTML" }).click();
  await expect.poll(async () => (await openerTargets()).length).toBe(before + 1);
  const written = (await readdir(desktop())).filter((name) => PAGE_NAME.test(name));
  expect(written).toHaveLength(1);
  const path = join(desktop(), written[0] ?? "");
  expect((await openerTargets()).slice(before)).toEqual([{ path: `file://${path}` }]);
  await page.locator("[data-toast-type=success]").getByText(`Report saved to: ${path}`, { exact: true }).first().waitFor();

  const html = await readFile(path, "utf8");
  const lines = html.split("\n");
  expect(lines).toHaveLength(42);
  expect(lines[17]).toBe(`<h2>Drive: ${DRIVE}</h2>`);
  expect(lines[20]).toBe('<div class="value">$5.19</div>');

  await report.getByRole("button", { name: "Save as PDF" }).click();
  await expect.poll(async () => (await openerTargets()).slice(before)).toEqual([
    { path: `file://${path}` },
    { path: `file://${path}` },
  ]);
  expect((await readdir(desktop())).filter((name) => PAGE_NAME.test(name))).toEqual(written);
  expect(await page.getByRole("alert").count()).toBe(0);
});

test("a file where the Desktop folder belongs: the export shows its error and the report stays", async () => {
  await rm(desktop(), { recursive: true, force: true });
  await writeFile(desktop(), "not a folder");
  const { page } = await suite.open({ storage: ONBOARDED });
  await scanDrive(page);
  await generateReport(page);
  const before = (await openerTargets()).length;

  await page.getByRole("button", { name: "Export HTML" }).click();
  await page.getByRole("alert").getByText("Write error: Not a directory (os error 20)").waitFor();
  await page.getByRole("region", { name: "Insurance Report" }).getByText("$5.19", { exact: true }).waitFor();
  expect(await openerTargets()).toHaveLength(before);
  expect(await readFile(desktop(), "utf8")).toBe("not a folder");
  await rm(desktop());
});

test("an imported copy of a drive, which keeps the drive's scan id, gets its own report", async () => {
  await mkdir(desktop(), { recursive: true });
  const { page } = await suite.open({ storage: ONBOARDED });
  await scanDrive(page);
  const profiles = (await suite.host().invoke("list_profiles", {})) as { scan_id: string; drive_name: string }[];
  const scanned = profiles.find((profile) => profile.drive_name === DRIVE);
  if (scanned === undefined) throw new Error("the scanned drive is not listed");
  const exported = join(fixtures, "insure.json");
  await suite.host().invoke("export_drive_profile", { scanId: scanned.scan_id, driveName: DRIVE, outputPath: exported });
  await suite.host().invoke("import_drive_profile", { filePath: exported });

  await generateReport(page, `${DRIVE} (imported) — 7 files (0 B)`);
  await page.getByRole("region", { name: "Insurance Report" }).getByRole("button", { name: "Export HTML" }).click();
  const imported = /^VELMARIS_Insurance_INSURE_DRIVE_\(imported\)_\d{8}\.html$/;
  await expect.poll(async () => (await readdir(desktop())).filter((name) => imported.test(name))).toHaveLength(1);
});
