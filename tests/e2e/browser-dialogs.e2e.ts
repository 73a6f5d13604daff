// velmaris-web used on its own, with no test answer queued: the page's own
// picker stands in for the native open and save dialogs (over the server's
// file system), and what the opener accepts opens in a new tab. Each test
// drives the picker as a user would.
import { spawnSync } from "node:child_process";
import { mkdir, mkdtemp, readdir, readFile, rm, symlink, writeFile } from "node:fs/promises";
import { tmpdir } from "node:os";
import { join } from "node:path";
import type { Locator, Page, Request, Response, Route } from "playwright-core";
import { afterAll, beforeAll, expect, onTestFinished, test } from "vitest";
import { ONBOARDED } from "./support/browser";
import { useSuite } from "./support/suite";

const suite = useSuite();

let fixtures: string;
/** A drive of three tracks beside a plain file. */
let drive: string;
/** Where exports are saved and imported from. */
let exchange: string;

beforeAll(async () => {
  fixtures = await mkdtemp(join(tmpdir(), "velmaris-e2e-picker-"));
  drive = join(fixtures, "PICKED DRIVE");
  exchange = join(fixtures, "exchange");
  await mkdir(join(drive, "Karaoke"), { recursive: true });
  await mkdir(exchange);
  const touched = spawnSync("touch", ["--", "SC1 - A - B.mp3", "SC2 - C - D.mp3", "Clip.mp4"], { cwd: join(drive, "Karaoke") });
  if (touched.status !== 0) throw new Error(`touch failed: ${touched.stderr.toString()}`);
  await writeFile(join(fixtures, "notes.txt"), "not a folder");
});

afterAll(async () => {
  await rm(fixtures, { recursive: true, force: true });
});

const picker = (page: Page, title: string) => page.getByRole("dialog", { name: title });

/** Types `path` into the picker's location field and waits for its listing. */
async function goTo(dialog: Locator, path: string): Promise<void> {
  const settled = dialog.locator("[aria-busy=false]");
  // Typed only once the picker has opened where it starts (its listing would
  // put the folder it lists into the field).
  await settled.waitFor();
  const location = dialog.getByRole("textbox", { name: "Location" });
  await location.fill(path);
  await location.press("Enter");
  await settled.waitFor();
  await expect.poll(() => location.inputValue()).toBe(path);
}

const contents = (dialog: Locator) => dialog.getByRole("listbox", { name: "Folder contents" });
const entry = (dialog: Locator, name: string) => contents(dialog).getByRole("option", { name, exact: true });

async function openView(page: Page, sidebarLabel: string, heading: string): Promise<void> {
  await page.getByRole("navigation", { name: "Main navigation" }).getByRole("button", { name: sidebarLabel, exact: true }).click();
  await page.getByRole("heading", { level: 1, name: heading }).waitFor();
}

test("a folder chosen in the picker, which opens at HOME, is scanned", async () => {
  const { page } = await suite.open({ storage: ONBOARDED });
  await openView(page, "Scan Drive", "Scan Drive");
  await page.getByRole("button", { name: "Select Folder" }).click();

  const dialog = picker(page, "Select a drive or folder");
  await expect.poll(() => dialog.getByRole("textbox", { name: "Location" }).inputValue()).toBe(suite.host().home);
  await goTo(dialog, fixtures);
  // Folders first, files dimmed but listed.
  expect(await contents(dialog).getByRole("option").allInnerTexts()).toEqual(["PICKED DRIVE", "exchange", "notes.txt"]);
  await entry(dialog, "PICKED DRIVE").click();
  await dialog.getByRole("button", { name: "Select Folder" }).click();
  await dialog.waitFor({ state: "detached" });

  await page.getByTestId("scan-path").getByText(drive, { exact: true }).waitFor();
  await page.getByRole("button", { name: "Start Scan" }).click();
  const summary = page.getByRole("region", { name: "Scan summary" });
  await summary.getByRole("heading", { name: "PICKED DRIVE" }).waitFor();
  await page.getByRole("status").getByText("Scan complete: 3 files found on PICKED DRIVE").waitFor();
});

test("the picker says why a path cannot be listed; Escape cancels and changes nothing", async () => {
  const { page } = await suite.open({ storage: ONBOARDED });
  await openView(page, "Scan Drive", "Scan Drive");
  await page.getByRole("button", { name: "Select Folder" }).click();
  const dialog = picker(page, "Select a drive or folder");
  await goTo(dialog, fixtures);

  const location = dialog.getByRole("textbox", { name: "Location" });
  for (const [path, reason] of [
    [join(fixtures, "notes.txt"), "Not a directory"],
    [join(fixtures, "missing"), "No such file or directory"],
  ] as const) {
    await location.fill(path);
    await location.press("Enter");
    await dialog.getByRole("alert").getByText(reason, { exact: true }).waitFor();
    // The folder shown before stays.
    await entry(dialog, "PICKED DRIVE").waitFor();
  }

  await page.keyboard.press("Escape");
  await dialog.waitFor({ state: "detached" });
  expect(await page.getByTestId("scan-path").count()).toBe(0);
  expect(await page.getByRole("button", { name: "Start Scan" }).count()).toBe(0);
});

/** Opens the Scan view's folder picker, as the user does. */
async function scanPicker(page: Page): Promise<Locator> {
  await openView(page, "Scan Drive", "Scan Drive");
  await page.getByRole("button", { name: "Select Folder" }).click();
  return picker(page, "Select a drive or folder");
}

const scanPath = (page: Page) => page.getByTestId("scan-path");

/** The PICKED DRIVE card of the Drive Profiles view, opened with Ctrl+D. */
async function profileCard(page: Page): Promise<Locator> {
  await page.getByRole("navigation", { name: "Main navigation" }).waitFor();
  await page.keyboard.press("Control+d");
  return page.getByRole("list", { name: "Profiles" }).getByRole("listitem", { name: "PICKED DRIVE", exact: true });
}

test("Select Folder answers the location typed in the field, without Enter", async () => {
  const { page } = await suite.open({ storage: ONBOARDED });
  const dialog = await scanPicker(page);
  await dialog.locator("[aria-busy=false]").waitFor();
  await dialog.getByRole("textbox", { name: "Location" }).fill(`${drive}/`);
  await dialog.getByRole("button", { name: "Select Folder" }).click();
  await dialog.waitFor({ state: "detached" });
  // Answered as listed: the trailing separator is gone.
  await scanPath(page).getByText(drive, { exact: true }).waitFor();
});

test("a first listing that arrives after the user typed is dropped", async () => {
  const { page } = await suite.open({ storage: ONBOARDED });
  // The picker's first listing (HOME) waits here until the test lets it through.
  const held: Route[] = [];
  await page.route("**/browse/list?**", (route) => {
    if (held.length === 0) held.push(route);
    else void route.continue();
  });
  const dialog = await scanPicker(page);
  await expect.poll(() => held.length).toBe(1);
  const location = dialog.getByRole("textbox", { name: "Location" });
  await location.fill(drive);

  const late = held[0] as Route;
  await late.continue();
  await (await late.request().response())?.finished();
  // The listing of HOME reached the page and changed nothing.
  expect(await location.inputValue()).toBe(drive);
  expect(await contents(dialog).count()).toBe(0);
  await dialog.getByRole("button", { name: "Select Folder" }).click();
  await dialog.waitFor({ state: "detached" });
  await scanPath(page).getByText(drive, { exact: true }).waitFor();
});

test("a typed location that is no folder keeps the picker open with the reason, in the folder and the save picker", async () => {
  await suite.host().invoke("scan_drive", { path: drive });
  const { page } = await suite.open({ storage: ONBOARDED });
  const dialog = await scanPicker(page);
  await dialog.locator("[aria-busy=false]").waitFor();
  const location = dialog.getByRole("textbox", { name: "Location" });
  for (const [path, reason] of [
    [join(fixtures, "missing"), "No such file or directory"],
    [join(fixtures, "notes.txt"), "Not a directory"],
  ] as const) {
    await location.fill(path);
    await dialog.getByRole("button", { name: "Select Folder" }).click();
    await dialog.getByRole("alert").getByText(reason, { exact: true }).waitFor();
    expect(await location.inputValue()).toBe(path);
  }
  await dialog.getByRole("button", { name: "Cancel" }).click();
  await dialog.waitFor({ state: "detached" });
  expect(await scanPath(page).count()).toBe(0);

  const card = await profileCard(page);
  await card.getByRole("button", { name: "Export" }).click();
  const saving = picker(page, "Save File");
  await saving.locator("[aria-busy=false]").waitFor();
  const missing = join(exchange, "missing");
  await saving.getByRole("textbox", { name: "Location" }).fill(missing);
  await saving.getByRole("textbox", { name: "Name" }).fill("typed copy");
  await saving.getByRole("button", { name: "Save" }).click();
  await saving.getByRole("alert").getByText("No such file or directory", { exact: true }).waitFor();
  await saving.getByRole("button", { name: "Cancel" }).click();
  await saving.waitFor({ state: "detached" });
  // Nothing went into the folder listed before (HOME).
  expect((await readdir(suite.host().home)).filter((name) => name.startsWith("typed copy"))).toEqual([]);
});

test("Save writes into the location typed in the field, without Enter", async () => {
  await suite.host().invoke("scan_drive", { path: drive });
  const { page } = await suite.open({ storage: ONBOARDED });
  const card = await profileCard(page);
  await card.getByRole("button", { name: "Export" }).click();
  const saving = picker(page, "Save File");
  await saving.locator("[aria-busy=false]").waitFor();
  await saving.getByRole("textbox", { name: "Location" }).fill(exchange);
  await saving.getByRole("textbox", { name: "Name" }).fill("typed copy");
  await saving.getByRole("button", { name: "Save" }).click();
  const saved = join(exchange, "typed copy.json");
  await page.locator("[data-toast-type=success]").getByText(`Exported to ${saved}`, { exact: true }).waitFor();
  expect(JSON.parse(await readFile(saved, "utf8"))).toMatchObject({ drive_name: "PICKED DRIVE" });
  await rm(saved);
});

test("the save picker cannot save before it knows its folder: Save waits for the first listing", async () => {
  await suite.host().invoke("scan_drive", { path: drive });
  const { page } = await suite.open({ storage: ONBOARDED });
  // The picker's first listing waits here until the test lets it through.
  const held: Route[] = [];
  const listed: string[] = [];
  await page.route("**/browse/list?**", (route) => {
    listed.push(new URL(route.request().url()).searchParams.get("path") ?? "");
    if (held.length === 0) held.push(route);
    else void route.continue();
  });
  const card = await profileCard(page);
  await card.getByRole("button", { name: "Export" }).click();
  const saving = picker(page, "Save File");
  await expect.poll(() => held.length).toBe(1);
  const name = saving.getByRole("textbox", { name: "Name" });
  expect(await name.inputValue()).toBe("VELMARIS_Profile_PICKED DRIVE.json");
  await saving.getByRole("button", { name: "Save", disabled: true }).waitFor();
  await name.press("Enter");

  await (held[0] as Route).continue();
  const location = saving.getByRole("textbox", { name: "Location" });
  await expect.poll(() => location.inputValue()).toBe(suite.host().home);
  // Enter asked for no listing of an empty location, which would have dropped the first one.
  expect(listed).not.toContain("");
  await location.fill(exchange);
  await saving.getByRole("button", { name: "Save", disabled: false }).click();
  const saved = join(exchange, "VELMARIS_Profile_PICKED DRIVE.json");
  await page.locator("[data-toast-type=success]").getByText(`Exported to ${saved}`, { exact: true }).waitFor();
  await rm(saved);
});

test("each kind of picker reopens at the folder last chosen in it", async () => {
  await suite.host().invoke("scan_drive", { path: drive });
  const { page } = await suite.open({ storage: ONBOARDED });
  const folders = await scanPicker(page);
  await goTo(folders, fixtures);
  await entry(folders, "PICKED DRIVE").click();
  await folders.getByRole("button", { name: "Select Folder" }).click();
  await folders.waitFor({ state: "detached" });

  // Another folder picker, in another view, opens at the chosen folder.
  await openView(page, "Sync Drives", "Sync Drives");
  await page.getByRole("button", { name: "Source", exact: true }).click();
  const again = picker(page, "Select source folder");
  await expect.poll(() => again.getByRole("textbox", { name: "Location" }).inputValue()).toBe(drive);
  await entry(again, "Karaoke").waitFor();
  await again.getByRole("button", { name: "Cancel" }).click();
  await again.waitFor({ state: "detached" });

  // The save picker is another kind: it opens at HOME until it saved somewhere.
  const card = await profileCard(page);
  for (const [where, save] of [
    [suite.host().home, true],
    [exchange, false],
  ] as const) {
    await card.getByRole("button", { name: "Export" }).click();
    const saving = picker(page, "Save File");
    const location = saving.getByRole("textbox", { name: "Location" });
    await expect.poll(() => location.inputValue()).toBe(where);
    expect(await saving.getByRole("textbox", { name: "Name" }).inputValue()).toBe("VELMARIS_Profile_PICKED DRIVE.json");
    if (save) {
      await location.fill(exchange);
      await saving.getByRole("button", { name: "Save" }).click();
      await page.locator("[data-toast-type=success]").getByText(/^Exported to /u).first().waitFor();
    } else {
      await saving.getByRole("button", { name: "Cancel" }).click();
    }
    await saving.waitFor({ state: "detached" });
  }
  await rm(join(exchange, "VELMARIS_Profile_PICKED DRIVE.json"));
});

test("a profile saved through the save picker, a bare name completed, is imported through the open picker", async () => {
  await suite.host().invoke("scan_drive", { path: drive });
  const { page } = await suite.open({ storage: ONBOARDED });
  const card = await profileCard(page);

  await card.getByRole("button", { name: "Export" }).click();
  const saving = picker(page, "Save File");
  const name = saving.getByRole("textbox", { name: "Name" });
  await expect.poll(() => name.inputValue()).toBe("VELMARIS_Profile_PICKED DRIVE.json");
  await goTo(saving, exchange);
  await name.fill("gig copy");
  await name.press("Enter");
  const saved = join(exchange, "gig copy.json");
  await page.locator("[data-toast-type=success]").getByText(`Exported to ${saved}`, { exact: true }).waitFor();
  expect(JSON.parse(await readFile(saved, "utf8"))).toMatchObject({ version: "1.0", drive_name: "PICKED DRIVE" });

  // The same name again: the picker asks before replacing the file.
  await writeFile(saved, "an older file");
  await card.getByRole("button", { name: "Export" }).click();
  await goTo(saving, exchange);
  await name.fill("gig copy");
  await saving.getByRole("button", { name: "Save" }).click();
  await saving.getByText("“gig copy.json” already exists. Replace it?").waitFor();
  await saving.getByRole("button", { name: "Replace" }).click();
  await saving.waitFor({ state: "detached" });
  await expect.poll(() => readFile(saved, "utf8")).toMatch(/^\{/);
  expect(await readdir(exchange)).toEqual(["gig copy.json"]);

  await writeFile(join(exchange, "readme.txt"), "");
  await page.getByRole("button", { name: "Import" }).click();
  const opening = picker(page, "Open File");
  await goTo(opening, exchange);
  // The JSON filter leaves the text file out.
  expect(await contents(opening).getByRole("option").allInnerTexts()).toEqual(["gig copy.json"]);
  await entry(opening, "gig copy.json").dblclick();
  await page.locator("[data-toast-type=success]").getByText("Imported 3 files from PICKED DRIVE").waitFor();
  await page.getByRole("list", { name: "Profiles" }).getByRole("listitem", { name: "PICKED DRIVE (imported)", exact: true }).waitFor();
});

test("Export HTML opens the report in a new tab at an address without the key, whose scripts cannot reach the server; a link put in its place is not served", async () => {
  const desktop = join(suite.host().home, "Desktop");
  await mkdir(desktop, { recursive: true });
  await suite.host().invoke("scan_drive", { path: drive });
  const { page, context } = await suite.open({ storage: ONBOARDED });
  await page.getByRole("navigation", { name: "Main navigation" }).waitFor();
  await page.keyboard.press("Control+k");
  await page.keyboard.type("insurance");
  await page.keyboard.press("Enter");
  await page.getByRole("heading", { level: 1, name: "Insurance & Hardware" }).waitFor();
  await page.getByLabel("Select Drive Profile").selectOption({ label: "PICKED DRIVE — 3 files (0 B)" });
  await page.getByRole("button", { name: "Generate Report" }).click();
  const report = page.getByRole("region", { name: "Insurance Report" });

  const fileRequests: Request[] = [];
  context.on("request", (request) => {
    if (new URL(request.url()).pathname.startsWith("/file/")) fileRequests.push(request);
  });
  const [tab] = await Promise.all([context.waitForEvent("page"), report.getByRole("button", { name: "Export HTML" }).click()]);
  await tab.waitForLoadState();
  const address = tab.url();
  expect(new URL(address).pathname).toMatch(/^\/file\/[0-9a-f]{32}$/);
  const key = suite.host().key;
  await tab.getByRole("heading", { name: "Drive: PICKED DRIVE" }).waitFor();
  // Neither the tab's address nor its request nor anything its scripts can read holds the key.
  const tabRequest = fileRequests[0];
  expect(tabRequest?.url()).toBe(address);
  const seen = await tab.evaluate(() => [location.href, document.referrer, window.name, String(window.opener)]);
  for (const text of [address, JSON.stringify(await tabRequest?.allHeaders()), ...seen]) {
    expect(text).not.toContain(key);
    expect(text).not.toContain(encodeURIComponent(key));
  }
  // Nor can they reach the server's other routes.
  const reached = await tab.evaluate(async () => {
    const attempt = (url: string, init?: RequestInit) =>
      fetch(url, init).then(
        () => "reached",
        () => "refused",
      );
    const stream = new Promise<string>((settle) => {
      const events = new EventSource("/events");
      events.onopen = () => settle("reached");
      events.onerror = () => {
        events.close();
        settle("refused");
      };
    });
    return [await attempt("/ipc/get_app_info", { method: "POST", body: "{}" }), await attempt("/file-address?path=%2F"), await stream];
  });
  expect(reached).toEqual(["refused", "refused", "refused"]);

  // The report replaced by a link to another file: the tab's address serves neither.
  const written = (await readdir(desktop)).filter((file) => file.startsWith("VELMARIS_Insurance_"));
  expect(written).toHaveLength(1);
  const secret = join(fixtures, "secret.html");
  await writeFile(secret, "<h1>secret</h1>");
  await rm(join(desktop, written[0] ?? ""));
  await symlink(secret, join(desktop, written[0] ?? ""));
  const reloaded = await tab.reload();
  expect(reloaded?.status()).toBe(404);
  expect(await tab.getByText("secret").count()).toBe(0);
});

/** `seconds` of silence as a WAV file: 8-bit mono PCM at 8 kHz. */
function silentWav(seconds: number): Buffer {
  const rate = 8000;
  const length = rate * seconds;
  const header = Buffer.alloc(44);
  header.write("RIFF", 0, "ascii");
  header.writeUInt32LE(36 + length, 4);
  header.write("WAVEfmt ", 8, "ascii");
  header.writeUInt32LE(16, 16); // the format chunk's length
  header.writeUInt16LE(1, 20); // PCM
  header.writeUInt16LE(1, 22); // channels
  header.writeUInt32LE(rate, 24);
  header.writeUInt32LE(rate, 28); // bytes per second
  header.writeUInt16LE(1, 32); // bytes per sample
  header.writeUInt16LE(8, 34); // bits per sample
  header.write("data", 36, "ascii");
  header.writeUInt32LE(length, 40);
  return Buffer.concat([header, Buffer.alloc(length, 0x80)]);
}

test("a song opened through the application plays in its sandboxed tab, which reads it by ranges and seeks in it", async () => {
  // Beside the fixtures, whose listing other tests check.
  const songs = await mkdtemp(join(tmpdir(), "velmaris-e2e-song-"));
  onTestFinished(() => rm(songs, { recursive: true, force: true }));
  const song = join(songs, "Warm Up.wav");
  await writeFile(song, silentWav(3));
  const { page, context } = await suite.open({ storage: ONBOARDED });
  await page.getByRole("navigation", { name: "Main navigation" }).waitFor();
  const fileAnswers: Response[] = [];
  context.on("response", (response) => {
    if (new URL(response.url()).pathname.startsWith("/file/")) fileAnswers.push(response);
  });

  // What the page does for a view that opens a file (no view opens a song
  // yet): the opener's call, then a tab at the address the server names.
  const [tab] = await Promise.all([
    context.waitForEvent("page"),
    page.evaluate(
      async ({ key, path }) => {
        const opened = await fetch("/ipc/plugin%3Ashell%7Copen", {
          method: "POST",
          headers: { "X-Velmaris-Key": key, "Content-Type": "application/json" },
          body: JSON.stringify({ path: `file://${path}` }),
        });
        if (!opened.ok) throw new Error(await opened.text());
        const address = await fetch(`/file-address?path=${encodeURIComponent(path)}`, { headers: { "X-Velmaris-Key": key } });
        window.open((await address.json()) as string, "_blank", "noopener");
      },
      { key: suite.host().key, path: song },
    ),
  ]);
  // Chromium shows audio in a page of its own, whose player asks for the
  // file from the tab's opaque origin.
  const player = tab.locator("video, audio");
  await player.waitFor({ state: "attached" });
  await tab.waitForFunction(() => (document.querySelector("video, audio") as HTMLMediaElement).readyState >= 1);
  const loaded = await player.evaluate((media: HTMLMediaElement) => ({
    duration: media.duration,
    seekableEnd: media.seekable.length === 1 ? media.seekable.end(0) : null,
    error: media.error?.message ?? null,
  }));
  expect(loaded.error).toBeNull();
  expect(loaded.duration).toBeCloseTo(3, 2);
  expect(loaded.seekableEnd).toBeCloseTo(3, 2);
  // Paused, so that the position read is the one sought, not one played on to.
  const seeked = await player.evaluate(
    (media: HTMLMediaElement) =>
      new Promise<number>((settle) => {
        media.pause();
        media.addEventListener("seeked", () => settle(media.currentTime), { once: true });
        media.currentTime = 2.5;
      }),
  );
  expect(seeked).toBeCloseTo(2.5, 2);

  // The player read the file in parts: ranges, answered 206 to its origin.
  // The tab's own load came first.
  await expect.poll(() => fileAnswers.length).toBeGreaterThanOrEqual(2);
  const mediaAnswers = [];
  for (const answer of fileAnswers) {
    if ((await answer.request().headerValue("origin")) !== "null") continue;
    mediaAnswers.push({
      range: await answer.request().headerValue("range"),
      status: answer.status(),
      contentRange: await answer.headerValue("content-range"),
      allowedOrigin: await answer.headerValue("access-control-allow-origin"),
      credentials: await answer.headerValue("access-control-allow-credentials"),
    });
  }
  const size = 44 + 3 * 8000;
  expect(mediaAnswers[0]).toEqual({
    range: "bytes=0-",
    status: 206,
    contentRange: `bytes 0-${size - 1}/${size}`,
    allowedOrigin: "null",
    credentials: null,
  });
  expect(mediaAnswers.filter((answer) => answer.status !== 206 || answer.allowedOrigin !== "null")).toEqual([]);
});

test("keys typed right after Ctrl+K reach the palette, and Tab stays in the palette and the picker", async () => {
  const { page } = await suite.open({ storage: ONBOARDED });
  await page.getByRole("navigation", { name: "Main navigation" }).waitFor();
  await page.keyboard.press("Control+k");
  await page.keyboard.type("drive");
  const palette = page.getByRole("dialog", { name: "Command palette" });
  expect(await palette.getByRole("textbox").inputValue()).toBe("drive");

  const focusInside = (dialog: Locator) => dialog.evaluate((element) => element.contains(document.activeElement));
  for (let press = 0; press < 4; press += 1) {
    await page.keyboard.press(press % 2 === 0 ? "Tab" : "Shift+Tab");
    expect(await focusInside(palette)).toBe(true);
  }
  await page.keyboard.press("Escape");
  await palette.waitFor({ state: "detached" });

  await openView(page, "Scan Drive", "Scan Drive");
  await page.getByRole("button", { name: "Select Folder" }).click();
  const dialog = picker(page, "Select a drive or folder");
  await dialog.locator("[aria-busy=false]").waitFor();
  for (let press = 0; press < 12; press += 1) {
    await page.keyboard.press("Tab");
    expect(await focusInside(dialog)).toBe(true);
  }
  await page.keyboard.press("Shift+Tab");
  expect(await focusInside(dialog)).toBe(true);
  // A digit typed in the picker does not switch the view behind it.
  await page.keyboard.press("3");
  expect(await page.title()).toBe("Velmaris — Scan Drive");
  await dialog.getByRole("button", { name: "Cancel" }).click();
  await dialog.waitFor({ state: "detached" });
});

test("New Folder makes a folder in the folder shown and selects it; a bad or taken name is refused with its reason", async () => {
  const backupDrive = join(fixtures, "BACKUP DRIVE");
  await mkdir(join(backupDrive, "Old Backup"), { recursive: true });
  const { page } = await suite.open({ storage: ONBOARDED });
  const nav = page.getByRole("navigation", { name: "Main navigation" });
  await nav.getByRole("button", { name: "System", exact: true }).click();
  await openView(page, "Backup & Clone", "Drive Operations");
  await page.getByRole("button", { name: "Destination Drive", exact: true }).click();
  const dialog = picker(page, "Select destination drive");
  await goTo(dialog, backupDrive);

  await dialog.getByRole("button", { name: "New Folder" }).click();
  const form = dialog.getByRole("group", { name: "New Folder" });
  const name = form.getByRole("textbox", { name: "Folder name" });
  for (const [typed, reason] of [
    ["Gig/Copy", 'A folder name cannot contain "/"'],
    ["..", '".." cannot be a folder name'],
    ["Old Backup", 'A file or folder named "Old Backup" already exists'],
  ] as const) {
    await name.fill(typed);
    await form.getByRole("button", { name: "Create" }).click();
    await form.getByRole("alert").getByText(reason, { exact: true }).waitFor();
  }
  // Nothing was made for them, and the folder shown stays.
  expect(await readdir(backupDrive)).toEqual(["Old Backup"]);
  expect(await contents(dialog).getByRole("option").allInnerTexts()).toEqual(["Old Backup"]);
  // Escape closes the field only; the picker stays, its keys working.
  await name.press("Escape");
  await form.waitFor({ state: "detached" });
  await dialog.getByRole("button", { name: "New Folder" }).click();
  expect(await name.inputValue()).toBe("");

  await name.fill("Gig Copy 2");
  await name.press("Enter");
  await form.waitFor({ state: "detached" });
  const made = join(backupDrive, "Gig Copy 2");
  await expect.poll(() => dialog.getByRole("textbox", { name: "Location" }).inputValue()).toBe(made);
  await entry(dialog, "Gig Copy 2").and(dialog.locator("[aria-selected=true]")).waitFor();
  expect((await readdir(backupDrive)).sort()).toEqual(["Gig Copy 2", "Old Backup"]);
  await dialog.getByRole("button", { name: "Select Folder" }).click();
  await dialog.waitFor({ state: "detached" });
  await page.getByRole("button", { name: "Destination Drive", exact: true }).and(page.locator(`[title="${made}"]`)).waitFor();
});
