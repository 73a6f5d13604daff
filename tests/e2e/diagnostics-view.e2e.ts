// The Drive Health view against the real commands: the frame and its tabs,
// the profile list that fails, the mounted drives (in namespaces where
// fixture folders are the only drives) and the list that cannot be read, a
// changelog between two scans the test made, format upgrades, duplicates by
// name and by content, each with its failure shown, and a tab left while its
// call runs.
import { createHash } from "node:crypto";
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { mkdir, rm, truncate, writeFile } from "node:fs/promises";
import { tmpdir } from "node:os";
import { dirname, join } from "node:path";
import type { Page } from "playwright-core";
import { afterAll, beforeAll, describe, expect, test } from "vitest";
import { ONBOARDED } from "./support/browser";
import { inNamespaces, namespacesAllowed } from "./support/namespaces";
import { useSuite } from "./support/suite";

const TABS = ["Drive Health", "Changelog", "Format Upgrades", "Duplicates", "Content Dupes", "Speed Test", "Small Files", "VirtualDJ"];

const fixtures = mkdtempSync(join(tmpdir(), "velmaris-e2e-diagnostics-"));

afterAll(() => {
  rmSync(fixtures, { recursive: true, force: true });
});

/** Files of `size` bytes, each filled with its own byte (so equal sizes differ in content) unless `fill` is given. */
async function writeFiles(root: string, files: Readonly<Record<string, number>>, fill?: string): Promise<void> {
  for (const [file, size] of Object.entries(files)) {
    const path = join(root, file);
    await mkdir(dirname(path), { recursive: true });
    await writeFile(path, Buffer.alloc(size, fill ?? file));
  }
}

/** Sparse files of `size` bytes: large enough for video extensions, nothing written. */
async function sparseFiles(root: string, files: Readonly<Record<string, number>>): Promise<void> {
  for (const [file, size] of Object.entries(files)) {
    const path = join(root, file);
    await mkdir(dirname(path), { recursive: true });
    await writeFile(path, "");
    await truncate(path, size);
  }
}

const view = (page: Page) => page.getByRole("region", { name: "Drive Health" });
const panel = (page: Page) => view(page).getByRole("tabpanel");
const tab = (page: Page, name: string) => view(page).getByRole("tab", { name, exact: true });

async function openDiagnostics(page: Page): Promise<void> {
  await page.getByRole("navigation", { name: "Main navigation" }).waitFor();
  await page.keyboard.press("6");
  await view(page).getByRole("heading", { level: 1, name: "Diagnostics" }).waitFor();
}

async function openTab(page: Page, name: string): Promise<void> {
  await tab(page, name).click();
  await view(page).getByRole("tab", { name, exact: true, selected: true }).waitFor();
}

async function optionTexts(page: Page, label: string): Promise<string[]> {
  return panel(page).getByLabel(label, { exact: true }).locator("option").allInnerTexts();
}

/** Chooses the drive whose option starts with `drive` (the option texts carry figures after the name). */
async function chooseDrive(page: Page, label: string, drive: string): Promise<void> {
  const select = panel(page).getByLabel(label, { exact: true });
  await expect.poll(async () => (await select.locator("option").allInnerTexts()).some((text) => text.startsWith(`${drive} — `))).toBe(true);
  const option = (await select.locator("option").allInnerTexts()).find((text) => text.startsWith(`${drive} — `)) ?? "";
  await select.selectOption({ label: option });
}

describe("with the fixture drives scanned", () => {
  const suite = useSuite();
  const CHANGES = "CHANGE DRIVE";
  const FORMATS = "FORMAT DRIVE";
  const DUPES = "DUPES DRIVE";
  const CLEAN = "CLEAN DRIVE";
  const MP3G = "MP3G DRIVE";
  // A name that is its own database file name.
  const BROKEN = "BROKEN";
  const root = join(fixtures, "scanned");
  const scan = (drive: string) => suite.host().invoke("scan_drive", { path: join(root, drive) });
  const profilesDir = () => join(suite.host().home, ".velmaris", "profiles");

  beforeAll(async () => {
    // The changelog's drive, scanned twice: removed.cdg goes, added.cdg and
    // added2.cdg come, grow.cdg gains 2 KB, shrink.cdg loses 2 KB, same.cdg stays.
    const changes = join(root, CHANGES);
    await writeFiles(changes, { "Karaoke/same.cdg": 3072, "Karaoke/grow.cdg": 2048, "Karaoke/shrink.cdg": 4096, "Old/removed.cdg": 5120 });
    await scan(CHANGES);
    await rm(join(changes, "Old"), { recursive: true });
    await writeFiles(changes, { "Karaoke/grow.cdg": 4096, "Karaoke/shrink.cdg": 2048, "New/added.cdg": 1536, "New/added2.cdg": 1536 });
    await scan(CHANGES);

    // One song as .mpg and .mp4 (mp4 ranks higher); one without an artist as .wma and .mp3.
    await sparseFiles(join(root, FORMATS), {
      "Videos/Marlow Vane - Paper Lanterns.mpg": 600 * 1024,
      "Karaoke/Marlow Vane - Paper Lanterns.mp4": 700 * 1024,
      "Audio/Quiet Orchard.wma": 60 * 1024,
      "Audio/Quiet Orchard.mp3": 80 * 1024,
    });
    await scan(FORMATS);

    // Name duplicates: same.cdg in two folders (3 KB wasted), other.cdg in two (1 KB wasted).
    // Content duplicates: the two other.cdg copies, and one song under two names.
    const dupes = join(root, DUPES);
    await writeFiles(dupes, { "A/same.cdg": 2048, "B/same.cdg": 3072 });
    await writeFiles(dupes, { "A/other.cdg": 1024, "C/other.cdg": 1024 }, "o");
    await writeFiles(dupes, { "Songs/Lumen Harbor - Glass Meadow.cdg": 1500, "Songs/Lumen Harbor - Glass Meadow (HQ).cdg": 1500 }, "g");
    await scan(DUPES);

    // Two MP3+G tracks (the .cdg is the graphics half of its .mp3); only the
    // second song is kept in another format as well, as a video.
    await sparseFiles(join(root, MP3G), {
      "Karaoke/Artist One - First Song.mp3": 80 * 1024,
      "Karaoke/Artist One - First Song.cdg": 20 * 1024,
      "Karaoke/Singer Two - Second Song.mp3": 80 * 1024,
      "Karaoke/Singer Two - Second Song.cdg": 20 * 1024,
      "Videos/Singer Two - Second Song.mp4": 700 * 1024,
    });
    await scan(MP3G);

    await writeFiles(join(root, CLEAN), { "Karaoke/one.cdg": 1100, "Karaoke/two.cdg": 1200 });
    await scan(CLEAN);
    await writeFiles(join(root, BROKEN), { "Karaoke/one.cdg": 1100 });
    await scan(BROKEN);
  });

  test("the frame: heading, line, the eight tabs in order with Drive Health active; a tab's choices go when it is left", async () => {
    const { page } = await suite.open({ storage: ONBOARDED });
    await openDiagnostics(page);
    await view(page).getByText("Drive health, changelog, format upgrades, and duplicates", { exact: true }).waitFor();
    expect(await view(page).getByRole("tab").allInnerTexts()).toEqual(TABS);
    expect(await view(page).getByRole("tab", { selected: true }).allInnerTexts()).toEqual(["Drive Health"]);

    await openTab(page, "Duplicates");
    await chooseDrive(page, "Select Drive Profile", DUPES);
    await openTab(page, "Format Upgrades");
    expect(await view(page).getByRole("tab", { selected: true }).allInnerTexts()).toEqual(["Format Upgrades"]);
    await openTab(page, "Duplicates");
    const choice = panel(page).getByLabel("Select Drive Profile", { exact: true });
    expect(await choice.evaluate((element) => (element as HTMLSelectElement).value)).toBe("");
  });

  test("Changelog: two scans of one drive, with the files added, removed, grown and shrunk", async () => {
    const { page } = await suite.open({ storage: ONBOARDED });
    await openDiagnostics(page);
    await openTab(page, "Changelog");
    await panel(page).getByText("Compare two scans of the same drive to see what changed.").waitFor();
    const previous = panel(page).getByLabel("Previous Scan", { exact: true });
    expect(await previous.isDisabled()).toBe(true);
    expect(await panel(page).getByRole("button", { name: "Generate Changelog" }).isDisabled()).toBe(true);

    await chooseDrive(page, "Current Scan", CHANGES);
    expect((await optionTexts(page, "Current Scan")).find((text) => text.startsWith(CHANGES))).toMatch(/ \(5 files\)$/);
    // The earlier scan of the drive: 4 files; the current one is not offered.
    await expect.poll(() => optionTexts(page, "Previous Scan")).toHaveLength(2);
    const [placeholder, earlier = ""] = await optionTexts(page, "Previous Scan");
    expect(placeholder).toBe("Select earlier scan...");
    expect(earlier).toMatch(/ \(4 files\)$/);
    await previous.selectOption({ label: earlier });
    await panel(page).getByRole("button", { name: "Generate Changelog" }).click();

    await panel(page).getByText("2 files added, 1 files removed, 2 files modified", { exact: true }).waitFor();
    const tiles = panel(page).getByRole("group", { name: "Changes" });
    // Net: 3.0 KB added, 5.0 KB removed, +2.0 KB and -2.0 KB modified: 2.0 KB less, shown without its sign.
    expect((await tiles.innerText()).split("\n")).toEqual([
      "ADDED", "2", "+3.0 KB",
      "REMOVED", "1", "-5.0 KB",
      "MODIFIED", "2",
      "NET CHANGE", "+1", "2.0 KB",
    ]);

    const modified = panel(page).getByRole("button", { name: "Files Modified (2)" });
    const added = panel(page).getByRole("button", { name: "Files Added (2)" });
    await added.click();
    expect(await panel(page).getByRole("list", { name: "Files Added (2)" }).getByRole("listitem").allInnerTexts()).toEqual([
      "added.cdg\nkaraoke — 1.5 KB",
      "added2.cdg\nkaraoke — 1.5 KB",
    ]);
    await modified.click();
    // Only one list open at a time.
    expect(await added.getAttribute("aria-expanded")).toBe("false");
    expect(await panel(page).getByRole("list", { name: "Files Added (2)" }).count()).toBe(0);
    const rows = await panel(page).getByRole("list", { name: "Files Modified (2)" }).getByRole("listitem").allInnerTexts();
    expect(rows.sort()).toEqual(["grow.cdg\n2.0 KB -> 4.0 KB (+2.0 KB)", "shrink.cdg\n4.0 KB -> 2.0 KB (-2.0 KB)"]);
    await panel(page).getByRole("button", { name: "Files Removed (1)" }).click();
    expect(await panel(page).getByRole("list", { name: "Files Removed (1)" }).innerText()).toBe("removed.cdg\nkaraoke — 5.0 KB");
  });

  test("Changelog: a previous scan deleted meanwhile shows the command's failure under the button", async () => {
    const { page } = await suite.open({ storage: ONBOARDED });
    await openDiagnostics(page);
    await openTab(page, "Changelog");
    await chooseDrive(page, "Current Scan", CHANGES);
    await expect.poll(() => optionTexts(page, "Previous Scan")).toHaveLength(2);
    const previous = panel(page).getByLabel("Previous Scan", { exact: true });
    await previous.selectOption({ index: 1 });
    const previousId = await previous.inputValue();
    await suite.host().invoke("delete_scan", { scanId: previousId, driveName: CHANGES });
    await panel(page).getByRole("button", { name: "Generate Changelog" }).click();
    await panel(page).getByRole("alert").getByText(/^Previous scan not found: /).waitFor();
    expect(await panel(page).getByRole("group", { name: "Changes" }).count()).toBe(0);
  });

  test("Format Upgrades: the groups, their chips and the best format; a clean drive says so", async () => {
    const { page } = await suite.open({ storage: ONBOARDED });
    await openDiagnostics(page);
    await openTab(page, "Format Upgrades");
    await chooseDrive(page, "Select Drive Profile", FORMATS);
    expect((await optionTexts(page, "Select Drive Profile")).find((text) => text.startsWith(FORMATS))).toBe(`${FORMATS} — 4 files (1.4 MB)`);
    await panel(page).getByRole("button", { name: "Detect Format Upgrades" }).click();

    const totals = panel(page).getByRole("group", { name: "Format upgrade totals" });
    await totals.waitFor();
    expect((await totals.innerText()).split("\n")).toEqual(["FORMAT GROUPS", "2", "TOTAL VARIANTS", "4"]);
    const rows = (await panel(page).getByRole("table", { name: "Format groups" }).getByRole("row").allInnerTexts()).map((row) =>
      row.replace(/\s+/g, " ").trim(),
    );
    expect(rows[0]).toBe("Song Formats Best");
    expect(rows.slice(1).sort()).toEqual([
      "Marlow Vane Paper Lanterns .mp4 (700.0 KB) .mpg (600.0 KB) .mp4",
      "quiet orchard .mp3 (80.0 KB) .wma (60.0 KB) .mp3",
    ]);

    await chooseDrive(page, "Select Drive Profile", CLEAN);
    expect(await panel(page).getByRole("group", { name: "Format upgrade totals" }).count()).toBe(0);
    await panel(page).getByRole("button", { name: "Detect Format Upgrades" }).click();
    await panel(page).getByText("No format duplicates found. Your library is clean!", { exact: true }).waitFor();
  });

  test("Format Upgrades: an MP3+G pair is one track, not two formats; its song forms a group only with another format", async () => {
    const { page } = await suite.open({ storage: ONBOARDED });
    await openDiagnostics(page);
    await openTab(page, "Format Upgrades");
    await chooseDrive(page, "Select Drive Profile", MP3G);
    await panel(page).getByRole("button", { name: "Detect Format Upgrades" }).click();

    const totals = panel(page).getByRole("group", { name: "Format upgrade totals" });
    await totals.waitFor();
    expect((await totals.innerText()).split("\n")).toEqual(["FORMAT GROUPS", "1", "TOTAL VARIANTS", "2"]);
    const rows = (await panel(page).getByRole("table", { name: "Format groups" }).getByRole("row").allInnerTexts()).map((row) =>
      row.replace(/\s+/g, " ").trim(),
    );
    expect(rows).toEqual(["Song Formats Best", "Singer Two Second Song .mp4 (700.0 KB) .mp3 (80.0 KB) .mp4"]);
  });

  test("Duplicates: largest waste first, the tiles, one group folded out at a time", async () => {
    const { page } = await suite.open({ storage: ONBOARDED });
    await openDiagnostics(page);
    await openTab(page, "Duplicates");
    await chooseDrive(page, "Select Drive Profile", DUPES);
    await panel(page).getByRole("button", { name: "Find Duplicates" }).click();

    const totals = panel(page).getByRole("group", { name: "Duplicate totals" });
    await totals.waitFor();
    expect((await totals.innerText()).split("\n")).toEqual(["DUPLICATE GROUPS", "2", "TOTAL COPIES", "4", "WASTED SPACE", "4.0 KB"]);
    const groups = panel(page).getByRole("list", { name: "Duplicate groups" });
    const buttons = groups.getByRole("button");
    expect((await buttons.allInnerTexts()).map((text) => text.replace(/\s+/g, " ").trim())).toEqual([
      "same.cdg 2 copies 3.0 KB wasted",
      "other.cdg 2 copies 1.0 KB wasted",
    ]);

    await buttons.nth(0).click();
    const sameCopies = panel(page).getByRole("list", { name: "Copies of same.cdg" });
    expect((await sameCopies.getByRole("listitem").allInnerTexts()).sort()).toEqual([
      `${join(root, DUPES, "A", "same.cdg")}\n2.0 KB`,
      `${join(root, DUPES, "B", "same.cdg")}\n3.0 KB`,
    ]);
    await buttons.nth(1).click();
    await panel(page).getByRole("list", { name: "Copies of other.cdg" }).waitFor();
    expect(await sameCopies.count()).toBe(0);

    await chooseDrive(page, "Select Drive Profile", CLEAN);
    await panel(page).getByRole("button", { name: "Find Duplicates" }).click();
    await panel(page).getByText("No cross-folder duplicates found!", { exact: true }).waitFor();
  });

  test("Content Dupes: the figures, the digest and the best copy of each group", async () => {
    const { page } = await suite.open({ storage: ONBOARDED });
    await openDiagnostics(page);
    await openTab(page, "Content Dupes");
    await panel(page).getByText(/^Find files with identical content using MD5 checksums — catches duplicates even when filenames differ/).waitFor();
    await chooseDrive(page, "Drive", DUPES);
    expect((await optionTexts(page, "Drive")).find((text) => text.startsWith(DUPES))).toBe(`${DUPES} — 6 files`);
    await panel(page).getByRole("button", { name: "Find Content Dupes" }).click();

    const totals = panel(page).getByRole("group", { name: "Content duplicate totals" });
    await totals.waitFor();
    expect((await totals.innerText()).split("\n")).toEqual([
      "DUPLICATE GROUPS", "2", "EXTRA COPIES", "2", "WASTED SPACE", "2.5 KB", "FILES SCANNED", "6",
    ]);
    const md5 = (fill: string, size: number) => createHash("md5").update(Buffer.alloc(size, fill)).digest("hex");
    const groups = panel(page).getByRole("list", { name: "Content duplicate groups" }).locator(":scope > li");
    const texts = (await groups.allInnerTexts()).map((text) => text.split("\n").filter((line) => line !== ""));
    const byHash = new Map(texts.map((lines) => [lines[0], lines]));
    const song = byHash.get(`MD5: ${md5("g", 1500).slice(0, 12)}...`);
    expect(song?.[1]).toBe("1.5 KB wasted");
    expect(song?.[2]).toBe("BEST");
    expect(song?.slice(3).join(" ")).toMatch(/^Lumen Harbor - Glass Meadow( \(HQ\))?\.cdg \.cdg 1\.5 KB Q:\d+ Lumen Harbor/);
    const other = byHash.get(`MD5: ${md5("o", 1024).slice(0, 12)}...`);
    expect(other?.slice(1, 4)).toEqual(["1.0 KB wasted", "BEST", "other.cdg"]);
    expect(await panel(page).getByText("BEST", { exact: true }).count()).toBe(2);

    await chooseDrive(page, "Drive", CLEAN);
    await panel(page).getByRole("button", { name: "Find Content Dupes" }).click();
    await panel(page).getByText("No content duplicates found!", { exact: true }).waitFor();
    await panel(page).getByText("All files have unique content.", { exact: true }).waitFor();
  });

  test("an unreadable profile database: each analysis tab, and the Changelog's list of scans, shows the failure under its button", async () => {
    const { page } = await suite.open({ storage: ONBOARDED });
    await openDiagnostics(page);
    // The list is read when the view opens; the database is spoilt after.
    await openTab(page, "Format Upgrades");
    await chooseDrive(page, "Select Drive Profile", BROKEN);
    for (const suffix of ["", "-wal", "-shm"]) await rm(join(profilesDir(), `${BROKEN}.db${suffix}`), { force: true });
    // Longer than a page: SQLite takes a shorter file for an empty database.
    writeFileSync(join(profilesDir(), `${BROKEN}.db`), Buffer.alloc(16384, "not a database "));

    const failure = /^Failed to initialize schema: /;
    await panel(page).getByRole("button", { name: "Detect Format Upgrades" }).click();
    await expect.poll(() => panel(page).getByRole("alert").innerText()).toMatch(failure);
    for (const [name, label, button] of [
      ["Duplicates", "Select Drive Profile", "Find Duplicates"],
      ["Content Dupes", "Drive", "Find Content Dupes"],
    ] as const) {
      await openTab(page, name);
      await chooseDrive(page, label, BROKEN);
      await panel(page).getByRole("button", { name: button }).click();
      await expect.poll(() => panel(page).getByRole("alert").innerText()).toMatch(failure);
      expect(await panel(page).getByRole("button", { name: button }).isEnabled()).toBe(true);
    }
    // The Changelog reads the drive's scans as soon as its current scan is chosen.
    await openTab(page, "Changelog");
    await chooseDrive(page, "Current Scan", BROKEN);
    await expect.poll(() => panel(page).getByRole("alert").innerText()).toMatch(failure);
    expect(await optionTexts(page, "Previous Scan")).toEqual(["Select earlier scan..."]);
    await rm(join(profilesDir(), `${BROKEN}.db`), { force: true });
  });

  test("a tab left while its call runs: the answer shows in no other tab, and the tab opens fresh", async () => {
    const { page } = await suite.open({ storage: ONBOARDED });
    await openDiagnostics(page);
    await openTab(page, "Content Dupes");
    await chooseDrive(page, "Drive", DUPES);
    const answered = page.waitForResponse((response) => response.url().includes("/ipc/find_content_duplicates"));
    await panel(page).getByRole("button", { name: "Find Content Dupes" }).click();
    await openTab(page, "Changelog");
    const response = await answered;
    expect(response.status()).toBe(200);
    // Give the page the answer's turn: the tab that was left may not show it anywhere.
    await page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));
    expect(await view(page).getByRole("group", { name: "Content duplicate totals" }).count()).toBe(0);
    expect(await view(page).getByText(/^MD5: /).count()).toBe(0);
    await panel(page).getByText("Compare two scans of the same drive to see what changed.").waitFor();

    await openTab(page, "Content Dupes");
    expect(await panel(page).getByLabel("Drive", { exact: true }).inputValue()).toBe("");
    expect(await view(page).getByRole("group", { name: "Content duplicate totals" }).count()).toBe(0);
  });

  test("a profile list that fails leaves every drive choice with its placeholder and warns on the console", async () => {
    // A folder named like a database makes list_profiles fail.
    const trap = join(profilesDir(), "zz trap.db");
    await mkdir(trap);
    try {
      const { page } = await suite.open({ storage: ONBOARDED });
      const warnings: string[] = [];
      page.on("console", (message) => {
        if (message.type() === "warning") warnings.push(message.text());
      });
      await openDiagnostics(page);
      await expect.poll(() => warnings.some((text) => text.includes(`Failed to open ${trap}`))).toBe(true);
      await openTab(page, "Changelog");
      expect(await optionTexts(page, "Current Scan")).toEqual(["Select scan..."]);
      await openTab(page, "Format Upgrades");
      expect(await optionTexts(page, "Select Drive Profile")).toEqual(["Select a drive..."]);
      await openTab(page, "Content Dupes");
      expect(await optionTexts(page, "Drive")).toEqual(["Select drive..."]);
      expect(await view(page).getByRole("alert").count()).toBe(0);
    } finally {
      await rm(trap, { recursive: true, force: true });
    }
  });
});

const drives = join(fixtures, "drives");
mkdirSync(join(drives, "Gig Drive"), { recursive: true });
writeFileSync(join(drives, "Gig Drive", "song.cdg"), Buffer.alloc(2048, "s"));

describe.skipIf(!namespacesAllowed)("Drive Health with one drive mounted", () => {
  const suite = useSuite({ wrap: inNamespaces(drives) });

  test("one card per drive with its name, mount point, badge, usage and facts; Refresh reads again", async () => {
    const [drive] = (await suite.host().invoke("list_mounted_drives", {})) as {
      mount_point: string;
      volume_name: string;
      filesystem: string;
      disk_type: string;
      protocol: string;
      is_removable: boolean;
      health_status: string;
      used_percentage: number;
      warnings: string[];
    }[];
    expect(drive?.mount_point).toBe("/mnt/Gig Drive");
    if (drive === undefined) return;

    const { page } = await suite.open({ storage: ONBOARDED });
    await openDiagnostics(page);
    await panel(page).getByText("External drives detected on this system", { exact: true }).waitFor();
    const name = drive.volume_name === "" ? drive.mount_point : drive.volume_name;
    const card = panel(page).getByRole("list", { name: "Drives" }).getByRole("listitem", { name });
    await card.waitFor();
    expect(await panel(page).getByRole("list", { name: "Drives" }).locator(":scope > li").count()).toBe(1);
    const text = await card.innerText();
    const lines = text.split("\n").map((line) => line.trim());
    expect(text).toContain(drive.mount_point);
    const badge = ["Warning", "Critical"].includes(drive.health_status) ? drive.health_status : "Healthy";
    expect(text).toContain(badge);
    expect(text).toContain(`${Math.round(drive.used_percentage)}% of `);
    expect(lines).toContain(`Type: ${drive.disk_type}`.trim());
    expect(lines).toContain(`Protocol: ${drive.protocol}`.trim());
    expect(lines).toContain(`Filesystem: ${drive.filesystem}`.trim());
    expect(lines).toContain(`Removable: ${drive.is_removable ? "Yes" : "No"}`);
    for (const warning of drive.warnings) expect(text).toContain(warning);

    const refreshed = page.waitForResponse((response) => response.url().includes("/ipc/list_mounted_drives"));
    await panel(page).getByRole("button", { name: "Refresh" }).click();
    await refreshed;
    await card.waitFor();
  });
});

describe.skipIf(!namespacesAllowed)("Drive Health with no drive mounted", () => {
  const empty = join(fixtures, "no drives");
  mkdirSync(empty, { recursive: true });
  const suite = useSuite({ wrap: inNamespaces(empty) });

  test("says that no drive was detected", async () => {
    const { page } = await suite.open({ storage: ONBOARDED });
    await openDiagnostics(page);
    await panel(page).getByText("No external drives detected.", { exact: true }).waitFor();
    expect(await panel(page).getByRole("alert").count()).toBe(0);
  });
});

describe.skipIf(!namespacesAllowed)("Drive Health when the mount table cannot be read", () => {
  const suite = useSuite({ wrap: inNamespaces(drives, { hideProc: true }) });

  test("shows the failure in the danger box and no drive", async () => {
    const { page } = await suite.open({ storage: ONBOARDED });
    await openDiagnostics(page);
    await panel(page).getByRole("alert").getByText(/^Failed to list \/Volumes: /).waitFor();
    expect(await panel(page).getByText("No external drives detected.").count()).toBe(0);
    expect(await panel(page).getByRole("list", { name: "Drives" }).count()).toBe(0);
  });
});
