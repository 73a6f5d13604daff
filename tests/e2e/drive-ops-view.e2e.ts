// The Backup & Clone view against the real backend: a clone and a merge
// confirmed through queued dialog answers, with their toasts and tiles and
// the files they copied (or could not copy, listed with their reasons); the
// two logs read from stores the test writes; a backup schedule kept and
// removed; and the space analysis of a scanned drive.
import { execFileSync } from "node:child_process";
import { mkdir, mkdtemp, readFile, readdir, rm, writeFile } from "node:fs/promises";
import { tmpdir } from "node:os";
import { join } from "node:path";
import type { Page } from "playwright-core";
import { afterAll, beforeAll, expect, test } from "vitest";
import { ONBOARDED } from "./support/browser";
import { useSuite } from "./support/suite";

const suite = useSuite();

let fixtures: string;

beforeAll(async () => {
  fixtures = await mkdtemp(join(tmpdir(), "velmaris-e2e-drive-ops-"));
});

afterAll(async () => {
  await rm(fixtures, { recursive: true, force: true });
});

async function makeTree(name: string, files: Record<string, string>): Promise<string> {
  const root = join(fixtures, name);
  for (const [relative, bytes] of Object.entries(files)) {
    await mkdir(join(root, relative, ".."), { recursive: true });
    await writeFile(join(root, relative), bytes);
  }
  return root;
}

async function openView(page: Page, tab: string): Promise<void> {
  const nav = page.getByRole("navigation", { name: "Main navigation" });
  // The System group starts closed.
  await nav.getByRole("button", { name: "System", exact: true }).click();
  await nav.getByRole("button", { name: "Backup & Clone", exact: true }).click();
  await page.getByRole("heading", { level: 1, name: "Drive Operations" }).waitFor();
  await page.getByRole("tab", { name: tab, exact: true }).click();
}

async function pick(page: Page, button: string, folder: string): Promise<void> {
  await suite.host().queueDialogAnswer(folder);
  await page.getByRole("button", { name: button, exact: true }).click();
}

async function lastQuestion(): Promise<unknown> {
  return (await suite.host().questions()).at(-1);
}

/** The four tiles' labels and values, as read ("COPIED 2 SKIPPED 0 ..."). */
async function tiles(page: Page): Promise<string> {
  return (await page.getByRole("group", { name: "Result" }).innerText()).split(/\s+/).join(" ");
}

test("a clone confirmed with Yes copies the tree and shows its toast and tiles", async () => {
  const source = await makeTree("Gig Drive", { "a.mp3": "first song", "Karaoke/b.cdg": "graphics", ".DS_Store": "-" });
  const destination = join(fixtures, "Backup", "Gig Copy");
  const { page } = await suite.open({ storage: ONBOARDED });
  await openView(page, "Clone");
  await page.getByText("Copy all files from one drive to another. Preserves folder structure.").waitFor();
  await page.getByRole("button", { name: "Clone Drive", disabled: true }).waitFor();

  await pick(page, "Source Drive", source);
  await page.getByRole("button", { name: "Source Drive" }).getByText(source, { exact: true }).waitFor();
  await pick(page, "Destination Drive", destination);
  await page.getByRole("button", { name: "Destination Drive" }).getByText(destination, { exact: true }).waitFor();
  await page.getByLabel("Skip files that already exist at destination").uncheck();

  await suite.host().queueDialogAnswer(true);
  await page.getByRole("button", { name: "Clone Drive" }).click();
  await page
    .locator("[data-toast-type=success]")
    .getByText(/^Cloned 2 files \(18 B\) in \d+\.\ds$/)
    .waitFor();
  expect(await tiles(page)).toMatch(/^COPIED 2 SKIPPED 0 FAILED 0 TIME \d+\.\ds$/);
  expect(await lastQuestion()).toMatchObject({
    title: "Clone Drive",
    kind: "warning",
    message:
      'Clone "Gig Drive" → "Gig Copy"\n\nExisting files will be overwritten.\n\nThis may take a while for large drives. Continue?',
  });
  expect(await readFile(join(destination, "Karaoke", "b.cdg"), "utf8")).toBe("graphics");
  expect((await readdir(destination)).sort()).toEqual(["Karaoke", "a.mp3"]);
});

test("a clone's failed files are listed with their reasons, the rest counted", async () => {
  const source = await makeTree("Pipes Drive", { "a.mp3": "song" });
  // A FIFO is no file to copy: each fails with its own reason.
  for (let i = 0; i < 60; i += 1) execFileSync("mkfifo", [join(source, `pipe${String(i).padStart(2, "0")}`)]);
  const destination = join(fixtures, "Pipes Copy");
  const { page } = await suite.open({ storage: ONBOARDED });
  await openView(page, "Clone");
  await pick(page, "Source Drive", source);
  await pick(page, "Destination Drive", destination);
  await suite.host().queueDialogAnswer(true);
  await page.getByRole("button", { name: "Clone Drive" }).click();
  await page.locator("[data-toast-type=warning]").getByText(/^Cloned 1 files \(4 B\) in \d+\.\ds$/).waitFor();
  expect(await tiles(page)).toMatch(/^COPIED 1 SKIPPED 0 FAILED 60 TIME \d+\.\ds$/);

  // The command returns the first 50 errors; the failure count gives the rest.
  const failed = page.getByRole("region", { name: "Failed items" }).getByRole("listitem");
  await expect.poll(() => failed.count()).toBe(50);
  const rows = await failed.allInnerTexts();
  expect(new Set(rows).size).toBe(50);
  for (const row of rows) expect(row).toMatch(/^pipe\d\d\s+Invalid argument \(os error 22\)$/);
  await page.getByText("… and 10 more", { exact: true }).waitFor();
  expect(await readdir(destination)).toEqual(["a.mp3"]);
});

test("a merge of two drives skips a duplicate name and a source picked twice is listed once", async () => {
  const one = await makeTree("Drive One", { "a.mp3": "one", "Pop/x.mp3": "x" });
  const two = await makeTree("Drive Two", { "Rock/A.MP3": "two", "Rock/y.mp3": "y" });
  const destination = join(fixtures, "Merged");
  const { page } = await suite.open({ storage: ONBOARDED });
  await openView(page, "Merge");
  await page.getByText("Source Drives (0)").waitFor();

  await pick(page, "Add Source Drive", one);
  await pick(page, "Add Source Drive", two);
  await pick(page, "Add Source Drive", one);
  await page.getByText("Source Drives (2)").waitFor();
  expect(await page.getByRole("list", { name: "Source Drives" }).getByRole("listitem").allInnerTexts()).toEqual([one, two]);
  await page.getByRole("button", { name: "Merge 2 Drives", disabled: true }).waitFor();
  await pick(page, "Destination", destination);

  await suite.host().queueDialogAnswer(true);
  await page.getByRole("button", { name: "Merge 2 Drives" }).click();
  await page.locator("[data-toast-type=success]").getByText("Merged 3 files, 1 skipped", { exact: true }).waitFor();
  expect(await tiles(page)).toMatch(/^COPIED 3 SKIPPED 1 FAILED 0 TIME \d+\.\ds$/);
  expect(await lastQuestion()).toMatchObject({
    title: "Merge Drives",
    message:
      'Merge 2 source drives into "Merged"\n\nDuplicate filenames will be skipped.\n\nThis copies files — originals are not deleted. Continue?',
  });
  expect(await readFile(join(destination, "a.mp3"), "utf8")).toBe("one");
  expect(await readFile(join(destination, "Rock", "y.mp3"), "utf8")).toBe("y");
});

test("the activity tab and the audit trail list what their stores hold", async () => {
  const data = join(suite.host().home, ".velmaris");
  await mkdir(data, { recursive: true });
  await writeFile(
    join(data, "activity_log.json"),
    JSON.stringify([
      { timestamp: "2026-03-05 21:14:07", action: "wizard_rename", details: "Renamed Karaoke  to Karaoke" },
      { timestamp: "2026-03-04 08:00:00", action: "wizard_remove_junk", details: "Moved 3 junk files to trash" },
    ]),
  );
  await writeFile(
    join(data, "audit_trail.json"),
    JSON.stringify([
      { timestamp: "2026-03-05 10:00:00", drive_name: "GIG A", event_type: "scan", description: "Scanned GIG A" },
      { timestamp: "2026-03-04 10:00:00", drive_name: "GIG B", event_type: "clone", description: "Cloned GIG B" },
    ]),
  );
  const { page } = await suite.open({ storage: ONBOARDED });
  await openView(page, "Activity");
  const activity = page.getByRole("list", { name: "Activity log" });
  await activity.getByText("Moved 3 junk files to trash").waitFor();
  expect(await activity.getByRole("listitem").allInnerTexts()).toEqual([
    expect.stringContaining("wizard_rename"),
    expect.stringContaining("wizard_remove_junk"),
  ]);

  await page.getByRole("tab", { name: "Audit Trail" }).click();
  const audit = page.getByRole("list", { name: "Audit trail" });
  await audit.getByText("Cloned GIG B").waitFor();
  const filter = page.getByLabel("Drive filter");
  await filter.selectOption("GIG B");
  await expect.poll(() => audit.getByRole("listitem").count()).toBe(1);
  await audit.getByText("Cloned GIG B").waitFor();
  expect(await filter.getByRole("option").allTextContents()).toEqual(["All Drives", "GIG B"]);
});

test("a schedule with an empty hour names the field and sends nothing; the tab says schedules are not run", async () => {
  const library = await makeTree("Hourless Drive", { "a.mp3": "song" });
  const { page } = await suite.open({ storage: ONBOARDED });
  const saves: string[] = [];
  page.on("request", (request) => {
    if (request.url().endsWith("/ipc/save_backup_schedule")) saves.push(request.postData() ?? "");
  });
  await openView(page, "Backup");
  await page.getByText("Schedule automatic backups between drives.", { exact: true }).waitFor();
  await page
    .getByRole("note")
    .getByText("Velmaris keeps these schedules but does not run them: start a sync or a clone yourself when a backup is due.")
    .waitFor();
  await page.getByRole("button", { name: "Add Schedule" }).click();
  await pick(page, "Source", library);
  await pick(page, "Destination", join(fixtures, "Hourless Copy"));

  const form = page.getByRole("form", { name: "New backup schedule" });
  const hour = form.getByRole("spinbutton", { name: "Hour", exact: true });
  const day = form.getByRole("spinbutton", { name: "Day (0=Sun)", exact: true });
  for (const [hourText, dayText, messages] of [
    ["", "0", ["Hour must be a whole number from 0 to 23"]],
    ["24", "9", ["Hour must be a whole number from 0 to 23", "Day must be a whole number from 0 to 6"]],
  ] as const) {
    await hour.fill(hourText);
    await day.fill(dayText);
    await form.getByRole("button", { name: "Save", exact: true }).click();
    await expect.poll(() => form.getByRole("alert").allInnerTexts()).toEqual(messages);
    expect(await hour.getAttribute("aria-invalid")).toBe("true");
  }
  // A field's message goes once it is changed.
  await hour.fill("3");
  await expect.poll(() => form.getByRole("alert").allInnerTexts()).toEqual(["Day must be a whole number from 0 to 6"]);
  expect(saves).toEqual([]);
  expect(await page.locator("[data-toast-type]").count()).toBe(0);
  const stored = (await suite.host().invoke("get_backup_schedules", {})) as { source_path: string }[];
  expect(stored.filter((schedule) => schedule.source_path === library)).toEqual([]);

  await day.fill("6");
  await form.getByRole("button", { name: "Save", exact: true }).click();
  await page.locator("[data-toast-type=success]").getByText("Backup schedule saved").waitFor();
  expect(saves.map((body) => (JSON.parse(body) as { schedule: { hour: number; day: number } }).schedule)).toMatchObject([
    { hour: 3, day: 6, frequency: "weekly" },
  ]);
  const schedules = page.getByRole("list", { name: "Backup schedules" });
  await schedules.getByText("weekly at 3:00 | Never run").waitFor();
  await suite.host().queueDialogAnswer(true);
  await schedules.getByRole("button", { name: "Remove schedule" }).click();
  await page.getByText("No backup schedules configured.").waitFor();
});

test("a backup schedule is saved, listed and removed, and the space analysis shows the drive", async () => {
  const library = await makeTree("Space Drive", { "a.mp3": "song" });
  await suite.host().invoke("scan_drive", { path: library });
  const { page } = await suite.open({ storage: ONBOARDED });
  await openView(page, "Backup");
  await page.getByText("No backup schedules configured.").waitFor();
  await page.getByRole("button", { name: "Add Schedule" }).click();
  await pick(page, "Source", library);
  const backups = join(fixtures, "Backups");
  await pick(page, "Destination", backups);
  await page.getByRole("button", { name: "Save" }).click();
  await page.locator("[data-toast-type=success]").getByText("Backup schedule saved").waitFor();
  const schedules = page.getByRole("list", { name: "Backup schedules" });
  await schedules.getByText(`${library} → ${backups}`).waitFor();
  await suite.host().queueDialogAnswer(true);
  await schedules.getByRole("button", { name: "Remove schedule" }).click();
  await page.getByText("No backup schedules configured.").waitFor();

  await page.getByRole("tab", { name: "Space" }).click();
  await page.getByLabel("Drive", { exact: true }).selectOption({ label: "Space Drive — 4 B" });
  await page.getByRole("button", { name: "Analyze" }).click();
  await page.getByText("Total Size").waitFor();
  await page.getByRole("region", { name: "Largest Files" }).getByText("a.mp3").waitFor();
});
