// Scan All Mounted Drives against the real mounted-drive list, with
// velmaris-web in its own namespaces where fixture folders are the only drives.
import { mkdirSync, mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import type { Page } from "playwright-core";
import { afterAll, beforeAll, describe, expect, test } from "vitest";
import { ONBOARDED } from "./support/browser";
import { makeTree } from "./support/fixtures";
import { inNamespaces, namespacesAllowed } from "./support/namespaces";
import { useSuite } from "./support/suite";

const fixtures = mkdtempSync(join(tmpdir(), "velmaris-e2e-mounted-"));
const withDrives = join(fixtures, "with drives");
const withoutDrives = join(fixtures, "without drives");
mkdirSync(withoutDrives);

beforeAll(async () => {
  await makeTree(join(withDrives, "DJ Gigs"), 2, 3);
  await makeTree(join(withDrives, "Karaoke Vault"), 1, 4);
});

afterAll(() => {
  rmSync(fixtures, { recursive: true, force: true });
});

async function scanAll(page: Page): Promise<void> {
  await page.getByRole("navigation", { name: "Main navigation" }).getByRole("button", { name: "Scan Drive", exact: true }).click();
  await page.getByRole("heading", { name: "Scan Drive", level: 1 }).waitFor();
  await page.getByRole("button", { name: "Scan All Mounted Drives" }).click();
}

describe.skipIf(!namespacesAllowed)("with two drives mounted", () => {
  const suite = useSuite({ wrap: inNamespaces(withDrives) });

  test("the list names the drives below the volumes roots", async () => {
    const drives = (await suite.host().invoke("list_mounted_drives", {})) as { mount_point: string; volume_name: string }[];
    expect(drives.map((drive) => [drive.mount_point, drive.volume_name])).toEqual([
      ["/mnt/DJ Gigs", "DJ Gigs"],
      ["/mnt/Karaoke Vault", "Karaoke Vault"],
    ]);
  });

  test("Scan All scans every drive in turn and shows the last one's summary", async () => {
    const { page } = await suite.open({ storage: ONBOARDED });
    await scanAll(page);

    const summary = page.getByRole("region", { name: "Scan summary" });
    await summary.getByRole("heading", { name: "Karaoke Vault" }).waitFor();
    await page.getByTestId("scan-path").getByText("/mnt/Karaoke Vault", { exact: true }).waitFor();
    expect(await page.getByRole("alert").count()).toBe(0);

    const profiles = (await suite.host().invoke("list_profiles", {})) as {
      drive_name: string;
      drive_path: string;
      total_files: number;
    }[];
    expect(
      profiles.map((profile) => [profile.drive_name, profile.drive_path, profile.total_files]).sort(),
    ).toEqual([
      ["DJ Gigs", "/mnt/DJ Gigs", 6],
      ["Karaoke Vault", "/mnt/Karaoke Vault", 4],
    ]);
  });
});

describe.skipIf(!namespacesAllowed)("with no drive mounted", () => {
  const suite = useSuite({ wrap: inNamespaces(withoutDrives) });

  test("Scan All says that no drive was found and scans nothing", async () => {
    const { page } = await suite.open({ storage: ONBOARDED });
    await scanAll(page);
    await page.getByRole("alert").getByText("No external drives found. Plug in a drive and try again.").waitFor();
    expect(await page.getByRole("region", { name: "Scan summary" }).count()).toBe(0);
    expect(await suite.host().invoke("list_profiles", {})).toEqual([]);
  });
});
