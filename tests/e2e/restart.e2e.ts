// velmaris-web across restarts. The page's settings survive one: without
// --port, velmaris-web listens again on the port of its last run, so the
// page's origin, and with it the browser's local storage, stays the same
// (under a new key). A tab takes the new run's address when it is opened in
// it, and says in words when it holds an earlier run's key.
import { mkdtemp, rm } from "node:fs/promises";
import { tmpdir } from "node:os";
import { join } from "node:path";
import type { Browser, Page } from "playwright-core";
import { afterAll, beforeAll, expect, test } from "vitest";
import { launchChromium, ONBOARDED, PageProblems } from "./support/browser";
import { makeTree } from "./support/fixtures";
import { startWebHost, type WebHost } from "./support/web-host";

let browser: Browser | undefined;
let home = "";
const hosts: WebHost[] = [];

beforeAll(async () => {
  home = await mkdtemp(join(tmpdir(), "velmaris-e2e-restart-"));
  browser = await launchChromium();
});

afterAll(async () => {
  await browser?.close();
  for (const host of hosts) await host.stop();
  await rm(home, { recursive: true, force: true });
});

/** velmaris-web with this HOME, on the port of its last run there when that is free. */
async function startWith(dataHome: string): Promise<WebHost> {
  const host = await startWebHost({ home: dataHome, rememberedPort: true });
  hosts.push(host);
  return host;
}

test("onboarding finished and the light theme chosen in one run are there in the next", async () => {
  if (browser === undefined) throw new Error("no browser");
  // One browser profile for both runs, as a user's browser is.
  const context = await browser.newContext({ viewport: { width: 1280, height: 800 } });
  const start = () => startWith(home);

  const first = await start();
  const page = await context.newPage();
  const problems = new PageProblems(page);
  await page.goto(first.url);
  await page.getByRole("button", { name: "Let's Get Started" }).click();
  await page.getByRole("heading", { name: "Scan Your First Drive" }).waitFor();
  await page.getByRole("button", { name: "Skip for now" }).click();
  await page.getByRole("heading", { name: "You're All Set!" }).waitFor();
  await page.getByRole("button", { name: "Get Started" }).click();
  await page.getByRole("button", { name: "☀ Light Mode" }).click();
  await page.getByRole("button", { name: "☾ Dark Mode" }).waitFor();
  await page.close();
  await first.stop();

  const second = await start();
  expect(second.origin).toBe(first.origin);
  expect(second.key).not.toBe(first.key);
  const again = await context.newPage();
  const problemsAgain = new PageProblems(again);
  await again.goto(second.url);
  await again.getByRole("navigation", { name: "Main navigation" }).waitFor();
  expect(await again.getByRole("heading", { name: "Welcome to Velmaris" }).count()).toBe(0);
  expect(await again.evaluate(() => document.documentElement.getAttribute("data-theme"))).toBe("light");
  await again.getByText(/ v0\.7\.2$/).waitFor(); // the new run's key reaches the native side
  await context.close();
  expect([...problems.unexpected(), ...problemsAgain.unexpected()]).toEqual([]);
});

const KEY_REFUSED = "This page's key is from an earlier run: open the address velmaris-web printed when it started.";

/**
 * Chromium's own reports of what a restart does to an open event stream: its
 * retries while no server listens, and the new run's refusal of the earlier
 * run's key.
 */
const EVENT_STREAM_RETRIES = [
  /^console error: Failed to load resource: net::ERR_CONNECTION_REFUSED \(http:\/\/127\.0\.0\.1:\d+\/events\?key=/,
  /^console error: Failed to load resource: the server responded with a status of 401 \(Unauthorized\) \(http:\/\/127\.0\.0\.1:\d+\/events\?key=/,
];

/** Scans `drive` from the Scan view, the folder chosen through `host`'s dialog queue; with `held`, progress shows first. */
async function scan(page: Page, host: WebHost, drive: string, held: boolean): Promise<void> {
  await host.queueDialogAnswer(drive);
  await page.getByRole("button", { name: "Select Folder" }).click();
  await page.getByTestId("scan-path").getByText(drive, { exact: true }).waitFor();
  if (held) await host.holdNextScan();
  await page.getByRole("button", { name: "Start Scan" }).click();
  if (held) {
    // Shown only once a progress event has reached the page.
    await page.getByTestId("scan-progress-heading").waitFor();
    await host.releaseScan();
  }
  await page.getByText("Scan complete: 600 files found on KEY DRIVE").waitFor();
}

test("a restarted server's address opened in a tab is taken at once; a tab with an earlier run's key says so in words", async () => {
  if (browser === undefined) throw new Error("no browser");
  const fixtures = await mkdtemp(join(tmpdir(), "velmaris-e2e-restart-key-"));
  try {
    // A HOME of its own: the first test's server holds the port remembered in the other.
    const dataHome = join(fixtures, "home");
    // More files than one progress event takes.
    const drive = join(fixtures, "KEY DRIVE");
    await makeTree(drive, 1, 600);
    const first = await startWith(dataHome);
    const context = await browser.newContext({
      viewport: { width: 1280, height: 800 },
      storageState: {
        cookies: [],
        origins: [{ origin: first.origin, localStorage: Object.entries(ONBOARDED).map(([name, value]) => ({ name, value })) }],
      },
    });
    // A tab whose event stream is open (a scan opened it) when the server restarts.
    const tab = await context.newPage();
    const problems = new PageProblems(tab);
    await tab.goto(first.url);
    await tab.getByRole("navigation", { name: "Main navigation" }).getByRole("button", { name: "Scan Drive", exact: true }).click();
    await scan(tab, first, drive, false);
    await first.stop();
    const second = await startWith(dataHome);
    expect(second.origin).toBe(first.origin);
    // Its stream, tried again by the browser, is refused for the key.
    const tabNotice = tab.getByRole("alert", { name: "Key from an earlier run" });
    await tabNotice.waitFor();
    // The page behind it is held: inert, and deaf to its shortcuts ("1" is the Dashboard).
    expect(await tab.evaluate(() => document.getElementById("root")?.inert)).toBe(true);
    await tab.keyboard.press("1");

    // A tab that still holds the earlier run's address, loaded again: the
    // words over every view, and never a status code.
    const old = await context.newPage();
    const oldProblems = new PageProblems(old);
    await old.goto(first.url);
    const notice = old.getByRole("alert", { name: "Key from an earlier run" });
    await notice.waitFor();
    expect(await notice.innerText()).toBe(KEY_REFUSED);
    expect(await old.getByText(/HTTP status|Unauthorized/).count()).toBe(0);
    // The new line opened there takes its key and ends the notice.
    await old.goto(second.url);
    await expect.poll(() => notice.count()).toBe(0);
    await old.getByText(/ v0\.7\.2$/).waitFor();

    // The new line opened in the tab open through the restart: its commands
    // carry the new key, and the new run's events reach it.
    await tab.goto(second.url);
    await expect.poll(() => tabNotice.count()).toBe(0);
    expect(await tab.evaluate(() => document.getElementById("root")?.inert)).toBe(false);
    expect(await tab.getByTestId("scan-path").count()).toBe(1); // still the Scan view
    await scan(tab, second, drive, true);
    expect(await tab.getByRole("alert").count()).toBe(0);
    await context.close();
    expect([...problems.unexpected(EVENT_STREAM_RETRIES), ...oldProblems.unexpected()]).toEqual([]);
  } finally {
    await rm(fixtures, { recursive: true, force: true });
  }
});
