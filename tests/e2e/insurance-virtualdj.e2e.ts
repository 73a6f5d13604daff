// The insurance view's VirtualDJ panel against the real check_virtualdj: a
// drive with a VirtualDJ folder shows what the folder holds and the check's
// warnings; a drive without one says so, even when the user's own
// Documents/VirtualDJ exists.
import { mkdir, mkdtemp, rm, truncate, writeFile } from "node:fs/promises";
import { tmpdir } from "node:os";
import { join } from "node:path";
import type { Page } from "playwright-core";
import { afterAll, beforeAll, expect, test } from "vitest";
import { ONBOARDED } from "./support/browser";
import { openFromPalette } from "./support/palette";
import { useSuite } from "./support/suite";

const suite = useSuite();

const WITH_VDJ = "VDJ GIG DRIVE";
const WITHOUT_VDJ = "PLAIN DRIVE";
// 60 MiB, above the 50 MiB at which the check warns; sparse, so nothing is written.
const DATABASE_BYTES = 60 * 1024 * 1024;

let fixtures: string;

beforeAll(async () => {
  fixtures = await mkdtemp(join(tmpdir(), "velmaris-e2e-virtualdj-"));
  const folder = join(fixtures, WITH_VDJ, "VirtualDJ");
  await mkdir(join(folder, "Playlists", "Sets.m3u"), { recursive: true });
  await mkdir(join(folder, "History"));
  await writeFile(join(folder, "database.xml"), "");
  await truncate(join(folder, "database.xml"), DATABASE_BYTES);
  await writeFile(join(folder, "settings.xml"), "<settings/>");
  for (const name of ["Friday.M3U", "Wedding.pls", "notes.txt", ".m3u"]) {
    await writeFile(join(folder, "Playlists", name), "");
  }
  await writeFile(join(fixtures, WITH_VDJ, "track.mp3"), "");
  await mkdir(join(fixtures, WITHOUT_VDJ));
  await writeFile(join(fixtures, WITHOUT_VDJ, "song.mp3"), "");
});

afterAll(async () => {
  await rm(fixtures, { recursive: true, force: true });
});

/** Opens the insurance view through the palette and generates the report of `drive`. */
async function generateReport(page: Page, drive: string): Promise<void> {
  await openFromPalette(page, "insurance", /Insurance/);
  await page.getByRole("heading", { level: 1, name: "Insurance & Hardware" }).waitFor();

  const choice = page.getByLabel("Select Drive Profile");
  const option = choice.locator("option", { hasText: `${drive} — ` });
  await option.waitFor({ state: "attached" });
  await choice.selectOption((await option.getAttribute("value")) ?? "");
  await page.getByRole("button", { name: "Generate Report" }).click();
  await page.getByRole("region", { name: "Insurance Report" }).waitFor();
  // The side panels' calls run after the report; Generate is enabled again once they are done.
  await page.getByRole("button", { name: "Generate Report", disabled: false }).waitFor();
}

beforeAll(async () => {
  for (const drive of [WITH_VDJ, WITHOUT_VDJ]) {
    await suite.host().invoke("scan_drive", { path: join(fixtures, drive) });
  }
  // The user's own VirtualDJ folder, which only the check's details mention.
  await mkdir(join(suite.host().home, "Documents", "VirtualDJ"), { recursive: true });
});

test("a drive with a VirtualDJ folder shows its database, playlists, settings and warnings", async () => {
  const { page } = await suite.open({ storage: ONBOARDED });
  await generateReport(page, WITH_VDJ);

  const panel = page.getByRole("region", { name: "VirtualDJ Detection" });
  await panel.getByText("FOUND", { exact: true }).waitFor();
  await panel.getByText(join(fixtures, WITH_VDJ, "VirtualDJ"), { exact: true }).waitFor();
  await panel.getByText("Database: 60.0 MB", { exact: true }).waitFor();
  await panel.getByText("Playlists: 3", { exact: true }).waitFor();
  await panel.getByText("Settings: Yes", { exact: true }).waitFor();
  expect(await panel.locator("p").allInnerTexts()).toEqual([
    "WARNING: If you rename or move folders on this drive, VirtualDJ database paths will break. Re-analyze in VirtualDJ after any structural changes.",
    "Large database (60 MB) — VirtualDJ may take time to load",
  ]);
  expect(await page.getByRole("alert").count()).toBe(0);
});

test("a drive without a VirtualDJ folder says none was found", async () => {
  const { page } = await suite.open({ storage: ONBOARDED });
  await generateReport(page, WITHOUT_VDJ);

  const panel = page.getByRole("region", { name: "VirtualDJ Detection" });
  await panel.getByText("No VirtualDJ database found on this drive.", { exact: true }).waitFor();
  expect(await panel.getByText("FOUND", { exact: true }).count()).toBe(0);
  expect(await page.getByRole("alert").count()).toBe(0);
});
