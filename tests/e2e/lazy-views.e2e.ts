// Views outside the main bundle load on first use: once, with one retry after
// a failed load, and into the error boundary after a second failure.
import type { Page, Route } from "playwright-core";
import { expect, test } from "vitest";
import { ONBOARDED } from "./support/browser";
import { useSuite } from "./support/suite";

const suite = useSuite();

const COMPARE_CHUNK = /\/assets\/compare-view-[\w-]+\.js$/;
/** What Chromium and React report about a chunk the test made fail. */
const FAILED_CHUNK = [/compare-view-/, /Failed to fetch dynamically imported module/];

async function openFrame(page: Page): Promise<void> {
  await page.getByRole("navigation", { name: "Main navigation" }).waitFor();
}

function chunkRequests(page: Page): string[] {
  const urls: string[] = [];
  page.on("request", (request) => {
    if (COMPARE_CHUNK.test(request.url())) urls.push(request.url());
  });
  return urls;
}

/** Fails the first `failures` loads of the compare view's module, then lets them through. */
async function failChunk(page: Page, failures: number): Promise<{ failed: () => number }> {
  let failed = 0;
  await page.route(COMPARE_CHUNK, async (route: Route) => {
    if (failed < failures) {
      failed += 1;
      await route.abort("failed");
    } else {
      await route.continue();
    }
  });
  return { failed: () => failed };
}

const compare = (page: Page) =>
  page.getByRole("navigation", { name: "Main navigation" }).getByRole("button", { name: "Compare", exact: true });

test("a view module is requested the first time its view opens, and never again", async () => {
  const { page } = await suite.open({ storage: ONBOARDED });
  await openFrame(page);
  const requests = chunkRequests(page);
  expect(requests).toEqual([]);

  await compare(page).click();
  await page.getByRole("heading", { level: 1, name: "Compare" }).waitFor();
  expect(requests).toHaveLength(1);

  await page.keyboard.press("1");
  await page.getByRole("heading", { level: 1, name: "Dashboard" }).waitFor();
  await compare(page).click();
  await page.getByRole("heading", { level: 1, name: "Compare" }).waitFor();
  expect(requests).toHaveLength(1);
});

test("a failed load is retried once and the view shows", async () => {
  const { page } = await suite.open({ storage: ONBOARDED, allowedProblems: FAILED_CHUNK });
  await openFrame(page);
  const requests = chunkRequests(page);
  const chunk = await failChunk(page, 1);

  await compare(page).click();
  await page.getByRole("heading", { level: 1, name: "Compare" }).waitFor();
  await page.getByText("Compare scanned drive profiles to find differences.").waitFor();
  expect(chunk.failed()).toBe(1);
  expect(requests).toHaveLength(2);
  expect(await page.getByText("Something went wrong").count()).toBe(0);
});

test("a second failure reaches the error boundary; Try Again loads the view", async () => {
  const { page } = await suite.open({ storage: ONBOARDED, allowedProblems: FAILED_CHUNK });
  await openFrame(page);
  const requests = chunkRequests(page);
  const chunk = await failChunk(page, 2);

  await compare(page).click();
  const boundary = page.getByRole("alert");
  await boundary.getByRole("heading", { name: "Something went wrong" }).waitFor();
  expect(await boundary.innerText()).toMatch(/Failed to fetch dynamically imported module/);
  expect(chunk.failed()).toBe(2);
  expect(requests).toHaveLength(2);
  await expect.poll(() => page.title()).toBe("Velmaris — Compare");

  // The rest of the frame still works while the view area shows the error.
  await page.keyboard.press("4");
  await page.getByRole("heading", { level: 1, name: "Sync Drives" }).waitFor();
  await compare(page).click();
  await boundary.getByRole("button", { name: "Try Again" }).click();
  await page.getByRole("heading", { level: 1, name: "Compare" }).waitFor();
  await page.getByText("Compare scanned drive profiles to find differences.").waitFor();
});
