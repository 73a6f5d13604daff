// The Fleet view against the real fleet commands: two scanned drives, DJs
// added by button and by Enter, a drive checked out through the dialog, the
// commands' refusals in the error box (a DJ who holds a drive; a drive taken
// while the dialog was open), one history open at a time, and a check-in;
// a drive whose only scan was deleted while it was out is still checked in.
import { mkdtemp, rm } from "node:fs/promises";
import { tmpdir } from "node:os";
import { join } from "node:path";
import type { Locator, Page } from "playwright-core";
import { afterAll, beforeAll, expect, test } from "vitest";
import { ONBOARDED } from "./support/browser";
import { makeTree } from "./support/fixtures";
import { useSuite } from "./support/suite";

const suite = useSuite();

let fixtures: string;

beforeAll(async () => {
  fixtures = await mkdtemp(join(tmpdir(), "velmaris-e2e-fleet-"));
  for (const [name, files] of [["ALPHA DRIVE", 4], ["BETA DRIVE", 2]] as const) {
    const drive = join(fixtures, name);
    await makeTree(drive, 1, files);
    await suite.host().invoke("scan_drive", { path: drive });
  }
});

afterAll(async () => {
  await rm(fixtures, { recursive: true, force: true });
});

async function openFleet(page: Page): Promise<Locator> {
  const sidebar = page.getByRole("navigation", { name: "Main navigation" });
  await sidebar.getByRole("button", { name: "Fleet", exact: true }).click();
  await sidebar.getByRole("button", { name: "DJ Fleet", exact: true }).click();
  await page.getByRole("heading", { level: 1, name: "DJ Fleet Manager" }).waitFor();
  return page.getByRole("region", { name: "DJ Fleet" });
}

const row = (view: Locator, drive: string) => view.getByRole("row").filter({ has: view.page().getByRole("rowheader", { name: drive }) });

/** The value of each tile, by its label. */
async function tiles(view: Locator): Promise<Record<string, string>> {
  const totals = view.getByRole("group", { name: "Fleet totals" });
  const values: Record<string, string> = {};
  for (const label of ["Total Drives", "Contractor DJs", "Checked Out", "Available"]) {
    const text = await totals.getByText(label, { exact: true }).locator("xpath=../..").innerText();
    values[label] = text.split("\n").at(-1) ?? "";
  }
  return values;
}

test("DJs are added, a drive goes out through the dialog and comes back, refusals show in the error box", async () => {
  const { page } = await suite.open({ storage: ONBOARDED });
  const view = await openFleet(page);
  const alpha = row(view, "ALPHA DRIVE");
  const beta = row(view, "BETA DRIVE");

  // Without a contractor nothing can go out.
  for (const drive of [alpha, beta]) {
    const checkOut = drive.getByRole("button", { name: "Check Out" });
    expect(await checkOut.isDisabled()).toBe(true);
    expect(await checkOut.getAttribute("title")).toBe("Add a contractor DJ first");
  }

  const name = view.getByPlaceholder("DJ name...");
  await name.fill("  DJ Nova ");
  await view.getByRole("button", { name: "Add DJ" }).click();
  await view.getByRole("listitem").filter({ hasText: "DJ Nova" }).waitFor();
  expect(await name.inputValue()).toBe("");
  await name.fill("DJ Vega");
  await name.press("Enter");
  await view.getByRole("button", { name: "Remove DJ DJ Vega" }).waitFor();
  expect(await tiles(view)).toEqual({ "Total Drives": "2", "Contractor DJs": "2", "Checked Out": "0", Available: "2" });

  // Out through the dialog.
  await alpha.getByRole("button", { name: "Check Out" }).click();
  const dialog = page.getByRole("dialog", { name: "Check Out Drive" });
  await dialog.getByText("Assigning ALPHA DRIVE to a contractor DJ.").waitFor();
  const confirm = dialog.getByRole("button", { name: "Check Out" });
  expect(await confirm.isDisabled()).toBe(true);
  await dialog.getByLabel("Contractor DJ").selectOption({ label: "DJ Nova" });
  await dialog.getByLabel("Notes (optional)").fill("Friday gig");
  await confirm.click();
  await dialog.waitFor({ state: "detached" });
  await alpha.getByText("DJ Nova", { exact: true }).waitFor();
  await alpha.getByRole("button", { name: "Check In" }).waitFor();
  expect(await tiles(view)).toEqual({ "Total Drives": "2", "Contractor DJs": "2", "Checked Out": "1", Available: "1" });

  // A DJ who holds a drive stays; the refusal shows until dismissed.
  await view.getByRole("button", { name: "Remove DJ DJ Nova" }).click();
  const alert = view.getByRole("alert");
  await alert.getByText("Cannot remove contractor with active drive assignments. Check in all drives first.").waitFor();
  expect(await view.getByRole("button", { name: "Remove DJ DJ Nova" }).count()).toBe(1);
  await alert.getByRole("button", { name: "dismiss" }).click();
  await alert.waitFor({ state: "detached" });

  // The drive is taken by someone else while the dialog is open: the refusal
  // shows in the dialog, which stays open.
  await beta.getByRole("button", { name: "Check Out" }).click();
  await dialog.getByLabel("Contractor DJ").selectOption({ label: "DJ Vega" });
  const overview = (await suite.host().invoke("fleet_get_overview", {})) as { contractors: { id: string; name: string }[] };
  const vega = overview.contractors.find((contractor) => contractor.name === "DJ Vega");
  await suite.host().invoke("fleet_checkout_drive", { contractorId: vega?.id, driveName: "BETA DRIVE", notes: "" });
  await confirm.click();
  await dialog.getByRole("alert").getByText("Drive 'BETA DRIVE' is already checked out. Check it in first.").waitFor();
  await dialog.getByRole("button", { name: "Cancel" }).click();
  await dialog.waitFor({ state: "detached" });

  // One history open at a time.
  await alpha.getByRole("button", { name: "View history of ALPHA DRIVE" }).click();
  const alphaHistory = view.getByRole("region", { name: "History of ALPHA DRIVE" });
  await alphaHistory.getByText("Still out").waitFor();
  const out = (await alphaHistory.getByRole("listitem").innerText()).split("\n");
  expect(out[0]).toBe("DJ Nova");
  expect(out.slice(-2)).toEqual(["Still out", "Friday gig"]);
  await beta.getByRole("button", { name: "View history of BETA DRIVE" }).click();
  await view.getByRole("region", { name: "History of BETA DRIVE" }).getByText("DJ Vega").waitFor();
  expect(await alphaHistory.count()).toBe(0);
  await beta.getByRole("button", { name: "View history of BETA DRIVE" }).click();
  await view.getByRole("region", { name: "History of BETA DRIVE" }).waitFor({ state: "detached" });

  // Back in: the drive is available again and its history shows the return.
  await alpha.getByRole("button", { name: "Check In" }).click();
  await alpha.getByText("Available", { exact: true }).waitFor();
  await alpha.getByRole("button", { name: "View history of ALPHA DRIVE" }).click();
  const returned = alphaHistory.getByRole("listitem");
  await returned.waitFor();
  const stamps = (await returned.innerText()).match(/\d{4}-\d\d-\d\d/g);
  expect(stamps).toHaveLength(2);
  expect(await alphaHistory.getByText("Still out").count()).toBe(0);
  expect(await tiles(view)).toEqual({ "Total Drives": "2", "Contractor DJs": "2", "Checked Out": "1", Available: "1" });
  expect(await page.getByRole("alert").count()).toBe(0);
});

test("a drive whose only scan was deleted while it was out still has a row, and is checked in from it", async () => {
  const drive = join(fixtures, "GAMMA DRIVE");
  await makeTree(drive, 1, 1);
  await suite.host().invoke("scan_drive", { path: drive });
  const profiles = (await suite.host().invoke("list_profiles", {})) as { scan_id: string; drive_name: string }[];
  const scanned = profiles.find((profile) => profile.drive_name === "GAMMA DRIVE");
  if (scanned === undefined) throw new Error("the scanned drive is not listed");
  const dj = (await suite.host().invoke("fleet_add_contractor", { name: "DJ Orion" })) as { id: string };
  await suite.host().invoke("fleet_checkout_drive", { contractorId: dj.id, driveName: "GAMMA DRIVE", notes: "" });
  await suite.host().invoke("delete_scan", { scanId: scanned.scan_id, driveName: "GAMMA DRIVE" });

  const { page } = await suite.open({ storage: ONBOARDED });
  const view = await openFleet(page);
  const gamma = row(view, "GAMMA DRIVE");
  await gamma.getByText("DJ Orion", { exact: true }).waitFor();
  // Nothing scanned to show.
  expect((await gamma.innerText()).split("\t").slice(2, 7)).toEqual(["—", "—", "—", "—", "—"]);
  const before = await tiles(view);

  await gamma.getByRole("button", { name: "Check In" }).click();
  await gamma.waitFor({ state: "detached" });
  expect(await tiles(view)).toEqual({
    ...before,
    "Total Drives": String(Number(before["Total Drives"]) - 1),
    "Checked Out": String(Number(before["Checked Out"]) - 1),
  });
  await view.getByRole("button", { name: "Remove DJ DJ Orion" }).click();
  await view.getByRole("button", { name: "Remove DJ DJ Orion" }).waitFor({ state: "detached" });
  expect(await page.getByRole("alert").count()).toBe(0);
});
