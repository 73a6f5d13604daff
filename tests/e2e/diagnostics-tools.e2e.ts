// The Drive Health view's Speed Test, Small Files and VirtualDJ tabs against
// the real backend: folders chosen through queued dialog answers, drives the
// test made and scanned, and each tab's failure shown as the command's text.
import { mkdir, mkdtemp, readFile, rm, stat, truncate, writeFile } from "node:fs/promises";
import { tmpdir } from "node:os";
import { join } from "node:path";
import type { Page } from "playwright-core";
import { afterAll, beforeAll, describe, expect, test } from "vitest";
import { ONBOARDED } from "./support/browser";
import { useSuite } from "./support/suite";

const suite = useSuite();

let fixtures: string;

beforeAll(async () => {
  fixtures = await mkdtemp(join(tmpdir(), "velmaris-e2e-diagnostics-tools-"));
});

afterAll(async () => {
  await rm(fixtures, { recursive: true, force: true });
});

/** Writes `files` (path under the root → bytes, or a size for a sparse file) below fixtures/`name`. */
async function makeTree(name: string, files: Record<string, string | number>): Promise<string> {
  const root = join(fixtures, name);
  await mkdir(root, { recursive: true });
  for (const [relative, content] of Object.entries(files)) {
    const path = join(root, relative);
    await mkdir(join(path, ".."), { recursive: true });
    if (typeof content === "string") {
      await writeFile(path, content);
    } else {
      await writeFile(path, "");
      await truncate(path, content);
    }
  }
  return root;
}

/** The rejection text of a command, as the page receives it. */
async function rejection(name: string, args: object): Promise<string> {
  try {
    await suite.host().invoke(name, args);
  } catch (error) {
    const match = /^\S+ answered 400: ([\s\S]*)$/.exec((error as Error).message);
    if (match !== null) return match[1] ?? "";
    throw error;
  }
  throw new Error(`${name} succeeded`);
}

/** Opens Drive Health from the sidebar's Tools group and the tab labelled `tab`. */
async function openTab(page: Page, tab: string): Promise<void> {
  const nav = page.getByRole("navigation", { name: "Main navigation" });
  // The Tools group starts closed.
  await nav.getByRole("button", { name: "Tools", exact: true }).click();
  await nav.getByRole("button", { name: "Drive Health", exact: true }).click();
  await page.getByRole("heading", { level: 1, name: "Diagnostics" }).waitFor();
  await page
    .getByRole("button", { name: tab, exact: true })
    .or(page.getByRole("tab", { name: tab, exact: true }))
    .click();
}

/** The last open-dialog call's options. */
async function lastOpenDialog(): Promise<unknown> {
  const calls = (await suite.host().recorded()).filter((call) => call.command === "plugin:dialog|open");
  return calls.at(-1)?.args;
}

/** A group's text with its white space folded ("TOTAL ENTRIES 5 BROKEN 4 ..."). */
async function groupText(page: Page, name: string): Promise<string> {
  return (await page.getByRole("group", { name, exact: true }).innerText()).split(/\s+/).join(" ").trim();
}

describe("Speed Test", () => {
  test("the speed test of a chosen folder shows its rating card, both speeds with their bars, and the reference", async () => {
    const folder = await makeTree("Speed Drive", { "song.mp3": "x" });
    const { page } = await suite.open({ storage: ONBOARDED });
    await openTab(page, "Speed Test");
    await page.getByRole("heading", { name: "Drive Speed Test" }).waitFor();
    await page.getByTestId("speed-path").getByText("Select a drive...", { exact: true }).waitFor();
    expect(await page.getByRole("button", { name: "Run Speed Test" }).isDisabled()).toBe(true);

    await suite.host().queueDialogAnswer(folder);
    await page.getByRole("button", { name: "Drive or Folder" }).click();
    await page.getByTestId("speed-path").getByText(folder, { exact: true }).waitFor();
    expect(await lastOpenDialog()).toMatchObject({ directory: true, multiple: false });

    await page.getByRole("button", { name: "Run Speed Test" }).click();
    const card = page.getByRole("group", { name: "Speed test result" });
    await card.waitFor();
    expect(await card.innerText()).toMatch(/Excellent|Good|Slow|Critical/);
    // The test file is removed again.
    await expect(stat(join(folder, ".kelv_speed_test_tmp"))).rejects.toThrow();

    for (const label of ["Write Speed", "Read Speed"]) {
      const tile = page.getByRole("group", { name: label, exact: true });
      const text = (await tile.innerText()).split(/\s+/).join(" ");
      const match = new RegExp(`^${label.toUpperCase()} (\\d+(?:\\.\\d)?) MB/s$`).exec(text);
      expect(match, text).not.toBeNull();
      const speed = Number(match?.[1]);
      const width = await tile.getByTestId("speed-bar").evaluate((bar) => (bar as HTMLElement).style.width);
      expect(Number.parseFloat(width)).toBeCloseTo(Math.min(100, (speed / 500) * 100), 6);
    }
    expect((await page.getByRole("region", { name: "Speed Reference" }).innerText()).split(/\s+/).join(" ")).toBe(
      "Speed Reference USB 2.0 ~25 MB/s USB 3.0 HDD ~100-150 MB/s USB 3.0 SSD ~300-450 MB/s Thunderbolt NVMe ~1,000+ MB/s",
    );
    expect(await page.getByRole("alert").count()).toBe(0);
  });

  test("a folder that cannot be written shows the failing drive's card at 0 MB/s; another folder clears it", async () => {
    // The speed test never rejects: a write that fails is a speed of 0.
    const missing = join(fixtures, "No Such Drive");
    const { page } = await suite.open({ storage: ONBOARDED });
    await openTab(page, "Speed Test");
    await suite.host().queueDialogAnswer(missing);
    await page.getByRole("button", { name: "Drive or Folder" }).click();
    await page.getByTestId("speed-path").getByText(missing, { exact: true }).waitFor();
    await page.getByRole("button", { name: "Run Speed Test" }).click();
    await page.getByRole("group", { name: "Speed test result" }).waitFor();
    expect(await groupText(page, "Speed test result")).toBe("🔴 Critical Unknown Very slow write speed. Drive may be failing.");
    for (const label of ["Write Speed", "Read Speed"]) {
      expect(await groupText(page, label)).toBe(`${label.toUpperCase()} 0 MB/s`);
      expect(await page.getByRole("group", { name: label }).getByTestId("speed-bar").evaluate((bar) => (bar as HTMLElement).style.width)).toBe("0%");
    }
    expect(await page.getByRole("alert").count()).toBe(0);

    await suite.host().queueDialogAnswer(fixtures);
    await page.getByRole("button", { name: "Drive or Folder" }).click();
    await page.getByTestId("speed-path").getByText(fixtures, { exact: true }).waitFor();
    expect(await page.getByRole("group", { name: "Speed test result" }).count()).toBe(0);
    expect(await page.getByRole("button", { name: "Run Speed Test" }).isEnabled()).toBe(true);
  });
});

/** `count` small text files n000.txt, n001.txt, ... of 10, 11, ... bytes, plus `extra`. */
function smallTree(count: number, extra: Record<string, string | number> = {}): Record<string, string | number> {
  const files: Record<string, string | number> = { ...extra };
  for (let index = 0; index < count; index += 1) files[`Docs/n${String(index).padStart(3, "0")}.txt`] = "x".repeat(10 + index);
  return files;
}

async function findSmallFiles(page: Page, drive: string, maxSize?: string): Promise<void> {
  await openTab(page, "Small Files");
  const choice = page.getByLabel("Drive", { exact: true });
  const option = choice.locator("option", { hasText: drive });
  await option.waitFor({ state: "attached" });
  await choice.selectOption((await option.getAttribute("value")) ?? "");
  const field = page.getByLabel("Max size (MB)");
  expect(await field.inputValue()).toBe("5");
  expect([await field.getAttribute("min"), await field.getAttribute("step")]).toEqual(["0.1", "0.5"]);
  if (maxSize !== undefined) await field.fill(maxSize);
  await page.getByRole("button", { name: "Find Small Files", disabled: false }).click();
}

const MIXED = "SMALL MIXED";
const SMALL_500 = "SMALL 500";
const SMALL_501 = "SMALL 501";

beforeAll(async () => {
  const trees: Record<string, Record<string, string | number>> = {
    [MIXED]: {
      "Karaoke/a.mp3": 60 * 1024,
      "Karaoke/b.mp3": 70 * 1024,
      "Karaoke/c.mp3": 80 * 1024,
      "Videos/clip.mp4": 600_000,
      "Art/cover.jpg": "jpeg",
      "Art/back.jpg": "jpeg!",
      "Docs/o1.txt": "a",
      "Docs/o2.txt": "ab",
      "Docs/o3.txt": "abc",
      "Docs/o4.txt": "abcdef",
      "Docs/empty.txt": "",
      "Docs/huge.txt": 6 * 1024 * 1024,
    },
    [SMALL_500]: smallTree(500),
    [SMALL_501]: smallTree(501),
  };
  for (const [name, files] of Object.entries(trees)) {
    await suite.host().invoke("scan_drive", { path: await makeTree(name, files) });
  }
});

describe("Small Files", () => {
  test("small files of a drive: the figures, the types by count, and every file under the threshold, smallest first", async () => {
    const { page } = await suite.open({ storage: ONBOARDED });
    await findSmallFiles(page, MIXED);
    await page.getByRole("group", { name: "Small files figures" }).waitFor();
    const figures = await groupText(page, "Small files figures");
    expect(figures).toBe("FILES UNDER 5 MB 10 TOTAL SIZE 796.0 KB MEDIA TYPES 4");
    const byType = page.getByRole("region", { name: "By Type" });
    expect(await byType.getByRole("listitem").allInnerTexts()).toEqual([
      expect.stringMatching(/^Other\s+4 files \(12 B\)$/),
      expect.stringMatching(/^Audio\s+3 files \(210\.0 KB\)$/),
      expect.stringMatching(/^Visual\s+2 files \(9 B\)$/),
      expect.stringMatching(/^Music video\s+1 files \(585\.9 KB\)$/),
    ]);
    const table = page.getByRole("region", { name: "Files (10)" });
    expect(await table.getByRole("heading").innerText()).toBe("Files (10)");
    const rows = await table.getByRole("row").allInnerTexts();
    expect(rows.map((row) => row.split(/\t/).map((cell) => cell.trim()))).toEqual([
      ["Filename", "Size", "Type", "Ext"],
      ["o1.txt", "1 B", "Other", ".txt"],
      ["o2.txt", "2 B", "Other", ".txt"],
      ["o3.txt", "3 B", "Other", ".txt"],
      ["cover.jpg", "4 B", "Visual", ".jpg"],
      ["back.jpg", "5 B", "Visual", ".jpg"],
      ["o4.txt", "6 B", "Other", ".txt"],
      ["a.mp3", "60.0 KB", "Audio", ".mp3"],
      ["b.mp3", "70.0 KB", "Audio", ".mp3"],
      ["c.mp3", "80.0 KB", "Audio", ".mp3"],
      ["clip.mp4", "585.9 KB", "Music video", ".mp4"],
    ]);
    expect(await table.getByRole("cell", { name: "clip.mp4" }).getAttribute("title")).toBe(
      join(fixtures, MIXED, "Videos", "clip.mp4"),
    );

    // A threshold below 0.1 MB is named under the field, and cannot be searched.
    await page.getByLabel("Max size (MB)").fill("0.05");
    await page.getByRole("alert").getByText("Max size (MB) must be a number of at least 0.1", { exact: true }).waitFor();
    expect(await page.getByRole("button", { name: "Find Small Files" }).isDisabled()).toBe(true);

    // The threshold entered is the one searched.
    await page.getByLabel("Max size (MB)").fill("0.1");
    await page.getByRole("button", { name: "Find Small Files", disabled: false }).click();
    await page.getByRole("region", { name: "Files (9)" }).waitFor();
    expect(await groupText(page, "Small files figures")).toMatch(/^FILES UNDER 0\.1 MB 9 /);
  });

  test.each([
    [SMALL_500, 500, false],
    [SMALL_501, 501, true],
  ])("%s: the table shows %d found files' first 500, noting the cut only above 500", async (drive, found, cut) => {
    const { page } = await suite.open({ storage: ONBOARDED });
    await findSmallFiles(page, drive);
    const table = page.getByRole("region", { name: `Files (${found})` });
    await table.waitFor();
    expect(await table.getByRole("row").count()).toBe(501);
    expect(await table.getByRole("row").nth(1).getByRole("cell").first().innerText()).toBe("n000.txt");
    expect(await table.getByRole("row").last().getByRole("cell").first().innerText()).toBe("n499.txt");
    expect(await table.getByText("showing first 500", { exact: true }).count()).toBe(cut ? 1 : 0);
  });

  test("a small-files search that fails shows the command's text", async () => {
    const drive = "SMALL BROKEN";
    await suite.host().invoke("scan_drive", { path: await makeTree(drive, { "a.txt": "abc" }) });
    const { page } = await suite.open({ storage: ONBOARDED });
    await openTab(page, "Small Files");
    const choice = page.getByLabel("Drive", { exact: true });
    const option = choice.locator("option", { hasText: drive });
    await option.waitFor({ state: "attached" });
    await choice.selectOption((await option.getAttribute("value")) ?? "");

    // The drive's profile database is damaged after the view listed it.
    const profiles = (await suite.host().invoke("list_profiles", {})) as { drive_name: string; scan_id: string; db_path: string }[];
    const profile = profiles.find((entry) => entry.drive_name === drive);
    if (profile === undefined) throw new Error("no profile");
    const saved = await readFile(profile.db_path);
    await writeFile(profile.db_path, "this is not a database ".repeat(200));
    try {
      const expected = await rejection("find_small_files", { scanId: profile.scan_id, driveName: drive, maxSizeMb: 5 });
      await page.getByRole("button", { name: "Find Small Files" }).click();
      await page.getByRole("alert").getByText(expected, { exact: true }).waitFor();
      expect(await page.getByRole("group", { name: "Small files figures" }).count()).toBe(0);
    } finally {
      await writeFile(profile.db_path, saved);
    }
  });
});

const VDJ = "VDJ DRIVE";
const DATABASE = (volume: string, lines: string[]) =>
  [
    '<?xml version="1.0" encoding="UTF-8"?>',
    '<VirtualDJ_Database Version="2024">',
    ...lines.map((path) => ` <Song FilePath="/Volumes/${volume}/${path}" FileSize="1024">\n  <Tags Author="Nobody" Title="Nothing" />\n </Song>`),
    "</VirtualDJ_Database>",
    "",
  ].join("\n");

async function scanVirtualDj(page: Page, drive: string): Promise<void> {
  await openTab(page, "VirtualDJ");
  await suite.host().queueDialogAnswer(drive);
  await page.getByRole("button", { name: "Select Drive", exact: true }).click();
  await page.getByTestId("virtualdj-path").getByText(drive, { exact: true }).waitFor();
  expect(await lastOpenDialog()).toMatchObject({ directory: true, multiple: false, title: "Select DJ Drive" });
  await page.getByRole("button", { name: "Scan for Broken Paths", disabled: false }).click();
}

describe("VirtualDJ", () => {
  test("broken paths of a drive whose folders were renamed: the suggestion, the repair, and its backup", async () => {
    const original = DATABASE(VDJ, [
      "Karaoke Hits/one.mp3",
      "Karaoke Hits/two.mp3",
      "Old Videos/clip.mp4",
      "Gone/lost.mp3",
      "Present/ok.mp3",
    ]);
    const drive = await makeTree(VDJ, {
      "VirtualDJ/database.xml": original,
      "Present/ok.mp3": "ok",
      "Music Videos/clip.mp4": "clip",
      // A file at the root carrying a broken folder's name in other letter case.
      "KARAOKE HITS": "not a folder",
    });
    const { page } = await suite.open({ storage: ONBOARDED });
    await scanVirtualDj(page, drive);

    await page.getByRole("group", { name: "VirtualDJ scan" }).waitFor();
    expect(await groupText(page, "VirtualDJ scan")).toBe("TOTAL ENTRIES 5 BROKEN 4 OK 1 HEALTH 20%");
    const list = page.getByRole("region", { name: "Broken Paths by Folder" });
    await list.getByText("Broken Paths by Folder (3 folders)", { exact: true }).waitFor();
    await list.getByText("2 broken paths", { exact: true }).waitFor();
    expect(await list.getByText("1 broken path", { exact: true }).count()).toBe(2);
    const field = (folder: string) => list.getByRole("textbox", { name: `New name for ${folder}` });
    await expect.poll(() => field("Karaoke Hits").inputValue()).toBe("KARAOKE HITS");
    expect(await field("Old Videos").inputValue()).toBe("");
    expect(await field("Gone").inputValue()).toBe("");
    expect(await field("Gone").getAttribute("placeholder")).toBe("New folder name...");

    // With no name, nothing can be fixed.
    await field("Karaoke Hits").fill("");
    await list.getByText("Enter at least one new folder name to enable fixing.", { exact: true }).waitFor();
    expect(await list.getByRole("button", { name: "Fix Paths" }).isDisabled()).toBe(true);

    // Names equal to the old ones map nothing, and nothing is called.
    await field("Karaoke Hits").fill("Karaoke Hits");
    await list.getByRole("button", { name: "Fix Paths" }).click();
    await list
      .getByRole("alert")
      .getByText("No path mappings configured. Enter new folder names for the broken paths.", { exact: true })
      .waitFor();
    await expect(stat(join(drive, "VirtualDJ", "database.xml.bak"))).rejects.toThrow();

    await field("Karaoke Hits").fill("KARAOKE HITS");
    await field("Old Videos").fill("Music Videos");
    await list.getByRole("button", { name: "Fix Paths" }).click();
    const result = page.getByRole("group", { name: "Paths Updated Successfully" });
    await result.waitFor();
    const backup = join(drive, "VirtualDJ", "database.xml.bak");
    expect((await result.innerText()).split("\n").map((line) => line.trim()).filter((line) => line !== "")).toEqual([
      "Paths Updated Successfully",
      "Updated: 3",
      "Unmatched: 1",
      `Backup: ${backup}`,
      "A backup was saved before changes were made. You can re-scan to verify all paths are now valid.",
    ]);
    expect(await list.getByRole("alert").count()).toBe(0);
    expect(await readFile(backup, "utf8")).toBe(original);
    expect(await readFile(join(drive, "VirtualDJ", "database.xml"), "utf8")).toBe(
      DATABASE(VDJ, ["KARAOKE HITS/one.mp3", "KARAOKE HITS/two.mp3", "Music Videos/clip.mp4", "Gone/lost.mp3", "Present/ok.mp3"]),
    );

    // A new scan finds the renamed folder's entry again.
    await page.getByRole("button", { name: "Scan for Broken Paths", disabled: false }).click();
    await expect.poll(() => groupText(page, "VirtualDJ scan")).toBe("TOTAL ENTRIES 5 BROKEN 3 OK 2 HEALTH 40%");
    await list.getByText("Broken Paths by Folder (2 folders)", { exact: true }).waitFor();
    expect(await page.getByRole("group", { name: "Paths Updated Successfully" }).count()).toBe(0);
  });

  test("a repair that matches no entry warns, naming the prefix and the backup, instead of claiming success", async () => {
    // The database names the files as another drive held them: no mapping of this drive can match.
    const original = DATABASE("OTHER DRIVE", ["Music/a.mp3", "Music/b.mp3"]);
    const drive = await makeTree("VDJ NO MATCH", { "VirtualDJ/database.xml": original, "Songs/a.mp3": "a" });
    const { page } = await suite.open({ storage: ONBOARDED });
    await scanVirtualDj(page, drive);
    const list = page.getByRole("region", { name: "Broken Paths by Folder" });
    await list.getByText("Broken Paths by Folder (1 folders)", { exact: true }).waitFor();
    await list.getByRole("textbox", { name: "New name for Music" }).fill("Songs");
    await list.getByRole("button", { name: "Fix Paths" }).click();

    const warning = page.getByRole("group", { name: "No Paths Updated" });
    await warning.waitFor();
    const backup = join(drive, "VirtualDJ", "database.xml.bak");
    const lines = (await warning.innerText()).split("\n").map((line) => line.trim()).filter((line) => line !== "");
    expect(lines.slice(0, 4)).toEqual([
      `No entries matched ${join(drive, "Music")}/`,
      "Updated: 0",
      "Unmatched: 2",
      `Backup: ${backup}`,
    ]);
    expect(await page.getByRole("group", { name: "Paths Updated Successfully" }).count()).toBe(0);
    expect(await page.getByText("Paths Updated Successfully").count()).toBe(0);
    expect(await readFile(backup, "utf8")).toBe(original);
    expect(await readFile(join(drive, "VirtualDJ", "database.xml"), "utf8")).toBe(original);
  });

  test("a database without entries reads N/A health and needs no fixes", async () => {
    const drive = await makeTree("VDJ EMPTY", { "VirtualDJ/database.xml": DATABASE("VDJ EMPTY", []) });
    const { page } = await suite.open({ storage: ONBOARDED });
    await scanVirtualDj(page, drive);
    await page.getByRole("group", { name: "VirtualDJ scan" }).waitFor();
    expect(await groupText(page, "VirtualDJ scan")).toBe("TOTAL ENTRIES 0 BROKEN 0 OK 0 HEALTH N/A");
    await page.getByText("All VirtualDJ paths are valid. No fixes needed.", { exact: true }).waitFor();
    expect(await page.getByRole("region", { name: "Broken Paths by Folder" }).count()).toBe(0);
  });

  test("a drive without a VirtualDJ database shows the command's text", async () => {
    const drive = await makeTree("NO VDJ", { "song.mp3": "x" });
    const { page } = await suite.open({ storage: ONBOARDED });
    await scanVirtualDj(page, drive);
    await page.getByRole("alert").getByText(`No VirtualDJ database.xml found on drive ${drive}`, { exact: true }).waitFor();
    expect(await page.getByRole("group", { name: "VirtualDJ scan" }).count()).toBe(0);
  });
});
