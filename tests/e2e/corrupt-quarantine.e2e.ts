// Corrupt files, the quarantine and its rules against the real commands: a
// scanned drive's corrupt files are quarantined through the Corrupt Files
// view (the question answered through the host's dialog queue), the sidebar
// shows the quarantine, Settings restores a file to its folder; a declined
// Delete changes nothing; a rule added in Automation is stored and applied
// to the drive. Each test scans its own drive; they share one data folder.
import { mkdir, mkdtemp, readFile, rm, writeFile } from "node:fs/promises";
import { tmpdir } from "node:os";
import { join } from "node:path";
import type { Page } from "playwright-core";
import { afterAll, beforeAll, expect, test } from "vitest";
import { ONBOARDED } from "./support/browser";
import { exists, makeTree } from "./support/fixtures";
import { openFromPalette } from "./support/palette";
import { useSuite } from "./support/suite";

const suite = useSuite();

let fixtures: string;

beforeAll(async () => {
  fixtures = await mkdtemp(join(tmpdir(), "velmaris-e2e-corrupt-"));
});

afterAll(async () => {
  await rm(fixtures, { recursive: true, force: true });
});

/** A drive folder holding `files` (name → size in bytes) under Karaoke/. */
async function makeDrive(name: string, files: Record<string, number>): Promise<string> {
  const drive = join(fixtures, name);
  await mkdir(join(drive, "Karaoke"), { recursive: true });
  for (const [file, size] of Object.entries(files)) {
    await writeFile(join(drive, "Karaoke", file), Buffer.alloc(size, 0x41));
  }
  return drive;
}

async function openView(page: Page, label: string): Promise<void> {
  await openFromPalette(page, label);
}

async function scanDrive(page: Page, drive: string, driveName: string): Promise<void> {
  await openView(page, "Scan Drive");
  await suite.host().queueDialogAnswer(drive);
  await page.getByRole("button", { name: "Select Folder" }).click();
  await page.getByTestId("scan-path").getByText(drive, { exact: true }).waitFor();
  await page.getByRole("button", { name: "Start Scan" }).click();
  await page.getByRole("region", { name: "Scan summary" }).getByRole("heading", { name: driveName }).waitFor();
}

/** Opens Corrupt Files and inspects the drive chosen by its option text. */
async function inspect(page: Page, option: string): Promise<void> {
  await openView(page, "Corrupt Files");
  await page.getByRole("heading", { level: 1, name: "Corrupt Files" }).waitFor();
  await page.getByLabel("Select Drive Profile").selectOption({ label: option });
  await page.getByRole("button", { name: "Inspect" }).click();
  await page.getByRole("group", { name: "Corrupt summary" }).waitFor();
}

/** The file names of the table, top to bottom. */
async function tableNames(page: Page): Promise<string[]> {
  const rows = page.getByRole("region", { name: "Corrupt files" }).locator("tbody tr:not([aria-hidden])");
  return rows.evaluateAll((cells) => cells.map((row) => row.querySelector("td:nth-child(2) div")?.textContent ?? ""));
}

test("two corrupt files go to the quarantine, the sidebar shows it, and Settings restores one", async () => {
  const drive = await makeDrive("QUARANTINE DRIVE", { "empty.mp3": 0, "tiny.mp3": 100, "small.cdg": 10, "fine.mp3": 60_000 });
  const { page } = await suite.open({ storage: ONBOARDED });
  await scanDrive(page, drive, "QUARANTINE DRIVE");
  await inspect(page, "QUARANTINE DRIVE — 4 files (3 corrupt)");

  const tiles = page.getByRole("group", { name: "Corrupt summary" });
  expect(await tiles.innerText()).toMatch(/TOTAL CORRUPT\s+3\s+ZERO-BYTE\s+1\s+SUB-1KB\s+2\s+WASTED SPACE\s+110 B/i);
  expect(await tableNames(page)).toEqual(["empty.mp3", "small.cdg", "tiny.mp3"]);

  await page.getByRole("checkbox", { name: "Select empty.mp3" }).check();
  await page.getByRole("checkbox", { name: "Select tiny.mp3" }).check();
  await page.getByText("2 selected").waitFor();
  const asked = (await suite.host().questions()).length;
  await suite.host().queueDialogAnswer(true);
  await page.getByRole("button", { name: "Quarantine (2)" }).click();

  const quarantine = join(suite.host().home, ".velmaris", "quarantine");
  const results = page.getByRole("list", { name: "Action results" });
  await results.getByText(`Moved to quarantine: ${join(quarantine, "empty.mp3")}`).waitFor();
  await results.getByText(`Moved to quarantine: ${join(quarantine, "tiny.mp3")}`).waitFor();
  expect((await suite.host().questions()).slice(asked)).toEqual([
    {
      message: "Move 2 files to quarantine?\n\nFiles will be moved to ~/.velmaris/quarantine/",
      title: "Quarantine Files",
      kind: "warning",
      buttons: "YesNo",
    },
  ]);
  expect(await tableNames(page)).toEqual(["small.cdg"]);
  expect(await tiles.innerText()).toMatch(/TOTAL CORRUPT\s+1\s/i);
  expect(await exists(join(drive, "Karaoke", "empty.mp3"))).toBe(false);
  expect(await readFile(join(quarantine, "tiny.mp3"), "utf8")).toBe("A".repeat(100));

  // The sidebar reads the quarantine when it is first shown.
  await page.reload();
  await page.getByRole("navigation", { name: "Main navigation" }).getByRole("button", { name: "Tools" }).click();
  await page.getByTestId("quarantine-dot").and(page.getByTitle("2 quarantined files")).waitFor();

  await openView(page, "Settings");
  const section = page.getByRole("region", { name: "Quarantine (2)" });
  const rows = section.getByRole("row");
  await rows.filter({ hasText: "tiny.mp3" }).waitFor();
  expect(await rows.count()).toBe(3);
  await rows.filter({ hasText: "empty.mp3" }).getByText(join(drive, "Karaoke", "empty.mp3")).waitFor();
  await suite.host().queueDialogAnswer(true);
  await rows.filter({ hasText: "tiny.mp3" }).getByRole("button", { name: "Restore" }).click();
  await page.getByRole("status").getByText("Restored: tiny.mp3").waitFor();
  await page.getByRole("region", { name: "Quarantine (1)" }).waitFor();
  expect(await readFile(join(drive, "Karaoke", "tiny.mp3"), "utf8")).toBe("A".repeat(100));
  expect((await suite.host().questions()).at(-1)).toEqual({
    message: 'Restore "tiny.mp3" to its original location?',
    title: "Restore File",
    kind: "info",
    buttons: "YesNo",
  });
});

test("Settings shows this build's platform, its databases, and updates as outside the desktop app", async () => {
  await makeDrive("SETTINGS DRIVE", { "a.mp3": 0 });
  await suite.host().invoke("scan_drive", { path: join(fixtures, "SETTINGS DRIVE") });
  const { page } = await suite.open({ storage: ONBOARDED });
  await openView(page, "Settings");

  const application = page.getByRole("region", { name: "Application" });
  await application.getByText(/^Linux — \S+$/).waitFor();
  expect(await application.innerText()).not.toContain("macOS");
  await page
    .getByRole("table", { name: "Profile databases" })
    .getByRole("row")
    .filter({ hasText: "SETTINGS_DRIVE" })
    .getByText(join(suite.host().home, ".velmaris", "profiles", "SETTINGS_DRIVE.db"))
    .waitFor();

  await page.getByRole("button", { name: "Check for Updates" }).click();
  await page
    .getByRole("status")
    .getByText("Updates require the desktop app — not available in browser preview.")
    .waitFor();
  await page.getByRole("button", { name: "Check for Updates", disabled: false }).waitFor();
});

test("a declined Delete changes nothing", async () => {
  const drive = await makeDrive("DELETE DRIVE", { "keep.mp3": 0, "also.mp3": 5 });
  const { page } = await suite.open({ storage: ONBOARDED });
  await scanDrive(page, drive, "DELETE DRIVE");
  await inspect(page, "DELETE DRIVE — 2 files (2 corrupt)");

  await page.getByRole("checkbox", { name: /^Select All/ }).check();
  const asked = (await suite.host().questions()).length;
  await suite.host().queueDialogAnswer(false);
  await page.getByRole("button", { name: "Delete (2)" }).click();
  await expect.poll(async () => (await suite.host().questions()).length).toBe(asked + 1);
  expect((await suite.host().questions()).at(-1)).toEqual({
    message: "PERMANENTLY DELETE 2 files?\n\nThis cannot be undone.",
    title: "Delete Files",
    kind: "warning",
    buttons: "YesNo",
  });

  await suite.host().queueDialogAnswer(false);
  const row = page.getByRole("row").filter({ hasText: "keep.mp3" });
  await row.getByRole("button", { name: "Delete" }).click();
  await expect.poll(async () => (await suite.host().questions()).length).toBe(asked + 2);

  expect(await tableNames(page)).toEqual(["keep.mp3", "also.mp3"]);
  expect(await page.getByRole("list", { name: "Action results" }).count()).toBe(0);
  expect(await exists(join(drive, "Karaoke", "keep.mp3"))).toBe(true);
  expect(await exists(join(drive, "Karaoke", "also.mp3"))).toBe(true);
  await page.getByText("2 selected").waitFor();
});

test("a rule added in Automation is stored with the built-in ones and applied to the drive", async () => {
  const drive = await makeDrive("RULES DRIVE", { "my_DEMO_track.mp3": 70_000, "x.part": 2048, "zero.mp4": 0, "big.mp4": 600_000 });
  const { page } = await suite.open({ storage: ONBOARDED });
  await scanDrive(page, drive, "RULES DRIVE");
  await openView(page, "Automation");
  await page.getByRole("heading", { level: 1, name: "Automation" }).waitFor();

  const rules = page.getByRole("list", { name: "Rules" });
  await rules.getByText("Zero-byte files", { exact: true }).waitFor();
  expect(await rules.getByRole("listitem").count()).toBe(3);

  await page.getByRole("button", { name: "Add Rule" }).click();
  const form = page.getByRole("form", { name: "New Rule" });
  await form.getByLabel("Name").fill("Demo tracks");
  // A size no rule can hold is named under its field, and nothing is saved.
  await form.getByLabel("Condition").selectOption({ label: "File size below" });
  await form.getByLabel("Size (bytes)").fill("-5");
  await form.getByRole("button", { name: "Save Rule" }).click();
  await form.getByRole("alert").getByText("Size (bytes) must be a whole number of 0 or more", { exact: true }).waitFor();
  expect(await rules.getByRole("listitem").count()).toBe(3);
  expect(await exists(join(suite.host().home, ".velmaris", "quarantine_rules.json"))).toBe(false);
  await form.getByLabel("Condition").selectOption({ label: "Filename contains" });
  expect(await form.getByRole("alert").count()).toBe(0);
  await form.getByLabel("Pattern").fill("Demo");
  await form.getByLabel("Action").selectOption({ label: "Flag" });
  await form.getByRole("button", { name: "Save Rule" }).click();
  await rules.getByText('Name contains: "Demo" → Flag').waitFor();
  expect(await form.count()).toBe(0);

  const stored = JSON.parse(await readFile(join(suite.host().home, ".velmaris", "quarantine_rules.json"), "utf8")) as {
    id: string;
    condition: unknown;
  }[];
  expect(stored.map((rule) => rule.id).slice(0, 3)).toEqual(["zero_byte", "tiny_media", "incomplete_downloads"]);
  expect(stored[3]?.condition).toEqual({ FilenameContains: { pattern: "Demo" } });

  await page.getByLabel("Apply Rules to Drive").selectOption({ label: "RULES DRIVE — 4 files" });
  await page.getByRole("button", { name: "Apply Rules" }).click();
  const matches = page.getByRole("region", { name: "Rule matches" });
  await matches.getByRole("heading", { name: "4 files matched" }).waitFor();
  const lines = await matches.getByRole("listitem").allInnerTexts();
  expect(lines.map((line) => line.replace(/\s+/g, " ").trim()).sort()).toEqual(
    [
      "my_DEMO_track.mp3 Rule: Demo tracks 68.4 KB Flag",
      "x.part Rule: Incomplete downloads (.crdownload, .part, .tmp) 2.0 KB Quarantine",
      "zero.mp4 Rule: Zero-byte files 0 B Quarantine",
      "zero.mp4 Rule: Media files under 1KB 0 B Quarantine",
    ].sort(),
  );
  // Applying only reports.
  expect(await exists(join(drive, "Karaoke", "zero.mp4"))).toBe(true);

  await page.getByRole("tab", { name: "Watch Folders" }).click();
  await page.getByRole("tabpanel", { name: "Watch Folders" }).getByText("No watch folders configured.").waitFor();
  await page.getByRole("tab", { name: "Scheduled Scans (Coming Soon)" }).click();
  await page.getByText("Scheduled Scans — Coming Soon").waitFor();
  // Back on the rules tab, the saved list is read again.
  await page.getByRole("tab", { name: "Quarantine Rules" }).click();
  await rules.getByText("Demo tracks").waitFor();
});

test("a long list renders the rows in sight and reaches every file by scrolling", async () => {
  const drive = join(fixtures, "LONG DRIVE");
  await makeTree(drive, 1, 2000); // empty files: all corrupt
  const { page } = await suite.open({ storage: ONBOARDED });
  await scanDrive(page, drive, "LONG DRIVE");
  await inspect(page, "LONG DRIVE — 2,000 files (2,000 corrupt)");

  const table = page.getByRole("region", { name: "Corrupt files" });
  await table.getByText("Select All (2,000)").waitFor();
  const rendered = table.locator("tbody tr:not([aria-hidden])");
  expect(await rendered.count()).toBeLessThan(200);
  // All of size 0, so in the report's order: file names bytewise.
  const names = Array.from({ length: 2000 }, (_, track) => `SC0${track} - Artist 0 - Song ${track}.mp3`).sort((a, b) =>
    a < b ? -1 : 1,
  );
  await table.getByText(names[0] ?? "", { exact: true }).waitFor();

  await table.locator("div.overflow-y-auto").evaluate((viewport) => viewport.scrollTo(0, viewport.scrollHeight));
  await table.getByText(names[1999] ?? "", { exact: true }).waitFor();
  expect(await rendered.count()).toBeLessThan(200);
});
