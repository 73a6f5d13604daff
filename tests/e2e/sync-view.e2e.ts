// The Sync view against real rsync: a dry run, a start that copies under
// nohup and polls to "Sync Complete", Dismiss; a recorded interrupted sync
// resumed from its banner; a resumed sync that still runs when the view
// opens; Dismiss on a running sync; Start and Resume refused while another
// window's sync runs; a sync that fails, with rsync's lines,
// resumed from its panel and shown failed again after leaving the view; a
// dry run that warns of a folder in the way; the package tab's drive choices
// and preview; and a built package that lists the file it could not copy,
// with the reason.
// The tests share one data folder and run in order; each begins with nothing
// recorded.
import { type ChildProcess, spawn } from "node:child_process";
import { mkdir, mkdtemp, readFile, rm, stat, writeFile } from "node:fs/promises";
import { tmpdir } from "node:os";
import { join } from "node:path";
import type { Page } from "playwright-core";
import { afterAll, beforeAll, beforeEach, expect, test } from "vitest";
import { ONBOARDED } from "./support/browser";
import { useSuite } from "./support/suite";

const suite = useSuite();

let fixtures: string;

beforeAll(async () => {
  fixtures = await mkdtemp(join(tmpdir(), "velmaris-e2e-sync-"));
});

afterAll(async () => {
  await rm(fixtures, { recursive: true, force: true });
});

beforeEach(async () => {
  await suite.host().invoke("sync_clear_state", {});
});

/** A small library: two files (18 bytes) and a folder. */
async function makeLibrary(name: string): Promise<string> {
  const root = join(fixtures, name);
  await mkdir(join(root, "Karaoke"), { recursive: true });
  await writeFile(join(root, "a.mp3"), "first song");
  await writeFile(join(root, "Karaoke", "b.cdg"), "graphics");
  return root;
}

const dataFolder = () => join(suite.host().home, ".velmaris");

async function recordSync(record: object): Promise<void> {
  await mkdir(dataFolder(), { recursive: true });
  await writeFile(join(dataFolder(), "active_sync.json"), JSON.stringify(record, null, 2));
}

async function storedSync(): Promise<{ status: string } | null> {
  try {
    return JSON.parse(await readFile(join(dataFolder(), "active_sync.json"), "utf8")) as { status: string };
  } catch {
    return null;
  }
}

function recorded(source: string, destination: string, status: string, pid: number | null) {
  return {
    id: "0badc0de-0000-4000-8000-000000000000",
    source,
    destination,
    status,
    total_files: null,
    files_transferred: 0,
    bytes_transferred: 0,
    total_bytes: null,
    files_skipped: 0,
    pid,
    log_path: join(dataFolder(), "sync_logs", "sync_0badc0de.log"),
    started_at: "2026-03-05T21:14:07+01:00",
    completed_at: null,
    error: null,
  };
}

/**
 * A live process that stands in for the rsync a record of an earlier version
 * names: `sleep` run under the name rsync (a record's pid counts as its
 * sync's only while the process is rsync).
 */
function rsyncStandIn(): ChildProcess {
  return spawn("sleep", ["600"], { stdio: "ignore", argv0: "rsync" });
}

async function openSyncView(page: Page): Promise<void> {
  await page.getByRole("navigation", { name: "Main navigation" }).getByRole("button", { name: "Sync Drives", exact: true }).click();
  await page.getByRole("heading", { level: 1, name: "Sync Drives" }).waitFor();
}

async function pickFolders(page: Page, source: string, destination: string): Promise<void> {
  await suite.host().queueDialogAnswer(source);
  await page.getByRole("button", { name: "Source", exact: true }).click();
  await page.getByRole("button", { name: "Source", exact: true }).getByText(source, { exact: true }).waitFor();
  await suite.host().queueDialogAnswer(destination);
  await page.getByRole("button", { name: "Destination", exact: true }).click();
  await page.getByRole("button", { name: "Destination", exact: true }).getByText(destination, { exact: true }).waitFor();
}

const progressPanel = (page: Page) => page.getByRole("region", { name: "Sync progress" });
const dryRunPanel = (page: Page) => page.getByRole("region", { name: "Dry Run Preview" });

test("a dry run previews the copy, Start copies it under nohup to Sync Complete, and Dismiss brings the pickers back", async () => {
  const source = await makeLibrary("library one");
  const destination = join(fixtures, "backup one", "Music");
  const { page } = await suite.open({ storage: ONBOARDED });
  await openSyncView(page);
  await page
    .getByText("Copy files from source to destination via nohup rsync. Process survives app close. Never deletes files.")
    .waitFor();
  await pickFolders(page, source, destination);

  await page.getByRole("button", { name: "Preview (Dry Run)" }).click();
  const preview = dryRunPanel(page);
  await preview.getByText("18.0 B", { exact: true }).waitFor();
  await preview.getByText("2", { exact: true }).waitFor();
  await preview.getByText(`${source} → ${destination}`, { exact: true }).waitFor();
  await preview.getByText("Runs via nohup — process continues even if you close the app.").waitFor();
  await expect(stat(destination)).rejects.toThrow();

  await preview.getByRole("button", { name: "Start Sync (nohup)" }).click();
  // Running or already complete (the first poll may come either side of the copy's end).
  const panel = progressPanel(page);
  await panel.waitFor();
  expect(await dryRunPanel(page).count()).toBe(0);
  expect(await page.getByRole("button", { name: "Source", exact: true }).count()).toBe(0);

  await panel.getByText("Sync Complete").waitFor();
  await panel.getByText(`${source} → ${destination}`, { exact: true }).waitFor();
  // rsync's "created directory" line counts with the two files.
  await panel.getByText("3", { exact: true }).waitFor();
  await panel.getByText("completed", { exact: true }).waitFor();
  await panel.getByText(`Log: ${join(dataFolder(), "sync_logs")}`).waitFor();
  expect(await panel.getByText(/^Process running via nohup/).count()).toBe(0);
  expect(await readFile(join(destination, "Karaoke", "b.cdg"), "utf8")).toBe("graphics");
  // The completion is reported, never stored.
  expect((await storedSync())?.status).toBe("running");

  await panel.getByRole("button", { name: "Dismiss" }).click();
  await page.getByRole("button", { name: "Source", exact: true }).getByText(source, { exact: true }).waitFor();
  await page.getByRole("button", { name: "Destination", exact: true }).getByText(destination, { exact: true }).waitFor();
  expect(await progressPanel(page).count()).toBe(0);
  expect(await dryRunPanel(page).count()).toBe(0);
  expect(await storedSync()).toBeNull();

  // Everything is there now: nothing to transfer, nothing to start.
  await page.getByRole("button", { name: "Preview (Dry Run)" }).click();
  await dryRunPanel(page).getByText("0", { exact: true }).waitFor();
  await dryRunPanel(page).getByRole("button", { name: "Start Sync (nohup)", disabled: true }).waitFor();
  expect(await page.getByRole("alert").count()).toBe(0);
});

test("the same folder on both sides is refused before any call", async () => {
  const source = await makeLibrary("library same");
  const { page } = await suite.open({ storage: ONBOARDED });
  await openSyncView(page);
  await pickFolders(page, source, source);
  await page.getByRole("button", { name: "Preview (Dry Run)" }).click();
  await page
    .getByRole("alert")
    .getByText("Source and destination cannot be the same path. Select different drives.")
    .waitFor();
  expect(await dryRunPanel(page).count()).toBe(0);
});

test("a recorded interrupted sync shows its banner, and Resume copies it to the end", async () => {
  const source = await makeLibrary("library two");
  const destination = join(fixtures, "backup two");
  await recordSync(recorded(source, destination, "paused", null));
  const { page } = await suite.open({ storage: ONBOARDED });
  await openSyncView(page);

  const banner = page.getByRole("region", { name: "Interrupted Sync" });
  await banner.getByText("Interrupted Sync Detected").waitFor();
  await banner.getByText(`${source} → ${destination}`, { exact: true }).waitFor();
  // The recorded paths fill the pickers.
  await page.getByRole("button", { name: "Source", exact: true }).getByText(source, { exact: true }).waitFor();

  await banner.getByRole("button", { name: "Resume Sync" }).click();
  await progressPanel(page).getByText("Sync Complete").waitFor();
  expect(await banner.count()).toBe(0);
  expect(await readFile(join(destination, "a.mp3"), "utf8")).toBe("first song");
  expect((await storedSync())?.status).toBe("resumed");
});

test.each([
  ["running", "Sync Running (via nohup)"],
  ["resumed", "Sync Resumed (via nohup)"],
])("a %s sync whose process still runs shows when the view opens, and completes once it ends", async (status, heading) => {
  const source = await makeLibrary(`library ${status}`);
  const destination = join(fixtures, `backup ${status}`);
  // A live process standing in for the rsync of an earlier run.
  const standIn = rsyncStandIn();
  const pid = standIn.pid;
  if (pid === undefined) throw new Error("sleep did not start");
  const ended = new Promise((done) => standIn.once("exit", done));
  try {
    await recordSync(recorded(source, destination, status, pid));
    const { page } = await suite.open({ storage: ONBOARDED });
    await openSyncView(page);
    const panel = progressPanel(page);
    await panel.getByText(heading).waitFor();
    await panel.getByText(`${source} → ${destination}`, { exact: true }).waitFor();
    await panel
      .getByText(`Process running via nohup (PID: ${pid}). Safe to close the app — sync will continue in the background.`)
      .waitFor();
    await panel.getByText(`Log: ${join(dataFolder(), "sync_logs", "sync_0badc0de.log")}`).waitFor();
    // A poll while it runs keeps the recorded status.
    await panel.getByText(status, { exact: true }).waitFor();

    standIn.kill("SIGTERM");
    await ended;
    await panel.getByText("Sync Complete").waitFor();
    await panel.getByRole("button", { name: "Dismiss" }).waitFor();
    expect(await panel.getByText(/^Process running via nohup/).count()).toBe(0);
  } finally {
    standIn.kill("SIGKILL");
  }
});

test("Start and Resume while another window's sync runs are refused with its pair, and its record stays", async () => {
  const paused = await makeLibrary("library eight");
  const pausedCopy = join(fixtures, "backup eight");
  await recordSync(recorded(paused, pausedCopy, "paused", null));
  const { page } = await suite.open({ storage: ONBOARDED });
  await openSyncView(page);
  const banner = page.getByRole("region", { name: "Interrupted Sync" });
  await banner.getByText("Interrupted Sync Detected").waitFor();
  const other = await makeLibrary("library nine");
  const otherCopy = join(fixtures, "backup nine");
  await pickFolders(page, other, otherCopy);
  await page.getByRole("button", { name: "Preview (Dry Run)" }).click();
  await dryRunPanel(page).getByText("2", { exact: true }).waitFor();

  // Meanwhile another window started a sync that still copies.
  const running = join(fixtures, "library ten");
  const runningCopy = join(fixtures, "backup ten");
  const standIn = rsyncStandIn();
  try {
    const record = recorded(running, runningCopy, "running", standIn.pid ?? null);
    await recordSync(record);
    const refusal = `A sync is already running: ${running} → ${runningCopy}`;

    await dryRunPanel(page).getByRole("button", { name: "Start Sync (nohup)" }).click();
    await page.getByRole("alert").getByText(refusal, { exact: true }).waitFor();
    await dryRunPanel(page).getByRole("button", { name: "Start Sync (nohup)", disabled: false }).waitFor();
    expect(await progressPanel(page).count()).toBe(0);

    await banner.getByRole("button", { name: "Resume Sync" }).click();
    await page.getByRole("alert").getByText(refusal, { exact: true }).waitFor();
    await banner.getByRole("button", { name: "Resume Sync", disabled: false }).waitFor();
    expect(await storedSync()).toEqual(record);
    await expect(stat(otherCopy)).rejects.toThrow();
    await expect(stat(pausedCopy)).rejects.toThrow();
  } finally {
    standIn.kill("SIGKILL");
  }
});

/**
 * Previews a sync of the library `name` into "backup …", removes the library
 * and starts the sync, which fails; returns once "Sync Failed" shows.
 */
async function startASyncThatFails(page: Page, name: string): Promise<{ destination: string }> {
  const source = await makeLibrary(name);
  const destination = join(fixtures, `backup of ${name}`);
  await openSyncView(page);
  await pickFolders(page, source, destination);
  await page.getByRole("button", { name: "Preview (Dry Run)" }).click();
  await dryRunPanel(page).getByText("2", { exact: true }).waitFor();
  // The library goes away between the preview and the start.
  await rm(source, { recursive: true, force: true });

  await dryRunPanel(page).getByRole("button", { name: "Start Sync (nohup)" }).click();
  await progressPanel(page).getByText("Sync Failed").waitFor();
  return { destination };
}

test("a sync whose rsync fails keeps its panel with Sync Failed until Dismiss", async () => {
  const { page } = await suite.open({ storage: ONBOARDED });
  await startASyncThatFails(page, "library four");
  const panel = progressPanel(page);
  await panel.getByText("failed", { exact: true }).waitFor();
  await panel.getByText("Log:").waitFor();
  expect(await page.getByRole("button", { name: "Source", exact: true }).count()).toBe(0);

  await panel.getByRole("button", { name: "Dismiss" }).click();
  await page.getByRole("button", { name: "Source", exact: true }).waitFor();
  expect(await storedSync()).toBeNull();
});

test("Dismiss on a running sync asks first, and on Yes forgets the record while rsync goes on unwatched", async () => {
  const source = await makeLibrary("library stuck");
  const destination = join(fixtures, "backup stuck");
  // Stands in for an rsync that still runs.
  const standIn = rsyncStandIn();
  const pid = standIn.pid;
  if (pid === undefined) throw new Error("sleep did not start");
  try {
    await recordSync(recorded(source, destination, "running", pid));
    const { page } = await suite.open({ storage: ONBOARDED });
    await openSyncView(page);
    const panel = progressPanel(page);
    await panel.getByText("Sync Running (via nohup)").waitFor();
    const lastQuestion = async () => (await suite.host().questions()).at(-1);

    // No: nothing changes.
    await suite.host().queueDialogAnswer(false);
    await panel.getByRole("button", { name: "Dismiss" }).click();
    await expect.poll(lastQuestion).toMatchObject({
      title: "Dismiss Sync",
      kind: "warning",
      message:
        "Dismiss this sync? If rsync still runs, it goes on copying unwatched: the app will no longer show its progress or its end.",
      buttons: "YesNo",
    });
    expect((await storedSync())?.status).toBe("running");
    await panel.getByText("Sync Running (via nohup)").waitFor();

    await suite.host().queueDialogAnswer(true);
    await panel.getByRole("button", { name: "Dismiss" }).click();
    await page.getByRole("button", { name: "Source", exact: true }).getByText(source, { exact: true }).waitFor();
    expect(await progressPanel(page).count()).toBe(0);
    expect(await storedSync()).toBeNull();
    // The process is left alone.
    expect(process.kill(pid, 0)).toBe(true);
    expect(await page.getByRole("alert").count()).toBe(0);
  } finally {
    standIn.kill("SIGKILL");
  }
});

test("a failed sync lists rsync's error lines, and Resume on its panel copies it to the end", async () => {
  const { page } = await suite.open({ storage: ONBOARDED });
  const { destination } = await startASyncThatFails(page, "library five");
  const panel = progressPanel(page);
  const errors = panel.getByRole("list", { name: "rsync errors" });
  await errors.getByText(/^rsync: .*change_dir .*library five.* failed: No such file or directory/).waitFor();
  await errors.getByText(/^rsync error: some files\/attrs were not transferred/).waitFor();

  // The library is back: Resume, beside Dismiss, starts the same pair again.
  await makeLibrary("library five");
  await panel.getByRole("button", { name: "Dismiss" }).waitFor();
  await panel.getByRole("button", { name: "Resume" }).click();
  await panel.getByText("Sync Complete").waitFor();
  expect(await panel.getByRole("list", { name: "rsync errors" }).count()).toBe(0);
  expect(await readFile(join(destination, "Karaoke", "b.cdg"), "utf8")).toBe("graphics");
  expect((await storedSync())?.status).toBe("resumed");
  expect(await page.getByRole("alert").count()).toBe(0);
});

test("a failed sync is shown failed, with its lines, Resume and Dismiss, after leaving the view and coming back", async () => {
  const { page } = await suite.open({ storage: ONBOARDED });
  const { destination } = await startASyncThatFails(page, "library six");

  for (const round of [1, 2]) {
    await page.getByRole("navigation", { name: "Main navigation" }).getByRole("button", { name: "Scan Drive", exact: true }).click();
    await page.getByRole("heading", { level: 1, name: "Sync Drives" }).waitFor({ state: "detached" });
    await openSyncView(page);
    const panel = progressPanel(page);
    await panel.getByText("Sync Failed").waitFor();
    await panel
      .getByRole("list", { name: "rsync errors" })
      .getByText(/^rsync: .*change_dir .*library six.* failed: No such file or directory/)
      .waitFor();
    await panel.getByRole("button", { name: "Dismiss" }).waitFor();
    await panel.getByRole("button", { name: "Resume" }).waitFor();
    expect(await page.getByRole("region", { name: "Interrupted Sync" }).count(), `round ${round}`).toBe(0);
    expect(await panel.getByText(/^Process running via nohup/).count()).toBe(0);
  }
  // Shown, never stored: the record stays as it was started.
  expect((await storedSync())?.status).toBe("running");

  await makeLibrary("library six");
  await progressPanel(page).getByRole("button", { name: "Resume" }).click();
  await progressPanel(page).getByText("Sync Complete").waitFor();
  expect(await readFile(join(destination, "a.mp3"), "utf8")).toBe("first song");

  await progressPanel(page).getByRole("button", { name: "Dismiss" }).click();
  await page.getByRole("button", { name: "Source", exact: true }).waitFor();
  expect(await storedSync()).toBeNull();
});

test("a dry run onto a folder in the way of a file lists rsync's lines under its figures, and Start stays", async () => {
  const source = await makeLibrary("library seven");
  const destination = join(fixtures, "backup seven");
  // A folder with something in it where the library has a.mp3.
  await mkdir(join(destination, "a.mp3"), { recursive: true });
  await writeFile(join(destination, "a.mp3", "kept.txt"), "mine");
  const { page } = await suite.open({ storage: ONBOARDED });
  await openSyncView(page);
  await pickFolders(page, source, destination);

  await page.getByRole("button", { name: "Preview (Dry Run)" }).click();
  const warning = dryRunPanel(page).getByRole("status", { name: "Dry run warning" });
  await warning
    .getByText("rsync reported 2 problems: what they name is not counted above and will not be copied.")
    .waitFor();
  const lines = warning.getByRole("region", { name: "rsync errors" });
  await lines.getByText("rsync errors (2)").waitFor();
  await lines.getByText("could not make way for new regular file: a.mp3", { exact: true }).waitFor();
  await lines.getByText("cannot delete non-empty directory: a.mp3", { exact: true }).waitFor();
  // Karaoke/b.cdg can still be copied.
  await dryRunPanel(page).getByText("1", { exact: true }).waitFor();
  await dryRunPanel(page).getByRole("button", { name: "Start Sync (nohup)", disabled: false }).waitFor();
  expect(await page.getByRole("alert").count()).toBe(0);
});

test("the package tab offers each profile once per side, an imported copy apart from its original, and previews the package", async () => {
  const gigA = await makeLibrary("GIG A");
  const gigB = await makeLibrary("GIG B");
  await suite.host().invoke("scan_drive", { path: gigA });
  await suite.host().invoke("scan_drive", { path: gigB });
  // An imported copy keeps the scan id of the drive it was exported from.
  const profiles = (await suite.host().invoke("list_profiles", {})) as { scan_id: string; drive_name: string }[];
  const original = profiles.find((profile) => profile.drive_name === "GIG A");
  if (original === undefined) throw new Error("GIG A is not listed");
  const exported = join(fixtures, "gig-a.json");
  await suite.host().invoke("export_drive_profile", { scanId: original.scan_id, driveName: "GIG A", outputPath: exported });
  await suite.host().invoke("import_drive_profile", { filePath: exported });

  const { page } = await suite.open({ storage: ONBOARDED });
  await openSyncView(page);
  await suite.host().queueDialogAnswer(gigA);
  await page.getByRole("button", { name: "Source", exact: true }).click();
  await page.getByRole("button", { name: "Source", exact: true }).getByText(gigA, { exact: true }).waitFor();
  await page.getByRole("tab", { name: "Sync Package" }).click();
  await page.getByText("Build a USB-ready folder with only the files missing from the target drive. No full rsync needed.").waitFor();

  const sourceChoice = page.getByLabel("Source (copy from)");
  const targetChoice = page.getByLabel("Target (missing from)");
  await sourceChoice.getByRole("option", { name: "GIG B — 2 files" }).waitFor({ state: "attached" });
  const options = async (choice: typeof sourceChoice) => (await choice.getByRole("option").allTextContents()).sort();
  expect(await options(sourceChoice)).toEqual([
    "GIG A (imported) — 2 files",
    "GIG A — 2 files",
    "GIG B — 2 files",
    "Select source drive...",
  ]);
  await page.getByRole("button", { name: "Preview Package", disabled: true }).waitFor();

  await sourceChoice.selectOption({ label: "GIG A — 2 files" });
  expect(await options(targetChoice)).toEqual(["GIG A (imported) — 2 files", "GIG B — 2 files", "Select target drive..."]);
  await targetChoice.selectOption({ label: "GIG A (imported) — 2 files" });
  expect(await options(sourceChoice)).toEqual(["GIG A — 2 files", "GIG B — 2 files", "Select source drive..."]);

  await page.getByRole("button", { name: "Preview Package" }).click();
  // The copy holds every name of its original: nothing to package.
  const preview = page.getByRole("region", { name: "Sync Package Preview" });
  await preview.getByText("0 KB", { exact: true }).waitFor();
  await preview.getByRole("button", { name: "Build Package (select output folder)", disabled: true }).waitFor();
  expect(await page.getByRole("alert").count()).toBe(0);

  // The full sync's state stays while the other tab is shown.
  await page.getByRole("tab", { name: "Full Sync" }).click();
  await page.getByRole("button", { name: "Source", exact: true }).getByText(gigA, { exact: true }).waitFor();
});

test("a built package lists the file it could not copy with the reason, and the corrupt files it left out", async () => {
  // The source's scan holds a file that is gone from the drive by the time
  // the package is built, and an empty file the scan marked corrupt (as it
  // marks an MP3 below 50 KiB).
  const song = "s".repeat(60 * 1024);
  const source = join(fixtures, "PKG SOURCE");
  await mkdir(join(source, "Karaoke"), { recursive: true });
  await writeFile(join(source, "a.mp3"), song);
  await writeFile(join(source, "gone.mp3"), song);
  await writeFile(join(source, "empty.mp3"), "");
  await writeFile(join(source, "Karaoke", "b.cdg"), "graphics");
  const target = join(fixtures, "PKG TARGET");
  await mkdir(target, { recursive: true });
  await writeFile(join(target, "b.cdg"), "graphics");
  await suite.host().invoke("scan_drive", { path: source });
  await suite.host().invoke("scan_drive", { path: target });
  const output = join(fixtures, "package out");

  const { page } = await suite.open({ storage: ONBOARDED });
  await openSyncView(page);
  await page.getByRole("tab", { name: "Sync Package" }).click();
  const sourceChoice = page.getByLabel("Source (copy from)");
  await sourceChoice.getByRole("option", { name: /^PKG SOURCE — / }).waitFor({ state: "attached" });
  const label = async (choice: typeof sourceChoice, name: string) =>
    (await choice.getByRole("option", { name: new RegExp(`^${name} — `) }).textContent()) ?? "";
  await sourceChoice.selectOption({ label: await label(sourceChoice, "PKG SOURCE") });
  const targetChoice = page.getByLabel("Target (missing from)");
  await targetChoice.selectOption({ label: await label(targetChoice, "PKG TARGET") });
  await page.getByRole("button", { name: "Preview Package" }).click();
  const preview = page.getByRole("region", { name: "Sync Package Preview" });
  await preview.getByText("1 missing file marked corrupt is left out of the package.").waitFor();

  await rm(join(source, "gone.mp3"));
  await suite.host().queueDialogAnswer(output);
  await preview.getByRole("button", { name: "Build Package (select output folder)" }).click();
  const built = page.getByRole("region", { name: "Package Built" });
  await built.getByText("Files Copied: 1", { exact: true }).waitFor();
  await built.getByText("Failed: 1", { exact: true }).waitFor();
  await built.getByText("1 missing file marked corrupt is left out of the package.").waitFor();
  const failed = built.getByRole("region", { name: "Failed files" });
  await failed.getByText(join(source, "gone.mp3"), { exact: true }).waitFor();
  await failed.getByText("No such file or directory (os error 2)", { exact: true }).waitFor();
  expect(await failed.getByRole("listitem").count()).toBe(1);
  expect(await readFile(join(output, "a.mp3"), "utf8")).toBe(song);
  expect(await page.getByRole("alert").count()).toBe(0);
});
