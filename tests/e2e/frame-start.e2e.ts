// Start-up of the interface: onboarding once, the window title from the first
// moment, the theme kept across starts, the header's version.
import { describe, expect, test } from "vitest";
import { ONBOARDED } from "./support/browser";
import { useSuite } from "./support/suite";

const suite = useSuite();

describe("onboarding", () => {
  test("a first start shows onboarding under the dashboard's title, once", async () => {
    const app = await suite.open();
    const { page } = app;
    await expect.poll(() => page.title()).toBe("Velmaris — Dashboard");
    await page.getByRole("heading", { name: "Welcome to Velmaris" }).waitFor();
    expect(await page.getByRole("navigation", { name: "Main navigation" }).count()).toBe(0);

    await page.getByRole("button", { name: "Let's Get Started" }).click();
    await page.getByRole("heading", { name: "Scan Your First Drive" }).waitFor();
    await page.getByRole("button", { name: "Skip for now" }).click();
    await page.getByRole("heading", { name: "You're All Set!" }).waitFor();
    await page.getByRole("button", { name: "Get Started" }).click();

    await page.getByRole("navigation", { name: "Main navigation" }).waitFor();
    expect(await page.evaluate(() => localStorage.getItem("velmaris_onboarding_complete"))).toBe("true");

    await page.reload();
    await page.getByRole("navigation", { name: "Main navigation" }).waitFor();
    expect(await page.getByRole("heading", { name: "Welcome to Velmaris" }).count()).toBe(0);
    await expect.poll(() => page.title()).toBe("Velmaris — Dashboard");
  });

  test("the scan step shows the folder chosen in the native dialog", async () => {
    const app = await suite.open();
    const { page } = app;
    await page.getByRole("button", { name: "Let's Get Started" }).click();
    await suite.host().queueDialogAnswer("/media/dj/GIG DRIVE");
    await page.getByRole("button", { name: "Select a drive or folder..." }).click();
    await page.getByText("/media/dj/GIG DRIVE").waitFor();
    await page.getByRole("button", { name: "Start Scan" }).waitFor();
    const dialogs = (await suite.host().recorded()).filter((call) => call.command === "plugin:dialog|open");
    expect(dialogs.at(-1)?.args).toMatchObject({ directory: true, multiple: false });
  });

  test("a cancelled folder dialog leaves the step as it was", async () => {
    const app = await suite.open();
    const { page } = app;
    await page.getByRole("button", { name: "Let's Get Started" }).click();
    const before = (await suite.host().recorded()).length;
    await suite.host().queueDialogAnswer(null);
    await page.getByRole("button", { name: "Select a drive or folder..." }).click();
    await expect.poll(async () => (await suite.host().recorded()).length).toBe(before + 1);
    await page.getByRole("button", { name: "Select a drive or folder..." }).waitFor();
    expect(await page.getByRole("button", { name: "Start Scan" }).count()).toBe(0);
  });
});

describe("theme", () => {
  test("starts dark, switches to light, and stays light after a restart", async () => {
    const app = await suite.open({ storage: ONBOARDED });
    const { page } = app;
    const theme = () => page.evaluate(() => document.documentElement.getAttribute("data-theme"));
    const background = () => page.evaluate(() => getComputedStyle(document.body).backgroundColor);
    expect(await theme()).toBe("dark");
    expect(await background()).toBe("rgb(0, 0, 0)");

    await page.getByRole("button", { name: "☀ Light Mode" }).click();
    expect(await theme()).toBe("light");
    expect(await background()).toBe("rgb(240, 240, 245)");
    expect(await page.evaluate(() => localStorage.getItem("velmaris_theme"))).toBe("light");

    await page.reload();
    await page.getByRole("button", { name: "☾ Dark Mode" }).waitFor();
    expect(await theme()).toBe("light");
    await page.getByRole("button", { name: "☾ Dark Mode" }).click();
    expect(await theme()).toBe("dark");
    expect(await page.evaluate(() => localStorage.getItem("velmaris_theme"))).toBe("dark");
  });

  test("a stored light theme applies before onboarding too", async () => {
    const app = await suite.open({ storage: { velmaris_theme: "light" } });
    const { page } = app;
    await page.getByRole("heading", { name: "Welcome to Velmaris" }).waitFor();
    expect(await page.evaluate(() => document.documentElement.getAttribute("data-theme"))).toBe("light");
  });
});

describe("header", () => {
  test("shows the codename and version from get_app_info", async () => {
    const app = await suite.open({ storage: ONBOARDED });
    const { page } = app;
    await page.getByText(/ v0\.7\.2$/).waitFor();
    expect(await page.getByText("Velmaris", { exact: true }).count()).toBeGreaterThan(0);
    expect(await page.getByText("Kelvarro Productions").count()).toBe(1);
  });

  test("a reload keeps the key: the page still reaches the native side", async () => {
    const { page } = await suite.open({ storage: ONBOARDED });
    await page.getByText(/ v0\.7\.2$/).waitFor();
    await page.reload();
    await page.getByText(/ v0\.7\.2$/).waitFor();
    expect(page.url()).toBe(suite.host().url);
  });

  test("another run's key is refused and the header keeps its fallbacks", async () => {
    const requests: string[] = [];
    const { page } = await suite.open({
      storage: ONBOARDED,
      url: `${suite.host().origin}/#key=${encodeURIComponent("0123456789abcdefghij")}`,
      allowedProblems: [/status of 401 .*\/ipc\//],
    });
    page.on("response", (response) => {
      if (response.url().includes("/ipc/")) requests.push(`${response.status()}`);
    });
    await page.getByRole("navigation", { name: "Main navigation" }).waitFor();
    await page.getByText(/ v\.\.\.$/).waitFor();
    await page.reload();
    await page.getByText(/ v\.\.\.$/).waitFor();
    await expect.poll(() => requests.length).toBeGreaterThan(0);
    expect(new Set(requests)).toEqual(new Set(["401"]));
  });

  test("a plain browser preview, without a key, shows the frame and calls nothing", async () => {
    const { page } = await suite.open({ storage: ONBOARDED, url: `${suite.host().origin}/` });
    const calls: string[] = [];
    page.on("request", (request) => {
      if (request.url().includes("/ipc/") || request.url().includes("/events")) calls.push(request.url());
    });
    await page.reload();
    await page.getByRole("navigation", { name: "Main navigation" }).waitFor();
    await expect.poll(() => page.title()).toBe("Velmaris — Dashboard");
    await page.keyboard.press("3");
    await expect.poll(() => page.title()).toBe("Velmaris — Compare");
    await page.getByText(/ v\.\.\.$/).waitFor();
    expect(calls).toEqual([]);
  });

  test("the search asks the native side only for two characters or more, once per pause", async () => {
    const app = await suite.open({ storage: ONBOARDED });
    const { page } = app;
    const searches: string[] = [];
    page.on("request", (request) => {
      if (request.url().endsWith("/ipc/search_all_profiles")) searches.push(request.postData() ?? "");
    });
    const field = page.getByRole("textbox", { name: "Search files across all drives..." });

    await field.fill(" a ");
    await field.press("End");
    await field.pressSequentially("b");
    await expect.poll(() => searches.length).toBe(1);
    expect(JSON.parse(searches[0] ?? "null")).toEqual({ query: "a b" });

    await page.getByRole("button", { name: "Clear search" }).click();
    expect(await field.inputValue()).toBe("");
    await field.pressSequentially("x");
    // A one-character query is never sent: a later two-character one shows
    // that the quiet period after "x" has passed without a request.
    await field.pressSequentially("y");
    await expect.poll(() => searches.length).toBe(2);
    expect(JSON.parse(searches[1] ?? "null")).toEqual({ query: "xy" });
  });
});
