// The Drive Profiles view against the real export and import commands: an
// export file imported through the open dialog is listed and reaches the
// dashboard, a scan exported through the save dialog lands in the chosen
// file, and "Re-scan All" passes over an imported profile's path. The tests
// share one data folder and run in order.
import { mkdtemp, readFile, rm, writeFile } from "node:fs/promises";
import { tmpdir } from "node:os";
import { join } from "node:path";
import type { Page } from "playwright-core";
import { afterAll, beforeAll, describe, expect, test } from "vitest";
import { ONBOARDED } from "./support/browser";
import { makeTree } from "./support/fixtures";
import { useSuite } from "./support/suite";

const suite = useSuite();

let fixtures: string;
let exportTree: string;

beforeAll(async () => {
  fixtures = await mkdtemp(join(tmpdir(), "velmaris-e2e-profiles-"));
  exportTree = join(fixtures, "EXPORT DRIVE");
  await makeTree(exportTree, 1, 12);
});

afterAll(async () => {
  await rm(fixtures, { recursive: true, force: true });
});

interface ExportedFile {
  filename: string;
  extension: string;
  size_bytes: number;
  media_type: string;
  artist: string | null;
  title: string | null;
  brand: string | null;
}

/** Writes a profile export file as another machine would have made it. */
async function writeExport(name: string, driveName: string, scanId: string, scannedAt: string, files: ExportedFile[]): Promise<string> {
  const path = join(fixtures, name);
  const profile = {
    version: "1.0",
    drive_name: driveName,
    scan_id: scanId,
    total_files: files.length,
    total_size_bytes: files.reduce((sum, file) => sum + file.size_bytes, 0),
    karaoke_count: files.filter((file) => file.media_type === "karaoke").length,
    music_video_count: files.filter((file) => file.media_type === "music_video").length,
    audio_count: files.filter((file) => file.media_type === "audio").length,
    scanned_at: scannedAt,
    exported_at: "2024-05-02T10:00:00+00:00",
    files,
  };
  await writeFile(path, JSON.stringify(profile, null, 2));
  return path;
}

const FIXTURE_FILES: ExportedFile[] = [
  { filename: "SC1 - Artist - Title.mp3", extension: "mp3", size_bytes: 1000, media_type: "karaoke", artist: "Artist", title: "Title", brand: "SC" },
  { filename: "Clip.mp4", extension: "mp4", size_bytes: 2000, media_type: "music_video", artist: null, title: null, brand: null },
];

async function openDriveProfiles(page: Page): Promise<void> {
  await page.getByRole("navigation", { name: "Main navigation" }).waitFor();
  await page.keyboard.press("Control+d");
  await page.getByRole("heading", { level: 1, name: "Drive Profiles" }).waitFor();
}

const profileCard = (page: Page, driveName: string) =>
  page.getByRole("list", { name: "Profiles" }).getByRole("listitem", { name: driveName, exact: true });

/** The figure under `label` on a profile card. */
async function figure(page: Page, driveName: string, label: string): Promise<string> {
  const term = profileCard(page, driveName).getByRole("term").filter({ hasText: label });
  return term.locator("xpath=following-sibling::dd[1]").innerText();
}

async function lastDialog(command: string): Promise<unknown> {
  const calls = (await suite.host().recorded()).filter((call) => call.command === command);
  return calls.at(-1)?.args;
}

describe("drive profiles", () => {
  test("an imported export file is listed and shows on the dashboard", async () => {
    const file = await writeExport("fixture-export.json", "FIXTURE DRIVE", "0b8f7c8e-4a57-4c1e-9d3a-1f2e3d4c5b6a", "2024-05-01T09:30:00Z", FIXTURE_FILES);
    const { page } = await suite.open({ storage: ONBOARDED });
    await openDriveProfiles(page);
    await page.getByText("No drive profiles yet.").waitFor();

    await suite.host().queueDialogAnswer(file);
    await page.getByRole("button", { name: "Import" }).click();
    await page.locator("[data-toast-type=success]").getByText("Imported 2 files from FIXTURE DRIVE").waitFor();
    expect(await lastDialog("plugin:dialog|open")).toMatchObject({
      multiple: false,
      filters: [{ name: "JSON", extensions: ["json"] }],
    });

    const card = profileCard(page, "FIXTURE DRIVE (imported)");
    await card.waitFor();
    await card.getByText("imported", { exact: true }).waitFor();
    await card.getByText("2024-05-01 09:30:00", { exact: true }).waitFor();
    await card.getByText(/^\d+mo ago$/).waitFor();
    expect(await figure(page, "FIXTURE DRIVE (imported)", "Total")).toBe("2");
    expect(await figure(page, "FIXTURE DRIVE (imported)", "Size")).toBe("2.9 KB");
    expect(await figure(page, "FIXTURE DRIVE (imported)", "Karaoke")).toBe("1");
    expect(await figure(page, "FIXTURE DRIVE (imported)", "Videos")).toBe("1");
    expect(await figure(page, "FIXTURE DRIVE (imported)", "Corrupt")).toBe("0");
    expect(await page.getByRole("alert").count()).toBe(0);

    await page.keyboard.press("1");
    const dashboard = page.getByRole("region", { name: "Dashboard" });
    const activity = dashboard.getByRole("region", { name: "Drive Activity" });
    await activity.getByText("FIXTURE DRIVE (imported)").waitFor();
    await dashboard.getByText(/^FIXTURE DRIVE \(imported\) hasn't been scanned in \d+ days\./).waitFor();
    const chip = dashboard.getByRole("region", { name: "Scan Timeline" }).getByRole("button");
    expect(await chip.innerText()).toMatch(/^FIXTURE DRIVE \(imported\) \d+ days ago \(stale!\)$/);
    expect(await dashboard.getByRole("region", { name: "Drive Leaderboard" }).count()).toBe(0);
  });

  test("a cancelled import dialog changes nothing", async () => {
    const { page } = await suite.open({ storage: ONBOARDED });
    await openDriveProfiles(page);
    await profileCard(page, "FIXTURE DRIVE (imported)").waitFor();
    const before = (await suite.host().recorded()).length;
    await suite.host().queueDialogAnswer(null);
    await page.getByRole("button", { name: "Import" }).click();
    await expect.poll(async () => (await suite.host().recorded()).length).toBe(before + 1);
    await expect.poll(() => page.getByRole("button", { name: "Import" }).isEnabled()).toBe(true);
    expect(await page.getByRole("alert").count()).toBe(0);
    expect(await page.locator("[data-toast-type]").count()).toBe(0);
    expect(await page.getByRole("list", { name: "Profiles" }).getByRole("listitem").count()).toBe(1);
  });

  test("an import the native side refuses shows its text", async () => {
    const file = join(fixtures, "not-an-export.json");
    await writeFile(file, '{"version": "1.0"} trailing');
    const { page } = await suite.open({ storage: ONBOARDED });
    await openDriveProfiles(page);
    await suite.host().queueDialogAnswer(file);
    await page.getByRole("button", { name: "Import" }).click();
    const alert = page.getByRole("alert");
    await alert.waitFor();
    expect(await alert.innerText()).toMatch(/^Parse error: /);
    expect(await page.getByRole("list", { name: "Profiles" }).getByRole("listitem").count()).toBe(1);
  });

  test("Export writes the scan to the chosen file, which imports back", async () => {
    await suite.host().invoke("scan_drive", { path: exportTree });
    const output = join(fixtures, "exported.json");
    const { page } = await suite.open({ storage: ONBOARDED });
    await openDriveProfiles(page);

    await suite.host().queueDialogAnswer(output);
    await profileCard(page, "EXPORT DRIVE").getByRole("button", { name: "Export" }).click();
    await page.locator("[data-toast-type=success]").getByText(`Exported to ${output}`, { exact: true }).waitFor();
    expect(await lastDialog("plugin:dialog|save")).toMatchObject({
      defaultPath: "VELMARIS_Profile_EXPORT DRIVE.json",
      filters: [{ name: "JSON", extensions: ["json"] }],
    });
    const written = JSON.parse(await readFile(output, "utf8")) as { version: string; drive_name: string; files: ExportedFile[] };
    expect(written.version).toBe("1.0");
    expect(written.drive_name).toBe("EXPORT DRIVE");
    expect(written.files.map((file) => file.filename).sort()).toEqual(
      Array.from({ length: 12 }, (_, track) => `SC0${track} - Artist 0 - Song ${track}.mp3`).sort(),
    );

    await suite.host().queueDialogAnswer(output);
    await page.getByRole("button", { name: "Import" }).click();
    await page.locator("[data-toast-type=success]").getByText("Imported 12 files from EXPORT DRIVE").waitFor();
    await profileCard(page, "EXPORT DRIVE (imported)").waitFor();
    expect(await figure(page, "EXPORT DRIVE (imported)", "Total")).toBe("12");
  });

  test("a cancelled save dialog writes nothing", async () => {
    const { page } = await suite.open({ storage: ONBOARDED });
    await openDriveProfiles(page);
    const before = (await suite.host().recorded()).length;
    await suite.host().queueDialogAnswer(null);
    await profileCard(page, "EXPORT DRIVE").getByRole("button", { name: "Export" }).click();
    await expect.poll(async () => (await suite.host().recorded()).length).toBe(before + 1);
    expect(await page.getByRole("alert").count()).toBe(0);
    expect(await page.locator("[data-toast-type]").count()).toBe(0);
  });

  // An imported profile newer than every local scan comes first in the list:
  // were its path not passed over, the first scan asked for would be its own.
  test("Re-scan All passes over imported profiles and scans the drives of this machine", async () => {
    const file = await writeExport("future-export.json", "FUTURE DRIVE", "5d0c3e2a-8b7f-4e61-a2c9-7f1e0d9b8a76", "2999-01-01 00:00:00", FIXTURE_FILES);
    await suite.host().invoke("import_drive_profile", { filePath: file });
    const { page } = await suite.open({ storage: ONBOARDED });
    const scans: string[] = [];
    page.on("request", (request) => {
      if (request.url().endsWith("/ipc/scan_drive")) scans.push(request.postData() ?? "");
    });
    const dashboard = page.getByRole("region", { name: "Dashboard" });
    await dashboard.getByRole("region", { name: "Drive Leaderboard" }).waitFor();

    const [response] = await Promise.all([
      page.waitForResponse((answer) => answer.url().endsWith("/ipc/scan_drive")),
      dashboard.getByRole("button", { name: /^Re-scan All/ }).click(),
    ]);
    expect(response.status()).toBe(200);
    expect(JSON.parse(scans[0] ?? "null")).toEqual({ path: exportTree });
  });
});
