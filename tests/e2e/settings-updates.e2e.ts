// The Settings view's Updates section against velmaris-web's updater queue:
// an update found, downloaded with its progress and installed, then the
// restart; a download with no length; a refused check; no update; and the
// host without an updater, which the page treats as outside the desktop app.
import type { Page } from "playwright-core";
import { expect, test } from "vitest";
import { ONBOARDED } from "./support/browser";
import { openFromPalette } from "./support/palette";
import { useSuite } from "./support/suite";

const suite = useSuite();

const UPDATE = { version: "0.8.0", date: "2026-12-01T10:00:00Z", body: "Faster scans of large drives." };

async function openUpdates(page: Page) {
  await openFromPalette(page, "Settings");
  return page.getByRole("region", { name: "Updates" });
}

async function updaterCalls(): Promise<string[]> {
  return (await suite.host().recorded())
    .map((call) => call.command)
    .filter((command) => command.startsWith("plugin:updater") || command.startsWith("plugin:process"));
}

test("an update is found, downloaded with its percentage, installed, and the app restarts", async () => {
  const { page } = await suite.open({ storage: ONBOARDED });
  const updates = await openUpdates(page);
  const before = (await updaterCalls()).length;

  await suite.host().queueUpdaterAnswer(UPDATE);
  await updates.getByRole("button", { name: "Check for Updates" }).click();
  await updates.getByText("Velmaris 0.8.0 is available").waitFor();
  await updates.getByText(/^Released /).waitFor();
  await updates.getByText("Faster scans of large drives.").waitFor();

  // Download & Install checks again, then downloads 400 of 1000 bytes, then
  // the remaining 600.
  await suite.host().queueUpdaterAnswer(UPDATE);
  await suite.host().queueUpdaterAnswer({ contentLength: 1000, chunks: [400, 600] });
  await updates.getByRole("button", { name: "Download & Install" }).click();
  await page.getByRole("status").getByText("Update installed. Restarting...").waitFor();
  await updates.getByText("100%").waitFor();
  await expect.poll(async () => (await updaterCalls()).slice(before)).toEqual([
    "plugin:updater|check",
    "plugin:updater|check",
    "plugin:updater|download_and_install",
    "plugin:process|restart",
  ]);
});

test("a download that announces no length stays at 0 %", async () => {
  const { page } = await suite.open({ storage: ONBOARDED });
  const updates = await openUpdates(page);
  await suite.host().queueUpdaterAnswer({ version: "0.7.3", date: null, body: null });
  await updates.getByRole("button", { name: "Check for Updates" }).click();
  await updates.getByText("Velmaris 0.7.3 is available").waitFor();
  expect(await updates.getByText(/^Released /).count()).toBe(0);

  await suite.host().queueUpdaterAnswer({ version: "0.7.3" });
  await suite.host().queueUpdaterAnswer({ contentLength: null, chunks: [300, 300] });
  await updates.getByRole("button", { name: "Download & Install" }).click();
  await page.getByRole("status").getByText("Update installed. Restarting...").waitFor();
  await updates.getByText("Downloading…").waitFor();
  expect(await updates.getByRole("progressbar", { name: "Download progress" }).getAttribute("aria-valuenow")).toBe("0");
  await updates.getByText("0%").waitFor();
});

test("a refused check, a failed install, an update gone, and no update", async () => {
  const { page } = await suite.open({ storage: ONBOARDED });
  const updates = await openUpdates(page);
  const before = (await updaterCalls()).length;

  await suite.host().queueUpdaterAnswer({ error: "Could not fetch a valid release JSON from the remote" });
  await updates.getByRole("button", { name: "Check for Updates" }).click();
  await page
    .getByRole("status")
    .getByText("Update check failed: Could not fetch a valid release JSON from the remote")
    .waitFor();

  await suite.host().queueUpdaterAnswer(UPDATE);
  await updates.getByRole("button", { name: "Check for Updates", disabled: false }).click();
  await suite.host().queueUpdaterAnswer(UPDATE);
  await suite.host().queueUpdaterAnswer({ error: "The signature verification failed" });
  await updates.getByRole("button", { name: "Download & Install" }).click();
  await page.getByRole("status").getByText("Update failed: The signature verification failed").waitFor();

  // The button is back; the update has gone from the server meanwhile.
  await suite.host().queueUpdaterAnswer(null);
  await updates.getByRole("button", { name: "Download & Install" }).click();
  await page.getByRole("status").getByText("No update available anymore.").waitFor();
  expect((await updaterCalls()).slice(before)).not.toContain("plugin:process|restart");
});

test("no update, then the host without an updater", async () => {
  const { page } = await suite.open({ storage: ONBOARDED });
  const updates = await openUpdates(page);
  await suite.host().queueUpdaterAnswer(null);
  await updates.getByRole("button", { name: "Check for Updates" }).click();
  await updates.getByText("You're on the latest version.").waitFor();

  // A new visit of the view, with nothing queued.
  const fresh = await suite.open({ storage: ONBOARDED });
  const again = await openUpdates(fresh.page);
  await again.getByRole("button", { name: "Check for Updates" }).click();
  await fresh.page
    .getByRole("status")
    .getByText("Updates require the desktop app — not available in browser preview.")
    .waitFor();
  expect(await fresh.page.getByRole("status").getByText(/Update check failed/).count()).toBe(0);
});

// Screen readers of both hosts read a toast's message only from an element
// that carries its text (WebKitGTK exposes no bare text of a status region).
test("each toast's message is an element of its own in the accessibility tree", async () => {
  const { page } = await suite.open({ storage: ONBOARDED });
  const updates = await openUpdates(page);
  await suite.host().queueUpdaterAnswer({ error: "Could not fetch a valid release JSON from the remote" });
  await updates.getByRole("button", { name: "Check for Updates" }).click();
  const status = page.getByRole("status");
  await status
    .getByRole("paragraph")
    .filter({ hasText: "Update check failed: Could not fetch a valid release JSON from the remote" })
    .waitFor();
  expect(await status.ariaSnapshot()).toBe(
    [
      "- status:",
      '  - paragraph: "Update check failed: Could not fetch a valid release JSON from the remote"',
      '  - button "Close notification"',
    ].join("\n"),
  );
});
