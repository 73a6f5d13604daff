// The Move & Organize view against the real commands: picked files moved
// through the file dialogs (answers queued at the host) without replacing a
// file of the same name, a scanned drive sorted by a folder template after
// its question, duplicates across two scanned drives, a scan checked against
// the disk and a scan that is gone, tags added and searched, and a rename
// preview. The tests share one data folder and run in file order; each makes
// its own drives with names no other test uses.
import { mkdtemp, readFile, rm, unlink } from "node:fs/promises";
import { tmpdir } from "node:os";
import { join } from "node:path";
import type { Page } from "playwright-core";
import { afterAll, beforeAll, describe, expect, test } from "vitest";
import { ONBOARDED } from "./support/browser";
import { exists, writeTree } from "./support/fixtures";
import { openFromPalette } from "./support/palette";
import { useSuite } from "./support/suite";

const suite = useSuite();

let fixtures: string;

beforeAll(async () => {
  fixtures = await mkdtemp(join(tmpdir(), "velmaris-e2e-file-manager-"));
});

afterAll(async () => {
  await rm(fixtures, { recursive: true, force: true });
});

async function openView(page: Page, tab?: string): Promise<void> {
  await openFromPalette(page, "Move & Organize");
  await page.getByRole("heading", { level: 1, name: "File Manager" }).waitFor();
  if (tab !== undefined) {
    await page.getByRole("tab", { name: tab, exact: true }).click();
    await page.getByRole("tabpanel", { name: tab }).waitFor();
  }
}

function toast(page: Page, type: "success" | "error" | "warning", text: string | RegExp) {
  return page.locator(`[data-toast-type=${type}]`).getByText(text, typeof text === "string" ? { exact: true } : {});
}

async function dialogCalls(command: string): Promise<unknown[]> {
  return (await suite.host().recorded()).filter((call) => call.command === command).map((call) => call.args);
}

async function scan(drive: string): Promise<void> {
  await suite.host().invoke("scan_drive", { path: drive });
}

describe("cross-drive duplicates", () => {
  // First in the file: no drive has been scanned yet.
  test("with no profile nothing is duplicated", async () => {
    const { page } = await suite.open({ storage: ONBOARDED });
    await openView(page, "Cross-Drive Duplicates");
    await page.getByRole("button", { name: "Scan All Drives" }).click();
    await page.getByText("No cross-drive duplicates found!").waitFor();
  });

  test("names on two drives are grouped, largest waste first, and fold out one at a time", async () => {
    const one = join(fixtures, "DUP ONE");
    const two = join(fixtures, "DUP TWO");
    await writeTree(one, {
      "Videos/Shared Song.mov": "x".repeat(3000),
      "Videos/Twice.mov": "t".repeat(1000),
      "Backup/Twice.mov": "t".repeat(1000),
      "Videos/Only Here.mov": "o".repeat(100),
    });
    await writeTree(two, {
      "Gig/shared song.MOV": "x".repeat(5000),
      "Gig/Twice.mov": "t".repeat(1000),
    });
    await scan(one);
    await scan(two);
    const { page } = await suite.open({ storage: ONBOARDED });
    await openView(page, "Cross-Drive Duplicates");
    await page.getByRole("button", { name: "Scan All Drives" }).click();

    const tiles = page.getByRole("group", { name: "Cross-drive summary" });
    await tiles.waitFor();
    expect(await tiles.innerText()).toMatch(/Duplicate Groups\s+2\s+Total Copies\s+5\s+Wasted Space\s+6\.8 KB/i);

    const list = page.getByRole("list", { name: "Cross-drive duplicates" });
    const rows = list.locator(":scope > li > button");
    expect(await rows.allInnerTexts()).toEqual([
      expect.stringMatching(/shared song\.mov\s+2 copies on 2 drives\s+4\.9 KB wasted/),
      expect.stringMatching(/twice\.mov\s+3 copies on 2 drives\s+2\.0 KB wasted/),
    ]);

    await rows.nth(1).click();
    const twice = page.getByRole("list", { name: "Copies of twice.mov" });
    await twice.waitFor();
    expect(await twice.getByRole("listitem").allInnerTexts()).toEqual(
      expect.arrayContaining([
        expect.stringMatching(new RegExp(`^DUP ONE\\s+${join(one, "Videos", "Twice.mov")}\\s+1000 B$`)),
        expect.stringMatching(new RegExp(`^DUP ONE\\s+${join(one, "Backup", "Twice.mov")}\\s+1000 B$`)),
        expect.stringMatching(new RegExp(`^DUP TWO\\s+${join(two, "Gig", "Twice.mov")}\\s+1000 B$`)),
      ]),
    );

    await rows.nth(0).click();
    await page.getByRole("list", { name: "Copies of shared song.mov" }).waitFor();
    await twice.waitFor({ state: "detached" });
  });
});

describe("bulk move", () => {
  test("picked files move into the folder; a taken name is kept and reported", async () => {
    const source = join(fixtures, "MOVE SOURCE");
    const destination = join(fixtures, "MOVE DEST");
    await writeTree(source, { "a.mp3": "alpha", "b.mp3": "beta" });
    await writeTree(destination, { "b.mp3": "the old b" });
    const a = join(source, "a.mp3");
    const b = join(source, "b.mp3");

    const { page } = await suite.open({ storage: ONBOARDED });
    await openView(page);
    const move = page.getByRole("button", { name: /^Move \d+ Files?$/ });
    expect(await move.isDisabled()).toBe(true);

    await suite.host().queueDialogAnswer([a, b]);
    await page.getByRole("button", { name: "Select files to move..." }).click();
    await page.getByRole("button", { name: "2 files selected" }).waitFor();
    await suite.host().queueDialogAnswer(destination);
    await page.getByRole("button", { name: "Select destination folder..." }).click();
    await page.getByRole("button", { name: destination, exact: true }).waitFor();

    await page.getByRole("button", { name: "Move 2 Files" }).click();
    await toast(page, "warning", "Moved 1 files, 1 failed").waitFor();
    expect(await readFile(join(destination, "a.mp3"), "utf8")).toBe("alpha");
    expect(await exists(a)).toBe(false);
    // Nothing overwritten: both b.mp3 files are as they were.
    expect(await readFile(join(destination, "b.mp3"), "utf8")).toBe("the old b");
    expect(await readFile(b, "utf8")).toBe("beta");
    // The file that did not move stays picked, listed with the command's
    // reason; the one that moved leaves the pick; the folder stays chosen.
    await page.getByRole("button", { name: "1 file selected" }).waitFor();
    await page.getByRole("button", { name: destination, exact: true }).waitFor();
    const notMoved = page.getByRole("region", { name: "Files not moved" });
    await notMoved.getByRole("heading", { name: "Files not moved (1)" }).waitFor();
    expect((await notMoved.getByRole("listitem").allInnerTexts()).map((text) => text.split("\n"))).toEqual([
      [b, `Already exists: ${join(destination, "b.mp3")}`],
    ]);

    const opens = await dialogCalls("plugin:dialog|open");
    expect(opens.at(-2)).toMatchObject({ multiple: true });
    expect(opens.at(-1)).toMatchObject({ directory: true });

    // A move in which every file fails keeps the pick.
    await suite.host().queueDialogAnswer([b]);
    await page.getByRole("button", { name: "1 file selected" }).click();
    await page.getByRole("button", { name: "Move 1 File", exact: true }).click();
    await toast(page, "warning", "Moved 0 files, 1 failed").waitFor();
    await page.getByRole("button", { name: "1 file selected" }).waitFor();
    await notMoved.getByText(`Already exists: ${join(destination, "b.mp3")}`, { exact: true }).waitFor();
    expect(await readFile(join(destination, "b.mp3"), "utf8")).toBe("the old b");
    expect(await readFile(b, "utf8")).toBe("beta");
  });
});

describe("organize by template", () => {
  test("a declined question moves nothing; accepted, files go to their format folders", async () => {
    const drive = join(fixtures, "TEMPLATE DRIVE");
    await writeTree(drive, {
      "Music/song.mov": "the new song",
      "MOV/song.mov": "the old song",
      "Videos/clip.mpeg": "clip",
      "notes.txt": "notes",
    });
    await scan(drive);
    const { page } = await suite.open({ storage: ONBOARDED });
    await openView(page, "Organize");
    await page.getByLabel("Drive", { exact: true }).selectOption({ label: "TEMPLATE DRIVE — 4 files" });
    await page.getByLabel("Template", { exact: true }).selectOption({ label: "By File Format — MP4/ MP3/ CDG/" });

    const asked = (await dialogCalls("plugin:dialog|message")).length;
    await suite.host().queueDialogAnswer(false);
    await page.getByRole("button", { name: "Organize Files" }).click();
    await expect.poll(async () => (await dialogCalls("plugin:dialog|message")).length).toBe(asked + 1);
    expect((await dialogCalls("plugin:dialog|message")).at(-1)).toMatchObject({
      message: "Reorganize 4 files using this template? Files will be moved on disk.",
      title: "Organize Files",
      kind: "warning",
      buttons: "YesNo",
    });
    await page.getByRole("button", { name: "Organize Files" }).and(page.locator(":enabled")).waitFor();
    expect(await exists(join(drive, "MPEG"))).toBe(false);

    await suite.host().queueDialogAnswer(true);
    await page.getByRole("button", { name: "Organize Files" }).click();
    // clip.mpeg and notes.txt move; MOV/song.mov is in place, and Music/song.mov
    // finds its name taken there.
    await toast(page, "success", "Organized 2 files, 1 already in place, 1 left where it was").waitFor();
    expect(await readFile(join(drive, "MPEG", "clip.mpeg"), "utf8")).toBe("clip");
    expect(await readFile(join(drive, "TXT", "notes.txt"), "utf8")).toBe("notes");
    expect(await readFile(join(drive, "MOV", "song.mov"), "utf8")).toBe("the old song");
    expect(await readFile(join(drive, "Music", "song.mov"), "utf8")).toBe("the new song");
    expect(await exists(join(drive, "Videos", "clip.mpeg"))).toBe(false);
  });

  test("files that cannot be placed are counted in the toast and listed under the tab with the reason", async () => {
    const drive = join(fixtures, "BLOCKED TEMPLATE DRIVE");
    await writeTree(drive, { "Videos/clip.mpeg": "clip", "Music/song.mov": "song" });
    await scan(drive);
    // A file stands where the MPEG folder would be made.
    await writeTree(drive, { MPEG: "not a folder" });
    const { page } = await suite.open({ storage: ONBOARDED });
    await openView(page, "Organize");
    await page.getByLabel("Drive", { exact: true }).selectOption({ label: "BLOCKED TEMPLATE DRIVE — 2 files" });
    await page.getByLabel("Template", { exact: true }).selectOption({ label: "By File Format — MP4/ MP3/ CDG/" });
    await suite.host().queueDialogAnswer(true);
    await page.getByRole("button", { name: "Organize Files" }).click();
    await toast(page, "warning", "Organized 1 files, 0 already in place, 1 failed").waitFor();
    const failed = page.getByRole("tabpanel", { name: "Organize" }).getByRole("region", { name: "Failed items" });
    expect(await failed.getByRole("listitem").allInnerTexts()).toEqual([`Cannot create ${join(drive, "MPEG")}: Not a directory (os error 20)`]);
    expect(await readFile(join(drive, "Videos", "clip.mpeg"), "utf8")).toBe("clip");
    expect(await readFile(join(drive, "MOV", "song.mov"), "utf8")).toBe("song");
  });

  test("a karaoke pair moves as one track; files no longer on the drive are told apart from files in place", async () => {
    const drive = join(fixtures, "PAIRS TEMPLATE DRIVE");
    const audio = "a".repeat(60_000);
    const graphics = "g".repeat(4_000);
    await writeTree(drive, {
      "Karaoke/SC/SC01 - Artist - Song.mp3": audio,
      "Karaoke/SC/SC01 - Artist - Song.cdg": graphics,
      "Music/plain.mp3": audio,
      "Gone/gone.mp4": "v".repeat(600_000),
    });
    await scan(drive);
    await rm(join(drive, "Gone"), { recursive: true });
    const { page } = await suite.open({ storage: ONBOARDED });
    await openView(page, "Organize");
    await page.getByLabel("Drive", { exact: true }).selectOption({ label: "PAIRS TEMPLATE DRIVE — 4 files" });
    await page.getByLabel("Template", { exact: true }).selectOption({ label: "By File Format — MP4/ MP3/ CDG/" });
    await suite.host().queueDialogAnswer(true);
    await page.getByRole("button", { name: "Organize Files" }).click();
    await toast(page, "warning", "Organized 3 files, 0 already in place, 1 not found").waitFor();
    expect(await readFile(join(drive, "CDG", "SC01 - Artist - Song.mp3"), "utf8")).toBe(audio);
    expect(await readFile(join(drive, "CDG", "SC01 - Artist - Song.cdg"), "utf8")).toBe(graphics);
    expect(await readFile(join(drive, "MP3", "plain.mp3"), "utf8")).toBe(audio);
    expect(await exists(join(drive, "MP3", "SC01 - Artist - Song.mp3"))).toBe(false);
  });
});

describe("missing files", () => {
  test("a deleted file is listed; a scan that is gone shows its error", async () => {
    const drive = join(fixtures, "MISSING DRIVE");
    await writeTree(drive, { "Videos/kept.mov": "k".repeat(10), "Videos/gone.mov": "g".repeat(2048), "other.txt": "o" });
    await scan(drive);
    await unlink(join(drive, "Videos", "gone.mov"));

    const { page } = await suite.open({ storage: ONBOARDED });
    await openView(page, "Missing Files");
    const choice = page.getByLabel("Drive Profile", { exact: true });
    await choice.selectOption({ label: "MISSING DRIVE — 3 files" });
    await page.getByRole("button", { name: "Check Files" }).click();
    const tiles = page.getByRole("group", { name: "Missing files summary" });
    await tiles.waitFor();
    expect(await tiles.innerText()).toMatch(/In Scan\s+3\s+Still Present\s+2\s+Missing\s+1/i);
    const rows = page.getByRole("region", { name: "Missing files" }).locator("tbody tr");
    expect(await rows.allInnerTexts()).toEqual([
      expect.stringMatching(new RegExp(`^gone\\.mov\\s+music_video\\s+2\\.0 KB\\s+${join(drive, "Videos", "gone.mov")}$`)),
    ]);

    // The scan is deleted behind the view's back: checking it again fails.
    const profiles = (await suite.host().invoke("list_profiles", {})) as { scan_id: string; drive_name: string }[];
    const scanned = profiles.find((profile) => profile.drive_name === "MISSING DRIVE");
    await suite.host().invoke("delete_scan", { scanId: scanned?.scan_id, driveName: "MISSING DRIVE" });
    await choice.selectOption({ label: "Select drive..." });
    await tiles.waitFor({ state: "detached" });
    await choice.selectOption({ label: "MISSING DRIVE — 3 files" });
    await page.getByRole("button", { name: "Check Files" }).click();
    await page.getByRole("alert").getByText(/^Scan not found: /).waitFor();
    expect(await tiles.count()).toBe(0);
  });

  test("a drive with every file present says so", async () => {
    const drive = join(fixtures, "WHOLE DRIVE");
    await writeTree(drive, { "a.txt": "a" });
    await scan(drive);
    const { page } = await suite.open({ storage: ONBOARDED });
    await openView(page, "Missing Files");
    await page.getByLabel("Drive Profile", { exact: true }).selectOption({ label: "WHOLE DRIVE — 1 files" });
    await page.getByRole("button", { name: "Check Files" }).click();
    await page.getByText("All files accounted for! Nothing missing.").waitFor();
  });
});

describe("tags", () => {
  test("typed tags join the file's tags once each, and a chip searches for its own tag", async () => {
    const file = join(fixtures, "TAGS", "First Dance.mp3");
    await writeTree(join(fixtures, "TAGS"), { "First Dance.mp3": "x" });
    await suite.host().invoke("set_file_tags", { filePath: file, tags: ["b"] });

    const { page } = await suite.open({ storage: ONBOARDED });
    await openView(page, "Tags");
    await page.getByRole("heading", { name: "All Tags (1)" }).waitFor();
    await suite.host().queueDialogAnswer(file);
    await page.getByRole("button", { name: "Select file..." }).click();
    await page.getByRole("button", { name: "First Dance.mp3", exact: true }).waitFor();
    await page.getByLabel("Tags (comma-separated)", { exact: true }).fill("a, b, a");
    await page.getByRole("button", { name: "Add", exact: true }).click();
    await toast(page, "success", "Tagged: b, a").waitFor();
    expect(await suite.host().invoke("get_file_tags", { filePath: file })).toEqual(["b", "a"]);
    await page.getByRole("heading", { name: "All Tags (2)" }).waitFor();
    expect(await page.getByLabel("Tags (comma-separated)", { exact: true }).inputValue()).toBe("");
    await page.getByRole("button", { name: "Select file..." }).waitFor();

    await page.getByLabel("Search by tag...", { exact: true }).fill("zzz");
    await page.getByRole("region", { name: "All Tags" }).getByRole("button", { name: "b (1)" }).click();
    await page.getByRole("heading", { name: '1 file tagged "b"' }).waitFor();
    expect(await page.getByLabel("Search by tag...", { exact: true }).inputValue()).toBe("b");
    expect(await page.getByRole("list", { name: "Tagged files" }).innerText()).toMatch(/^First Dance\.mp3\s+b\s+a$/);
  });
});

describe("batch rename preview", () => {
  test("names the pattern would change are listed and nothing is renamed; an unreadable folder looks clean", async () => {
    const folder = join(fixtures, "RENAME ME");
    await writeTree(folder, {
      "SC1234 - Artist - Song (2).mp3": "1",
      "Clean Name.mp3": "2",
      "under_score.mp3": "3",
      "Two  Spaces.mp3": "4",
    });
    const { page } = await suite.open({ storage: ONBOARDED });
    await openView(page, "Batch Rename");
    await suite.host().queueDialogAnswer(folder);
    await page.getByRole("button", { name: "Select folder..." }).click();
    await page.getByRole("button", { name: folder, exact: true }).waitFor();
    await page.getByRole("button", { name: "Preview" }).click();
    const preview = page.getByRole("region", { name: "Rename preview" });
    await preview.waitFor();
    expect(await preview.getByRole("listitem").allInnerTexts()).toEqual([
      expect.stringMatching(/^SC1234 - Artist - Song \(2\)\.mp3\s+Artist - Song \.mp3$/),
      // The spaces a page would fold into one are marked.
      expect.stringMatching(/^Two␣␣Spaces\.mp3\s+Two Spaces\.mp3$/),
      expect.stringMatching(/^under_score\.mp3\s+under score\.mp3$/),
    ]);
    expect(await exists(join(folder, "SC1234 - Artist - Song (2).mp3"))).toBe(true);

    const gone = join(fixtures, "NO SUCH FOLDER");
    await suite.host().queueDialogAnswer(gone);
    await page.getByRole("button", { name: folder, exact: true }).click();
    await page.getByRole("button", { name: gone, exact: true }).waitFor();
    await preview.waitFor({ state: "detached" });
    await page.getByRole("button", { name: "Preview" }).click();
    await toast(page, "success", "All filenames look clean!").waitFor();
  });
});
