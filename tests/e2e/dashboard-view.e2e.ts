// The dashboard against the real profile commands: the empty state of a
// fresh data folder, then two scanned drives with their cards, the quick
// compare's hand-over and the fleet report download. No gig is booked and
// nothing is quarantined: their cards stay away. The gig cards are proved in
// dashboard-gigs.e2e.ts.
import { mkdtemp, readFile, rm } from "node:fs/promises";
import { tmpdir } from "node:os";
import { join } from "node:path";
import type { Page } from "playwright-core";
import { afterAll, beforeAll, describe, expect, test } from "vitest";
import { ONBOARDED } from "./support/browser";
import { makeTree } from "./support/fixtures";
import { useSuite } from "./support/suite";

const suite = useSuite();

let fixtures: string;
let alpha: string;
let beta: string;

beforeAll(async () => {
  fixtures = await mkdtemp(join(tmpdir(), "velmaris-e2e-dashboard-"));
  alpha = join(fixtures, "ALPHA DRIVE");
  beta = join(fixtures, "BETA DRIVE");
  await makeTree(alpha, 2, 10);
  await makeTree(beta, 1, 5);
});

afterAll(async () => {
  await rm(fixtures, { recursive: true, force: true });
});

const dashboard = (page: Page) => page.getByRole("region", { name: "Dashboard" });

interface Profile {
  scan_id: string;
  drive_name: string;
}

describe("dashboard", () => {
  // Runs first: the data folder has no profile yet.
  test("without profiles only the title block and the empty state show", async () => {
    const { page } = await suite.open({ storage: ONBOARDED });
    const view = dashboard(page);
    await view.getByText("No drives scanned yet").waitFor();
    await view.getByText(/^v0\.7\.2 — /).waitFor();
    expect(await view.getByRole("button").count()).toBe(1);
    expect(await view.getByText("Drive Leaderboard").count()).toBe(0);

    await view.getByRole("button", { name: "Scan Your First Drive" }).click();
    await page.getByRole("heading", { level: 1, name: "Scan Drive" }).waitFor();
  });

  test("two scanned drives fill the cards; no gigs and an empty quarantine leave theirs out", async () => {
    await suite.host().invoke("scan_drive", { path: alpha });
    await suite.host().invoke("scan_drive", { path: beta });
    const { page } = await suite.open({ storage: ONBOARDED });
    const view = dashboard(page);
    await view.getByRole("region", { name: "Drive Leaderboard" }).waitFor();

    await view.getByText("25 files across 2 drives").waitFor();
    const cardValue = async (label: string) =>
      (await view.getByRole("button", { name: new RegExp(`^${label}`) }).innerText()).split("\n").at(-1);
    expect(await cardValue("Drives Scanned")).toBe("2");
    expect(await cardValue("Total Files")).toBe("25");
    expect(await cardValue("Total Size")).toBe("—");
    expect(await cardValue("Last Scan")).toBe("Today");

    const leaderboard = view.getByRole("region", { name: "Drive Leaderboard" });
    expect(await leaderboard.getByRole("listitem").count()).toBe(2);
    const timeline = view.getByRole("region", { name: "Scan Timeline" });
    // Both scans may fall in the same second: their order is not checked.
    expect((await timeline.getByRole("button").allInnerTexts()).sort()).toEqual(["ALPHA DRIVE Today", "BETA DRIVE Today"]);
    const activity = view.getByRole("region", { name: "Drive Activity" });
    expect(await activity.getByRole("listitem").count()).toBe(2);

    expect(await view.getByText("Upcoming Gigs (7 Days)").count()).toBe(0);
    expect(await view.getByText(/Quarantined File/).count()).toBe(0);
    expect(await page.getByRole("alert").count()).toBe(0);
  });

  test("Quick Compare hands both chosen drives to the compare view, and nothing with one side chosen", async () => {
    const { page } = await suite.open({ storage: ONBOARDED });
    const compare = dashboard(page).getByRole("region", { name: "Quick Compare" });
    const stored = () =>
      page.evaluate(() =>
        ["velmaris_quick_compare_master", "velmaris_quick_compare_target"].map((key) => {
          const text = localStorage.getItem(key);
          return text === null ? null : (JSON.parse(text) as unknown);
        }),
      );

    await compare.getByRole("combobox", { name: "Master drive" }).selectOption({ label: "ALPHA DRIVE" });
    await compare.getByRole("button", { name: "Compare" }).click();
    await expect.poll(() => page.title()).toBe("Velmaris — Compare");
    expect(await stored()).toEqual([null, null]);

    await page.keyboard.press("1");
    await compare.getByRole("combobox", { name: "Master drive" }).selectOption({ label: "ALPHA DRIVE" });
    await compare.getByRole("combobox", { name: "Drive to compare" }).selectOption({ label: "BETA DRIVE" });
    await compare.getByRole("button", { name: "Compare" }).click();
    await expect.poll(() => page.title()).toBe("Velmaris — Compare");
    // The compare view takes both up (and removes them) as it opens.
    const selected = (label: string) =>
      page.getByLabel(label, { exact: true }).evaluate((element) => (element as HTMLSelectElement).selectedOptions[0]?.textContent);
    await expect.poll(() => selected("Master Drive")).toMatch(/^ALPHA DRIVE — /);
    expect(await selected("Compare Drive")).toMatch(/^BETA DRIVE — /);
    expect(await stored()).toEqual([null, null]);
  });

  test("Export All downloads the fleet report of every drive, in the profile list's order", async () => {
    const profiles = (await suite.host().invoke("list_profiles", {})) as (Profile & { drive_path: string })[];
    const { page } = await suite.open({ storage: ONBOARDED });
    const view = dashboard(page);
    await view.getByRole("region", { name: "Drive Leaderboard" }).waitFor();
    const [download] = await Promise.all([
      page.waitForEvent("download"),
      view.getByRole("button", { name: /^Export All/ }).click(),
    ]);
    expect(download.suggestedFilename()).toBe(`velmaris-fleet-report-${new Date().toISOString().slice(0, 10)}.txt`);
    const lines = (await readFile(await download.path(), "utf8")).split("\n");
    expect(lines.slice(0, 2)).toEqual(["Velmaris — Fleet Report", "=".repeat(50)]);
    expect(lines.slice(3, 6)).toEqual(["Drives: 2", "Total Files: 25", "Total Size: 0 B"]);
    const blocks = lines.filter((line) => line.startsWith("DRIVE: ") || line.startsWith("Path: "));
    expect(blocks).toEqual(profiles.flatMap((profile) => [`DRIVE: ${profile.drive_name}`, `Path: ${profile.drive_path}`]));
    expect(new Set(blocks)).toEqual(new Set(["DRIVE: ALPHA DRIVE", `Path: ${alpha}`, "DRIVE: BETA DRIVE", `Path: ${beta}`]));
    expect(lines.slice(-3)).toEqual(["─".repeat(50), "Generated by Velmaris v0.7.2 — Ostrane Labs", ""]);
  });
});
