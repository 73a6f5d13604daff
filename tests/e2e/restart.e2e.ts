// The page's settings survive a restart: without --port, velmaris-web listens
// again on the port of its last run, so the page's origin, and with it the
// browser's local storage, stays the same (under a new key).
import { mkdtemp, rm } from "node:fs/promises";
import { tmpdir } from "node:os";
import { join } from "node:path";
import type { Browser } from "playwright-core";
import { afterAll, beforeAll, expect, test } from "vitest";
import { launchChromium, PageProblems } from "./support/browser";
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

test("onboarding finished and the light theme chosen in one run are there in the next", async () => {
  if (browser === undefined) throw new Error("no browser");
  // One browser profile for both runs, as a user's browser is.
  const context = await browser.newContext({ viewport: { width: 1280, height: 800 } });
  const start = async () => {
    const host = await startWebHost({ home, rememberedPort: true });
    hosts.push(host);
    return host;
  };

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
