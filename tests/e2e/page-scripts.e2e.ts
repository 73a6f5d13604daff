// The dialog and opener page scripts under velmaris-web: links with target
// "_blank" go to the system's opener (which opens them in a new tab here),
// alert becomes a message that returns at once, confirm a question that the
// capability refuses.
import type { Page } from "playwright-core";
import { expect, test } from "vitest";
import { ONBOARDED } from "./support/browser";
import { useSuite } from "./support/suite";

const suite = useSuite();

/** Adds a link to the page (through the driver, so the page's policy is not involved). */
async function addLink(page: Page, id: string, href: string, target: string | null): Promise<void> {
  await page.evaluate(
    ({ id, href, target }) => {
      const link = document.createElement("a");
      link.id = id;
      link.href = href;
      if (target !== null) link.target = target;
      const label = document.createElement("span");
      label.textContent = `link ${id}`;
      link.append(label);
      document.body.prepend(link);
    },
    { id, href, target },
  );
}

async function openerCalls(): Promise<unknown[]> {
  return (await suite.host().recorded())
    .filter((call) => call.command === "plugin:shell|open")
    .map((call) => call.args);
}

test("a click on a _blank link to the web goes to the opener, which opens a new tab; the page stays", async () => {
  const { page, context } = await suite.open({ storage: ONBOARDED });
  // The machine reaches no web site: the tab is answered here.
  await context.route("https://example.com/**", (route) => route.fulfill({ contentType: "text/html", body: "<p>songs</p>" }));
  await page.getByRole("navigation", { name: "Main navigation" }).waitFor();
  const before = (await openerCalls()).length;

  await addLink(page, "web", "https://example.com/songs?a=1", "_blank");
  // The click lands on the span inside the link: the script walks up to it.
  const [tab] = await Promise.all([context.waitForEvent("page"), page.locator("#web span").click()]);
  await expect.poll(async () => (await openerCalls()).slice(before)).toEqual([{ path: "https://example.com/songs?a=1" }]);
  await tab.waitForLoadState();
  expect(tab.url()).toBe("https://example.com/songs?a=1");
  expect(page.url()).toBe(suite.host().url);
});

test("links without target _blank, or to other schemes, are left to the page", async () => {
  const { page } = await suite.open({ storage: ONBOARDED });
  await page.getByRole("navigation", { name: "Main navigation" }).waitFor();
  const before = (await openerCalls()).length;

  // Their default action is cancelled by the test itself, so that nothing
  // navigates; the opener script must not have acted on them either.
  await page.evaluate(() =>
    document.addEventListener("click", (event) => {
      if ((event.target as Element).closest("a")) event.preventDefault();
    }),
  );
  await addLink(page, "same-window", "https://example.com/", null);
  await addLink(page, "ftp", "ftp://example.com/file", "_blank");
  await addLink(page, "mail", "mailto:dj@example.com", "_blank");
  await page.locator("#same-window").click();
  await page.locator("#ftp").click();
  await page.locator("#mail").click();
  await expect.poll(async () => (await openerCalls()).slice(before)).toEqual([{ path: "mailto:dj@example.com" }]);
});

test("alert returns at once and shows its message; confirm is refused by the capability", async () => {
  const { page } = await suite.open({ storage: ONBOARDED });
  await page.getByRole("navigation", { name: "Main navigation" }).waitFor();
  const before = (await suite.host().recorded()).length;

  expect(await page.evaluate(() => window.alert("Drive ready") === undefined)).toBe(true);
  await expect
    .poll(async () => (await suite.host().recorded()).slice(before))
    .toEqual([{ command: "plugin:dialog|message", args: { message: "Drive ready" } }]);
  // Without a native window, the page shows the message itself; OK closes it.
  const shown = page.getByRole("dialog", { name: "Velmaris" });
  await shown.getByText("Drive ready", { exact: true }).waitFor();
  await shown.getByRole("button", { name: "OK" }).click();
  await shown.waitFor({ state: "detached" });

  const outcome = await page.evaluate(async () => {
    const answer = window.confirm("Delete?") as unknown as Promise<unknown>;
    try {
      return `resolved ${String(await answer)}`;
    } catch (reason) {
      return `rejected ${String(reason)}`;
    }
  });
  expect(outcome).toBe("rejected Command plugin:dialog|confirm not allowed by ACL");
});
