// The Songbook view against the real generate_songbook: only a drive with
// karaoke files is offered, a bare name chosen in the save dialog is written
// with ".html", the result opens through the opener, a missing folder shows
// in the danger box with the form kept, and Generate QR hands the image
// service's address to the opener. Then the written page itself, opened from
// file:// in Chromium: search, a quick-search card, "/" and Escape.
import { spawnSync } from "node:child_process";
import { mkdir, mkdtemp, readFile, rm, stat } from "node:fs/promises";
import { tmpdir } from "node:os";
import { join } from "node:path";
import type { Page } from "playwright-core";
import { afterAll, beforeAll, expect, test } from "vitest";
import { ONBOARDED } from "./support/browser";
import { useSuite } from "./support/suite";

const suite = useSuite();

const KARAOKE_DRIVE = "KJ Songs";
const AUDIO_DRIVE = "Club Audio";

let fixtures: string;
let output: string;

async function makeDrive(name: string, files: string[]): Promise<string> {
  const drive = join(fixtures, name);
  await mkdir(drive, { recursive: true });
  const touched = spawnSync("touch", ["--", ...files], { cwd: drive });
  if (touched.status !== 0) throw new Error(`touch failed: ${touched.stderr.toString()}`);
  return drive;
}

beforeAll(async () => {
  fixtures = await mkdtemp(join(tmpdir(), "velmaris-e2e-songbook-"));
  output = join(fixtures, "out");
  await mkdir(output);
  const karaoke = await makeDrive(KARAOKE_DRIVE, [
    "Adele - Hello.cdg",
    "Adele - Hello.mp3",
    "ABBA - Dancing Queen (Party).cdg",
    "Queen - Bohemian Rhapsody (Rock).cdg",
    "Kenny Rogers - Islands in the Stream (Duet).cdg",
    "LMFAO - Party Rock Anthem.cdg",
  ]);
  const audio = await makeDrive(AUDIO_DRIVE, ["one.mp3", "two.mp3"]);
  await suite.host().invoke("scan_drive", { path: karaoke });
  await suite.host().invoke("scan_drive", { path: audio });
});

afterAll(async () => {
  await rm(fixtures, { recursive: true, force: true });
});

async function openerTargets(): Promise<unknown[]> {
  return (await suite.host().recorded())
    .filter((call) => call.command === "plugin:shell|open")
    .map((call) => (call.args as { path: string }).path);
}

/** Opens the Songbook view through the command palette. */
async function openSongbookView(page: Page): Promise<void> {
  await page.getByRole("navigation", { name: "Main navigation" }).waitFor();
  await page.keyboard.press("Control+k");
  const palette = page.getByRole("dialog", { name: "Command palette" });
  await palette.waitFor();
  // Typing before the palette's field has the focus would lose the keys.
  await expect
    .poll(() => page.evaluate(() => document.activeElement?.getAttribute("placeholder")))
    .toBe("Search views...");
  await page.keyboard.type("songbook");
  await palette.getByRole("option", { name: /Songbook/, selected: true }).waitFor();
  await page.keyboard.press("Enter");
  await page.getByRole("heading", { level: 1, name: "Songbook Generator" }).waitFor();
}

const OPTION = `${KARAOKE_DRIVE} — 5 karaoke files (6 total)`;

/** The songbook of the latest scan of `driveName`, written to `path` without branding. */
async function writeSongbook(driveName: string, path: string): Promise<void> {
  const made = (await suite.host().invoke("list_profiles", {})) as { scan_id: string; drive_name: string }[];
  const profile = made.find((entry) => entry.drive_name === driveName);
  if (profile === undefined) throw new Error(`${driveName} is not listed`);
  await suite.host().invoke("generate_songbook", {
    scanId: profile.scan_id,
    driveName,
    companyName: "",
    phone: "",
    website: "",
    outputPath: path,
  });
}

test("a karaoke drive's songbook is written as chosen, shown and opened; a missing folder fails in place", async () => {
  const { page } = await suite.open({ storage: ONBOARDED });
  await openSongbookView(page);

  const choice = page.getByLabel("Select Drive Profile");
  await choice.locator("option", { hasText: OPTION }).waitFor({ state: "attached" });
  expect(await choice.locator("option").allTextContents()).toEqual(["Select a drive profile...", OPTION]);
  await choice.selectOption({ label: OPTION });
  const tiles: [string, string][] = [
    ["Karaoke Files", "5"],
    ["Audio Files", "1"],
    ["Drive", KARAOKE_DRIVE],
    ["Total Files", "6"],
  ];
  for (const [label, value] of tiles) {
    await page.getByText(label, { exact: true }).locator("xpath=../..").getByText(value, { exact: true }).waitFor();
  }

  await page.getByLabel("Company Name").fill("DJ <Ace> & Co");
  await page.getByLabel("Phone").fill("555-0100");
  await page.getByLabel("Website").fill("https://dj.example");

  // A bare name comes back from the dialog: the songbook is written with ".html".
  await suite.host().queueDialogAnswer(join(output, "songbook"));
  await page.getByRole("button", { name: "Generate Songbook" }).click();
  const box = page.getByRole("region", { name: "Songbook Generated" });
  await box.getByText("Songbook Generated!").waitFor();
  const written = join(output, "songbook.html");
  await box.getByText(written, { exact: true }).waitFor();
  const figures: [string, string][] = [
    ["Songs", "5"],
    ["Artists", "5"],
    ["Duplicates Removed", "0"],
  ];
  for (const [label, value] of figures) {
    await box.getByText(label, { exact: true }).locator("xpath=../..").getByText(value, { exact: true }).waitFor();
  }
  await expect(stat(join(output, "songbook"))).rejects.toThrow();
  const html = await readFile(written, "utf8");
  expect(html).toContain("<h1>DJ &lt;Ace&gt; &amp; Co</h1>");
  expect(html).toContain('<p class="contact">555-0100 &nbsp;|&nbsp; <a href="https://dj.example" style="color:#3333ff">https://dj.example</a></p>');

  const save = (await suite.host().recorded()).filter((call) => call.command === "plugin:dialog|save");
  expect(save.at(-1)?.args).toMatchObject({
    defaultPath: "KJ_Songs_Karaoke_Songbook.html",
    filters: [{ name: "HTML", extensions: ["html"] }],
  });

  const before = (await openerTargets()).length;
  await box.getByRole("button", { name: "Open Songbook" }).click();
  await expect.poll(async () => (await openerTargets()).slice(before)).toEqual([`file://${written}`]);

  // A folder that does not exist: the error in the danger box, the form kept.
  await suite.host().queueDialogAnswer(join(fixtures, "missing", "book.html"));
  await page.getByRole("button", { name: "Generate Songbook" }).click();
  await page
    .getByRole("alert")
    .getByText("Failed to write songbook: No such file or directory (os error 2)", { exact: true })
    .waitFor();
  expect(await page.getByRole("region", { name: "Songbook Generated" }).count()).toBe(0);
  expect(await page.getByLabel("Company Name").inputValue()).toBe("DJ <Ace> & Co");
  expect(await page.getByLabel("Website").inputValue()).toBe("https://dj.example");
  await page.getByRole("button", { name: "Generate Songbook", disabled: false }).waitFor();
});

test("Generate QR hands the image service's address to the opener, and does nothing for an empty field", async () => {
  const { page, context } = await suite.open({ storage: ONBOARDED });
  // The tab the browser host opens for it never leaves this machine.
  await context.route(/\/v1\/create-qr-code\//u, (route) => route.fulfill({ status: 200, body: "" }));
  await openSongbookView(page);
  const qr = page.getByRole("region", { name: "Songbook QR Code" });
  await qr.waitFor();

  const before = (await openerTargets()).length;
  await qr.getByRole("button", { name: "Generate QR" }).click();
  const address = "https://dj.example/songs book.html?v=1&x=2";
  await qr.getByLabel("Hosted songbook address").fill(address);
  await qr.getByRole("button", { name: "Generate QR" }).click();
  await expect.poll(async () => (await openerTargets()).slice(before)).toEqual([
    `https://api.qrserver.com/v1/create-qr-code/?size=400x400&data=${encodeURIComponent(address)}`,
  ]);
});

test("the written page searches in either letter case, by card, and answers '/' and Escape", async () => {
  const path = join(output, "search.html");
  await writeSongbook(KARAOKE_DRIVE, path);

  const { context } = await suite.open({ storage: ONBOARDED });
  const page = await context.newPage();
  const problems: string[] = [];
  page.on("console", (message) => {
    if (message.type() === "error") problems.push(message.text());
  });
  page.on("pageerror", (error) => problems.push(error.message));
  await page.goto(`file://${path}`);

  const count = page.locator("#searchCount");
  const rows = page.locator(".song-row:not(.hidden)");
  const search = page.locator("#searchInput");
  expect(await rows.count()).toBe(5);

  for (const query of ["queen", "QUEEN"]) {
    await search.fill(query);
    await page.getByText("2 of 5 songs", { exact: true }).waitFor();
    expect(await rows.locator(".title").allTextContents()).toEqual(["Dancing Queen", "Bohemian Rhapsody"]);
    await expect.poll(() => page.locator("#quickLinks").isVisible()).toBe(false);
  }

  await search.fill("no such song");
  await page.getByText("0 of 5 songs", { exact: true }).waitFor();
  await page.getByText("No songs match your search.").waitFor();
  expect(await page.locator("#songContent").isVisible()).toBe(false);
  expect(await page.locator("#azNav").isVisible()).toBe(false);

  // Escape empties the box and shows everything again.
  await page.keyboard.press("Escape");
  await expect.poll(() => count.textContent()).toBe("");
  expect(await search.inputValue()).toBe("");
  expect(await rows.count()).toBe(5);
  expect(await page.locator("#quickLinks").isVisible()).toBe(true);
  expect(await page.evaluate(() => document.activeElement?.id ?? "")).not.toBe("searchInput");

  // A card fills the box and searches at once; the box has the focus. The
  // tag "(Party)" left ABBA's title, so only a title with the word is found.
  await page.locator(".category-card", { hasText: "Party Anthems" }).click();
  expect(await count.textContent()).toBe("1 of 5 songs");
  expect(await search.inputValue()).toBe("party");
  expect(await rows.locator(".artist").allTextContents()).toEqual(["Lmfao"]);
  expect(await page.evaluate(() => document.activeElement?.id)).toBe("searchInput");

  // "/" outside the box focuses it and types nothing.
  await page.keyboard.press("Escape");
  await page.locator("h1").click();
  await page.keyboard.press("/");
  expect(await page.evaluate(() => document.activeElement?.id)).toBe("searchInput");
  expect(await search.inputValue()).toBe("");
  expect(problems).toEqual([]);
});

test("a letter link shows its heading and first song below the sticky bars, on a wide and a narrow window", async () => {
  // Eight songs under every letter, so that the page scrolls to each.
  const songs = [..."ABCDEFGHIJKLMNOPQRSTUVWXYZ"].flatMap((letter) =>
    [1, 2, 3, 4, 5, 6, 7, 8].map((n) => `${letter}${letter.toLowerCase()} Band - Song ${n}.cdg`),
  );
  const drive = await makeDrive("Letters", songs);
  await suite.host().invoke("scan_drive", { path: drive });
  const path = join(output, "letters.html");
  await writeSongbook("Letters", path);

  const { context } = await suite.open({ storage: ONBOARDED });
  const page = await context.newPage();
  for (const [width, height] of [
    [1280, 800],
    [390, 844],
  ] as const) {
    await page.setViewportSize({ width, height });
    await page.goto(`file://${path}`);
    for (const letter of ["M", "T"]) {
      await page.locator(".az-link", { hasText: letter }).click();
      const section = page.locator(`#letter-${letter}`);
      await expect.poll(() => page.evaluate(() => window.location.hash)).toBe(`#letter-${letter}`);
      const placed = await section.evaluate((element) => {
        const bars = Math.max(
          document.querySelector(".search-wrap")?.getBoundingClientRect().bottom ?? 0,
          document.querySelector(".az-nav")?.getBoundingClientRect().bottom ?? 0,
        );
        const heading = element.querySelector(".letter-header")?.getBoundingClientRect();
        const song = element.querySelector(".song-row")?.getBoundingClientRect();
        return { bars, heading: heading?.top ?? -1, song: song?.bottom ?? Infinity, scrolled: window.scrollY };
      });
      const where = `${letter} at ${width} px: ${JSON.stringify(placed)}`;
      expect(placed.scrolled, where).toBeGreaterThan(0);
      expect(placed.heading, where).toBeGreaterThanOrEqual(placed.bars);
      expect(placed.song, where).toBeLessThanOrEqual(height);
    }
  }
});
