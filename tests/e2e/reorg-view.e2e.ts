// The Reorganize view against the real commands: a scanned fixture drive
// planned, dry-run and executed phase by phase, its files checked where they
// landed; excluded folders and a move that fails; a plan call rejected; and
// the flatten tool answered Yes and No through queued dialog answers.
import { mkdir, mkdtemp, readdir, rm, stat, writeFile } from "node:fs/promises";
import { tmpdir } from "node:os";
import { join } from "node:path";
import type { Page, Route } from "playwright-core";
import { afterAll, beforeAll, describe, expect, test } from "vitest";
import { ONBOARDED } from "./support/browser";
import { useSuite } from "./support/suite";

const suite = useSuite();

let fixtures: string;

beforeAll(async () => {
  fixtures = await mkdtemp(join(tmpdir(), "velmaris-e2e-reorg-"));
});

afterAll(async () => {
  await rm(fixtures, { recursive: true, force: true });
});

/** Makes a drive of `files` (path below the drive → size in bytes) and returns its path. */
async function makeDrive(name: string, files: Record<string, number>): Promise<string> {
  const root = join(fixtures, name);
  for (const [relative, size] of Object.entries(files)) {
    await mkdir(join(root, relative, ".."), { recursive: true });
    await writeFile(join(root, relative), Buffer.alloc(size, 0x61));
  }
  return root;
}

async function sizeOf(path: string): Promise<number | null> {
  return stat(path).then(
    (info) => info.size,
    () => null,
  );
}

async function openView(page: Page): Promise<void> {
  const nav = page.getByRole("navigation", { name: "Main navigation" });
  // The Tools group starts closed.
  await nav.getByRole("button", { name: "Tools", exact: true }).click();
  await nav.getByRole("button", { name: "Reorganize", exact: true }).click();
  await page.getByRole("heading", { level: 1, name: "Smart Reorganizer" }).waitFor();
}

function toast(page: Page, type: "success" | "error" | "warning", text: string) {
  return page.locator(`[data-toast-type=${type}]`).getByText(text, { exact: true });
}

async function chooseDrive(page: Page, label: string): Promise<void> {
  const choice = page.getByRole("combobox", { name: "Select a scanned drive" });
  await choice.getByRole("option", { name: label }).waitFor({ state: "attached" });
  await choice.selectOption({ label });
}

/** The texts of a region's list rows, whitespace folded. */
async function rows(page: Page, region: string): Promise<string[]> {
  const texts = await page.getByRole("region", { name: region, exact: true }).getByRole("listitem").allInnerTexts();
  return texts.map((text) => text.split(/\s+/).join(" ").trim());
}

/** A stat card's value, found by its label. */
function figure(page: Page, label: string) {
  return page.getByText(label, { exact: true }).locator("xpath=../..").locator("div").last();
}

const AUDIO = 60_000;
const LONGER_AUDIO = 61_000;
const VIDEO = 1_000;

describe("full drive reorganization", () => {
  test("a scanned drive goes from its plan through the dry run and every phase to Reorganization Complete", async () => {
    const drive = await makeDrive("REORG DRIVE", {
      "Videos/Lady (Clean).mov": VIDEO,
      "Videos/Singer - Tune Karaoke.mov": VIDEO,
      "Videos/Artist - Clip.mov": VIDEO,
      "Videos/cover.jpg": 10,
      "Promo Only 2020/Hit Song.mov": VIDEO,
      "Downloads/Track One.mp3": AUDIO,
      "Downloads/Dup.mp3": AUDIO,
      "Backup/Dup.mp3": AUDIO,
      "Downloads/Mix.mp3": AUDIO,
      "Old/Mix.mp3": LONGER_AUDIO,
      "Audio Music/Already.mp3": AUDIO,
      "Karaoke/Old Song.mov": VIDEO,
    });
    await suite.host().invoke("scan_drive", { path: drive });
    const { page } = await suite.open({ storage: ONBOARDED });
    await openView(page);

    expect(await rows(page, "Select a scanned drive")).toEqual(["karaoke"]);
    await chooseDrive(page, "REORG DRIVE — 12 files (357.4 KB)");
    await page.getByRole("button", { name: "Generate Plan" }).click();

    await page.getByRole("region", { name: "Target Folder Structure" }).waitFor();
    expect(await figure(page, "Files to Move").innerText()).toBe("9");
    expect(await figure(page, "Data to Move").innerText()).toBe("297.9 KB");
    expect(await figure(page, "Already Organized").innerText()).toBe("1");
    expect(await figure(page, "Collisions").innerText()).toBe("2");
    expect(await rows(page, "Target Folder Structure")).toEqual([
      "VJ Street/ — DJ service videos (Clean/Dirty/Extended edits) 1 files (1000 B)",
      "Karaoke 2/ — Karaoke videos found outside main karaoke folder 1 files (1000 B)",
      "Promo Packs/ — Promo subscription content (Promo Only, Hits HD, etc.) 1 files (1000 B)",
      "Music Videos/ — All music videos not tagged as DJ service or promo 1 files (1000 B)",
      "Audio Music/ — Audio-only music files (MP3, FLAC, WAV, etc.) 5 files (293.9 KB)",
    ]);
    await page.getByRole("heading", { name: "Execution Phases (5)" }).waitFor();
    expect((await rows(page, "Execution Phases"))[0]).toBe(
      "Phase 1: Consolidate VJ Street — DJ service videos (Clean/Dirty/Extended edits) 1 files (1000 B)",
    );

    await page.getByRole("button", { name: "Run Dry Run" }).click();
    const dryRun = page.getByRole("region", { name: "Dry Run Complete" });
    await dryRun.waitFor();
    expect((await dryRun.innerText()).split(/\s+/).join(" ")).toBe(
      "Dry Run Complete Total moves: 9 Collisions: 2 Skip (dupes): 1 Keep both: 1",
    );
    expect(await rows(page, "Phase-by-Phase Preview")).toEqual([
      "Consolidate VJ Street 1 moves 1000 B",
      "Consolidate Karaoke 2 1 moves 1000 B",
      "Consolidate Promo Packs 1 moves 1000 B",
      "Consolidate Music Videos 1 moves 1000 B",
      "Consolidate Audio Music 5 moves 293.9 KB 2 collisions",
    ]);

    await suite.host().queueDialogAnswer(true);
    await page.getByRole("button", { name: "Execute All Phases" }).click();
    await page.getByRole("region", { name: "Reorganization Complete!" }).waitFor();
    await toast(page, "success", "Consolidate Audio Music: moved 4 files").waitFor();
    expect((await suite.host().questions()).at(-1)).toMatchObject({
      title: "Execute All Phases",
      kind: "warning",
      message: "Move 9 files in 5 phases?\n\nThe application does not undo these moves: files stay where they are moved.",
    });
    expect(await page.getByRole("region", { name: "Failed moves" }).count()).toBe(0);
    expect(await rows(page, "Reorganization Complete")).toEqual([
      "Consolidate VJ Street 1 moved",
      "Consolidate Karaoke 2 1 moved",
      "Consolidate Promo Packs 1 moved",
      "Consolidate Music Videos 1 moved",
      "Consolidate Audio Music 4 moved, 1 skipped",
    ]);
    expect(await rows(page, "New Folder Structure")).toEqual([
      "├─ VJ Street/ 1 files (1000 B)",
      "├─ Karaoke 2/ 1 files (1000 B)",
      "├─ Promo Packs/ 1 files (1000 B)",
      "├─ Music Videos/ 1 files (1000 B)",
      "└─ Audio Music/ 5 files (293.9 KB)",
    ]);
    expect(await figure(page, "Files Moved").innerText()).toBe("8");
    expect(await figure(page, "Data Moved").innerText()).toBe("239.3 KB");
    expect(await figure(page, "Phases Completed").innerText()).toBe("5/5");
    expect(await figure(page, "Zero Errors").innerText()).toBe("0");
    const before = (await page.getByRole("region", { name: "Before" }).innerText()).split(/\s+/).join(" ");
    expect(before).toBe(
      "Before 10 Total files across scattered folders 9 Files needing reorganization 2 Name collisions detected",
    );

    // On disk: each file in its folder, the duplicate left where it was, the
    // second Mix.mp3 beside the first under its "_alt" name, the excluded
    // folder and the picture untouched.
    expect(await sizeOf(join(drive, "VJ Street", "Lady (Clean).mov"))).toBe(VIDEO);
    expect(await sizeOf(join(drive, "Karaoke 2", "Singer - Tune Karaoke.mov"))).toBe(VIDEO);
    expect(await sizeOf(join(drive, "Promo Packs", "Hit Song.mov"))).toBe(VIDEO);
    expect(await sizeOf(join(drive, "Music Videos", "Artist - Clip.mov"))).toBe(VIDEO);
    expect((await readdir(join(drive, "Audio Music"))).sort()).toEqual([
      "Already.mp3",
      "Dup.mp3",
      "Mix.mp3",
      "Mix_alt.mp3",
      "Track One.mp3",
    ]);
    const mixes = [await sizeOf(join(drive, "Audio Music", "Mix.mp3")), await sizeOf(join(drive, "Audio Music", "Mix_alt.mp3"))];
    expect(mixes.sort()).toEqual([AUDIO, LONGER_AUDIO]);
    const leftDuplicates = [await sizeOf(join(drive, "Downloads", "Dup.mp3")), await sizeOf(join(drive, "Backup", "Dup.mp3"))];
    expect(leftDuplicates.filter((size) => size !== null)).toEqual([AUDIO]);
    expect(await readdir(join(drive, "Videos"))).toEqual(["cover.jpg"]);
    expect(await readdir(join(drive, "Karaoke"))).toEqual(["Old Song.mov"]);
    expect(await readdir(join(drive, "Old"))).toEqual([]);

    // Start Over keeps the drive and the excluded names.
    await page.getByRole("button", { name: "Start Over" }).click();
    expect(await page.getByRole("combobox", { name: "Select a scanned drive" }).inputValue()).not.toBe("");
    expect(await rows(page, "Select a scanned drive")).toEqual(["karaoke"]);
  });

  test("the excluded names are sent as listed (none once karaoke is removed), and a move that fails marks its phase and the errors", async () => {
    const drive = await makeDrive("EXCLUDE DRIVE", {
      "Karaoke/Old Song.mov": VIDEO,
      "Downloads/Song.mp3": AUDIO,
    });
    await suite.host().invoke("scan_drive", { path: drive });
    const { page } = await suite.open({ storage: ONBOARDED });
    const planned: unknown[] = [];
    page.on("request", (request) => {
      if (request.url().endsWith("/ipc/generate_reorg_plan")) planned.push(request.postDataJSON());
    });
    await openView(page);
    await chooseDrive(page, "EXCLUDE DRIVE — 2 files (59.6 KB)");

    const field = page.getByRole("textbox", { name: "Add folder to exclude..." });
    await page.getByRole("button", { name: "Remove karaoke" }).click();
    expect(await rows(page, "Select a scanned drive")).toEqual([]);
    await page.getByRole("button", { name: "Generate Plan" }).click();
    await page.getByRole("heading", { name: "Execution Phases (2)" }).waitFor();
    await page.getByRole("button", { name: "Back" }).click();

    await field.fill("  Downloads ");
    await field.press("Enter");
    expect(await field.inputValue()).toBe("");
    await field.fill("Downloads");
    await page.getByRole("button", { name: "Add", exact: true }).click();
    await field.fill("   ");
    await field.press("Enter");
    expect(await rows(page, "Select a scanned drive")).toEqual(["Downloads"]);

    await page.getByRole("button", { name: "Generate Plan" }).click();
    await page.getByRole("heading", { name: "Execution Phases (1)" }).waitFor();
    expect(planned).toMatchObject([
      { driveName: "EXCLUDE DRIVE", excludedFolders: [] },
      { driveName: "EXCLUDE DRIVE", excludedFolders: ["Downloads"] },
    ]);
    await page.getByRole("button", { name: "Run Dry Run" }).click();
    await page.getByRole("region", { name: "Dry Run Complete" }).waitFor();

    // The file goes away between the dry run and the execution.
    await rm(join(drive, "Karaoke", "Old Song.mov"));
    await suite.host().queueDialogAnswer(true);
    await page.getByRole("button", { name: "Execute All Phases" }).click();
    await toast(page, "warning", "Consolidate Music Videos: moved 0 files, 1 failed").waitFor();
    await page.getByRole("region", { name: "Reorganization Complete!" }).waitFor();
    expect(await rows(page, "Reorganization Complete")).toEqual(["Consolidate Music Videos 0 moved , 1 failed"]);
    expect(await figure(page, "Errors").innerText()).toBe("1");
    // The failed move is listed with its file and the command's reason.
    expect(await rows(page, "Failed moves")).toEqual([`${join(drive, "Karaoke", "Old Song.mov")} Source missing: Old Song.mov`]);
    expect(await figure(page, "Phases Completed").innerText()).toBe("1/1");
    expect(await sizeOf(join(drive, "Downloads", "Song.mp3"))).toBe(AUDIO);
  });

  test("Execute All Phases asks first: No starts no phase and leaves every file in place", async () => {
    const drive = await makeDrive("ASKED DRIVE", {
      "Videos/Artist - Clip.mov": VIDEO,
      "Downloads/Song.mp3": AUDIO,
    });
    await suite.host().invoke("scan_drive", { path: drive });
    const { page } = await suite.open({ storage: ONBOARDED });
    const executed: string[] = [];
    page.on("request", (request) => {
      if (request.url().endsWith("/ipc/execute_reorg_phase")) executed.push(request.url());
    });
    await openView(page);
    await chooseDrive(page, "ASKED DRIVE — 2 files (59.6 KB)");
    await page.getByRole("button", { name: "Generate Plan" }).click();
    await page.getByRole("button", { name: "Run Dry Run" }).click();
    await page.getByRole("region", { name: "Dry Run Complete" }).waitFor();

    const asked = (await suite.host().questions()).length;
    await suite.host().queueDialogAnswer(false);
    await page.getByRole("button", { name: "Execute All Phases" }).click();
    await expect.poll(async () => (await suite.host().questions()).length).toBe(asked + 1);
    expect((await suite.host().questions()).at(-1)).toMatchObject({
      title: "Execute All Phases",
      kind: "warning",
      message: "Move 2 files in 2 phases?\n\nThe application does not undo these moves: files stay where they are moved.",
    });
    // Answered once the button is enabled again; a phase would have been asked for by then.
    await page.getByRole("button", { name: "Execute All Phases", disabled: false }).waitFor();
    await page.getByRole("region", { name: "Dry Run Complete" }).waitFor();
    expect(executed).toEqual([]);
    expect(await sizeOf(join(drive, "Videos", "Artist - Clip.mov"))).toBe(VIDEO);
    expect(await sizeOf(join(drive, "Downloads", "Song.mp3"))).toBe(AUDIO);
  });

  test("the phase being run shows as running, and a rejected phase call is toasted and counted while the next phase runs", async () => {
    const drive = await makeDrive("HELD DRIVE", {
      "Videos/Artist - Clip.mov": VIDEO,
      "Downloads/Song.mp3": AUDIO,
    });
    await suite.host().invoke("scan_drive", { path: drive });
    const { page } = await suite.open({ storage: ONBOARDED });
    await openView(page);
    await chooseDrive(page, "HELD DRIVE — 2 files (59.6 KB)");
    await page.getByRole("button", { name: "Generate Plan" }).click();
    await page.getByRole("button", { name: "Run Dry Run" }).click();

    // Each phase call waits here until the test lets it through.
    const held: Route[] = [];
    await page.route("**/ipc/execute_reorg_phase", (route) => {
      held.push(route);
    });
    const states = () =>
      page
        .getByRole("region", { name: "Executing...", exact: true })
        .getByRole("listitem")
        .evaluateAll((items) => items.map((item) => item.getAttribute("data-phase-state")));
    await suite.host().queueDialogAnswer(true);
    await page.getByRole("button", { name: "Execute All Phases" }).click();
    await expect.poll(() => held.length).toBe(1);
    expect(await states()).toEqual(["running", "waiting"]);
    await page.getByText("Running...", { exact: true }).waitFor();

    // The first call reaches the backend with an index the plan does not have.
    const first = held[0] as Route;
    await first.continue({ postData: JSON.stringify({ ...first.request().postDataJSON(), phaseIndex: 7 }) });
    await toast(page, "error", "Phase index 7 out of range").waitFor();
    await expect.poll(() => held.length).toBe(2);
    expect(await states()).toEqual(["waiting", "running"]);
    await held[1]?.continue();

    await page.getByRole("region", { name: "Reorganization Complete!" }).waitFor();
    expect(await rows(page, "Reorganization Complete")).toEqual([
      "Consolidate Music Videos",
      "Consolidate Audio Music 1 moved",
    ]);
    expect(await figure(page, "Phases Completed").innerText()).toBe("1/2");
    expect(await figure(page, "Files Moved").innerText()).toBe("1");
    // The rejected phase moved nothing: it counts as an error.
    expect(await figure(page, "Errors").innerText()).toBe("1");
    expect(await sizeOf(join(drive, "Videos", "Artist - Clip.mov"))).toBe(VIDEO);
    expect(await sizeOf(join(drive, "Audio Music", "Song.mp3"))).toBe(AUDIO);
  });

  test("a rejected plan call shows its text and returns to the drive choice", async () => {
    const drive = await makeDrive("GONE DRIVE", { "Downloads/Song.mp3": AUDIO });
    await suite.host().invoke("scan_drive", { path: drive });
    const { page } = await suite.open({ storage: ONBOARDED });
    await openView(page);
    await chooseDrive(page, "GONE DRIVE — 1 files (58.6 KB)");
    // The scan is deleted after the view listed it.
    const profiles = (await suite.host().invoke("list_profiles", {})) as { scan_id: string; drive_name: string }[];
    const gone = profiles.find((profile) => profile.drive_name === "GONE DRIVE");
    await suite.host().invoke("delete_scan", { scanId: gone?.scan_id, driveName: "GONE DRIVE" });

    await page.getByRole("button", { name: "Generate Plan" }).click();
    await page.getByRole("alert").getByText("Scan not found: Query returned no rows", { exact: true }).waitFor();
    await page.getByRole("region", { name: "Select a scanned drive" }).waitFor();
    expect(await sizeOf(join(drive, "Downloads", "Song.mp3"))).toBe(AUDIO);
  });
});

describe("flatten folder", () => {
  async function pickFolder(page: Page, folder: string): Promise<void> {
    await suite.host().queueDialogAnswer(folder);
    await page.getByRole("button", { name: "Select Folder..." }).click();
    await page.getByRole("button", { name: folder.split("/").at(-1) ?? "" }).waitFor();
  }

  async function dialogs(command: string): Promise<unknown[]> {
    return (await suite.host().recorded()).filter((call) => call.command === command).map((call) => call.args);
  }

  async function lastDialog(command: string): Promise<unknown> {
    return (await dialogs(command)).at(-1);
  }

  test("a confirmed flatten moves the files up, renames a collision and removes junk and folders", async () => {
    const root = await makeDrive("Flat Me", {
      "A/x.mp3": 3,
      "B/x.mp3": 5,
      "A/.DS_Store": 1,
      "B/Deep/y.mp3": 7,
      "z.mp3": 2,
    });
    await mkdir(join(root, "Empty"));
    const { page } = await suite.open({ storage: ONBOARDED });
    await openView(page);
    await pickFolder(page, root);
    expect(await lastDialog("plugin:dialog|open")).toMatchObject({ directory: true, title: "Select folder to flatten" });

    await page.getByRole("button", { name: "Preview" }).click();
    await page.getByRole("button", { name: "Flatten Now" }).waitFor();
    expect(await figure(page, "Files to move up").innerText()).toBe("3");
    expect(await figure(page, "Subfolders to remove").innerText()).toBe("4");
    expect(await figure(page, "Name collisions").innerText()).toBe("1");
    expect(await figure(page, "Junk to remove").innerText()).toBe("1");

    await suite.host().queueDialogAnswer(true);
    await page.getByRole("button", { name: "Flatten Now" }).click();
    await toast(page, "success", "Flattened! 3 files moved, 4 folders removed").waitFor();
    expect(await lastDialog("plugin:dialog|message")).toMatchObject({
      title: "Confirm Flatten",
      kind: "warning",
      message:
        'Flatten "Flat Me"?\n\nAll files in subfolders will be moved to the root level. Empty folders and junk files (Thumbs.db, .DS_Store, ._*) will be removed.',
    });
    const box = page.getByRole("status", { name: "Flatten result" });
    expect((await box.innerText()).split(/\s+/).join(" ")).toBe(
      "Flattened! 3 files moved (1 renamed for collisions) | 1 junk removed | 4 folders removed Flatten another folder",
    );

    // Which x.mp3 keeps its name depends on the listing order; the other is
    // renamed after its folder.
    const names = (await readdir(root)).sort();
    expect(names.length).toBe(4);
    expect(names).toEqual(expect.arrayContaining(["x.mp3", "y.mp3", "z.mp3"]));
    const renamed = names.find((name) => name === "A_x.mp3" || name === "B_x.mp3") ?? "";
    expect([await sizeOf(join(root, "x.mp3")), await sizeOf(join(root, renamed))].sort()).toEqual([3, 5]);

    await page.getByRole("button", { name: "Flatten another folder" }).click();
    await page.getByRole("button", { name: "Select Folder..." }).waitFor();
  });

  test("a file that cannot be moved up is listed under the result with its name and reason", async () => {
    // A/x.mp3 finds x.mp3 taken at the root, and the name it is renamed to, A_x.mp3, taken as well.
    const root = await makeDrive("Flat Taken", { "x.mp3": 5, "A_x.mp3": 1, "A/x.mp3": 3, "B/y.mp3": 2 });
    const { page } = await suite.open({ storage: ONBOARDED });
    await openView(page);
    await pickFolder(page, root);
    await page.getByRole("button", { name: "Preview" }).click();
    await suite.host().queueDialogAnswer(true);
    await page.getByRole("button", { name: "Flatten Now" }).click();
    await toast(page, "warning", "Flattened! 1 files moved, 1 folders removed").waitFor();
    const box = page.getByRole("status", { name: "Flatten result" });
    expect(await box.getByRole("region", { name: "Failed moves" }).getByRole("listitem").allInnerTexts()).toEqual([
      "x.mp3: File exists (os error 17)",
    ]);
    expect(await sizeOf(join(root, "A", "x.mp3"))).toBe(3);
    expect(await sizeOf(join(root, "x.mp3"))).toBe(5);
    expect(await sizeOf(join(root, "A_x.mp3"))).toBe(1);
    expect(await sizeOf(join(root, "y.mp3"))).toBe(2);
  });

  test("answering No changes nothing, a folder without subfolder files cannot be flattened, and a missing folder is an error", async () => {
    const root = await makeDrive("Keep Me", { "A/song.mp3": 4, "top.mp3": 1 });
    const flat = await makeDrive("Already Flat", { "one.mp3": 1, "two.mp3": 2 });
    const { page } = await suite.open({ storage: ONBOARDED });
    const flattens: string[] = [];
    page.on("request", (request) => {
      if (request.url().endsWith("/ipc/flatten_folder")) flattens.push(request.url());
    });
    await openView(page);

    await pickFolder(page, root);
    await page.getByRole("button", { name: "Preview" }).click();
    const asked = (await dialogs("plugin:dialog|message")).length;
    await suite.host().queueDialogAnswer(false);
    await page.getByRole("button", { name: "Flatten Now" }).click();
    await expect.poll(async () => (await dialogs("plugin:dialog|message")).length).toBe(asked + 1);
    expect(await lastDialog("plugin:dialog|message")).toMatchObject({ title: "Confirm Flatten" });
    // The question is answered once the button is enabled again; a flatten would have been asked for by then.
    await page.getByRole("button", { name: "Flatten Now", disabled: false }).waitFor();
    expect(flattens).toEqual([]);
    expect(await sizeOf(join(root, "A", "song.mp3"))).toBe(4);

    await page.getByRole("button", { name: "Cancel" }).click();
    await pickFolder(page, flat);
    await page.getByRole("button", { name: "Preview" }).click();
    await page.getByRole("button", { name: "Flatten Now", disabled: true }).waitFor();
    expect(await figure(page, "Files to move up").innerText()).toBe("0");

    const gone = join(fixtures, "Unplugged");
    await page.getByRole("button", { name: "Cancel" }).click();
    await suite.host().queueDialogAnswer(gone);
    await page.getByRole("button", { name: "Select Folder..." }).click();
    await page.getByRole("button", { name: "Preview" }).click();
    await toast(page, "error", `Not a directory: ${gone}`).waitFor();
  });
});
