// Watch folders in the Automation view against the real commands: a folder
// added through the folder dialog (answered through the host's queue) gets
// its name as label, a check of the empty folder finds nothing, a media file
// dropped in is listed by the next check, and the tab shows the stored count
// and check time when it opens again.
import { mkdir, mkdtemp, rm, utimes, writeFile } from "node:fs/promises";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { afterAll, beforeAll, expect, test } from "vitest";
import { ONBOARDED } from "./support/browser";
import { openFromPalette } from "./support/palette";
import { useSuite } from "./support/suite";

const suite = useSuite();

let fixtures: string;

beforeAll(async () => {
  fixtures = await mkdtemp(join(tmpdir(), "velmaris-e2e-watch-"));
});

afterAll(async () => {
  await rm(fixtures, { recursive: true, force: true });
});

test("a watch folder is added with its folder's name and Check Now lists a media file dropped in", async () => {
  const folder = join(fixtures, "Incoming");
  await mkdir(folder);
  const { page } = await suite.open({ storage: ONBOARDED });
  await openFromPalette(page, "Automation");
  await page.getByRole("heading", { level: 1, name: "Automation" }).waitFor();
  await page.getByRole("tab", { name: "Watch Folders" }).click();
  const tab = page.getByRole("tabpanel", { name: "Watch Folders" });
  await tab.getByText("No watch folders configured.").waitFor();

  await tab.getByRole("button", { name: "Add Folder" }).click();
  await suite.host().queueDialogAnswer(folder);
  await tab.getByRole("button", { name: "Select Folder" }).click();
  const card = tab.getByRole("listitem", { name: "Incoming" });
  await card.getByText(folder, { exact: true }).waitFor();
  expect(await tab.getByLabel("Label").count()).toBe(0); // the form closed

  await card.getByRole("button", { name: "Check Now" }).click();
  await card.getByText("No new files detected.").waitFor();

  // Modified an hour from now: later than the check just made, whatever the
  // file system's time granularity.
  const later = new Date(Date.now() + 3_600_000);
  for (const [name, bytes] of [["Song - Artist.mp3", 2048], ["notes.txt", 10]] as const) {
    await writeFile(join(folder, name), Buffer.alloc(bytes, 0x41));
    await utimes(join(folder, name), later, later);
  }
  await card.getByRole("button", { name: "Check Now" }).click();
  const found = card.getByLabel("New files");
  await found.getByText("Song - Artist.mp3", { exact: true }).waitFor();
  expect(await found.getByRole("listitem").allTextContents()).toEqual(["Song - Artist.mp32.0 KB"]);
  expect(await card.getByText("No new files detected.").count()).toBe(0);

  // Opened again, the tab shows what the last check stored.
  await page.getByRole("tab", { name: "Quarantine Rules" }).click();
  await page.getByRole("tab", { name: "Watch Folders" }).click();
  const reloaded = page.getByRole("tabpanel", { name: "Watch Folders" }).getByRole("listitem", { name: "Incoming" });
  await reloaded.getByText("1 new", { exact: true }).waitFor();
  await reloaded.getByText(/^Last checked: /).waitFor();
  expect(await reloaded.getByLabel("New files").count()).toBe(0);

  const stored = (await suite.host().invoke("get_watch_folders", {})) as { label: string; new_files_count: number }[];
  expect(stored.map((entry) => [entry.label, entry.new_files_count])).toEqual([["Incoming", 1]]);
});
