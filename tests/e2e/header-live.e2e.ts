// The frame's live parts against the real native side: the header search
// finds the files of a scanned drive, and the achievements banner announces
// what the data folder's achievements store unlocks.
import { mkdir, mkdtemp, rm, writeFile } from "node:fs/promises";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { afterAll, afterEach, beforeAll, describe, expect, test } from "vitest";
import { ONBOARDED } from "./support/browser";
import { makeTree } from "./support/fixtures";
import { useSuite } from "./support/suite";

const suite = useSuite();

let fixtures: string;

beforeAll(async () => {
  fixtures = await mkdtemp(join(tmpdir(), "velmaris-e2e-header-"));
  const tree = join(fixtures, "SEARCH DRIVE");
  await makeTree(tree, 2, 20);
  await suite.host().invoke("scan_drive", { path: tree });
});

afterAll(async () => {
  await rm(fixtures, { recursive: true, force: true });
});

describe("header search", () => {
  test("finds a file of a scanned drive and shows it with its drive", async () => {
    const { page } = await suite.open({ storage: ONBOARDED });
    const field = page.getByRole("textbox", { name: "Search files across all drives..." });
    await field.pressSequentially("  sc117 ");

    await page.getByText("1 result across all drives", { exact: true }).waitFor();
    const row = page.getByRole("listitem").filter({ hasText: "SC117 - Artist 1 - Song 17.mp3" });
    expect(await row.count()).toBe(1);
    expect(await row.getByText("SEARCH DRIVE", { exact: true }).count()).toBe(1);
    expect(await row.getByText("0 B", { exact: true }).count()).toBe(1);

    await page.getByText("Kelvarro Productions").click();
    expect(await page.getByText("1 result across all drives").count()).toBe(0);
    await field.focus();
    await page.getByText("1 result across all drives").waitFor();
  });

  test("a query matching files of both folders lists them all", async () => {
    const { page } = await suite.open({ storage: ONBOARDED });
    await page.getByRole("textbox", { name: "Search files across all drives..." }).pressSequentially("Song 1");
    // Song 1 and Song 10 to Song 19 in each of the two folders.
    await page.getByText("22 results across all drives", { exact: true }).waitFor();
  });
});

describe("achievements", () => {
  const store = () => join(suite.host().home, ".velmaris", "achievements.json");

  afterEach(async () => {
    await rm(store(), { force: true });
  });

  test("the banner names the last achievement unlocked, and the dashboard counts them", async () => {
    await mkdir(join(suite.host().home, ".velmaris"), { recursive: true });
    await writeFile(store(), JSON.stringify(["organized", "first_scan"]));
    const { page } = await suite.open({ storage: ONBOARDED });
    await page.getByText("🏆 Achievement unlocked: Organized", { exact: true }).waitFor();
    const card = page.getByRole("region", { name: "Dashboard" }).getByRole("button", { name: /^Achievements/ });
    expect(await card.getByTestId("achievements-count").innerText()).toBe("2/21");
  });

  test("with nothing unlocked there is no banner and the card reads 0/21", async () => {
    const { page } = await suite.open({ storage: ONBOARDED });
    const card = page.getByRole("region", { name: "Dashboard" }).getByRole("button", { name: /^Achievements/ });
    expect(await card.getByTestId("achievements-count").innerText()).toBe("0/21");
    expect(await page.getByText(/^🏆 Achievement unlocked/).count()).toBe(0);
  });
});
