// One velmaris-web and one Chromium per test file; one fresh context per test,
// whose console errors and policy violations fail the test.
import type { Browser } from "playwright-core";
import { afterAll, afterEach, beforeAll, expect } from "vitest";
import { launchChromium, openApp, type OpenApp, type OpenAppOptions } from "./browser";
import { startWebHost, type WebHost, type WebHostOptions } from "./web-host";

export interface Suite {
  host: () => WebHost;
  /** Opens the app in a fresh context; its problems are checked after the test. */
  open: (options?: OpenAppOptions & { allowedProblems?: readonly RegExp[] }) => Promise<OpenApp>;
}

export function useSuite(hostOptions: WebHostOptions = {}): Suite {
  let host: WebHost | undefined;
  let browser: Browser | undefined;
  let opened: { app: OpenApp; allowed: readonly RegExp[] }[] = [];

  beforeAll(async () => {
    host = await startWebHost(hostOptions);
    browser = await launchChromium();
  });

  afterAll(async () => {
    await browser?.close();
    await host?.stop();
  });

  afterEach(async () => {
    const problems = opened.flatMap(({ app, allowed }) => app.problems.unexpected(allowed));
    await Promise.all(opened.map(({ app }) => app.context.close()));
    opened = [];
    expect(problems).toEqual([]);
  });

  return {
    host: () => {
      if (host === undefined) throw new Error("velmaris-web is not running");
      return host;
    },
    open: async (options = {}) => {
      if (host === undefined || browser === undefined) throw new Error("the suite is not set up");
      const app = await openApp(browser, host, options);
      opened.push({ app, allowed: options.allowedProblems ?? [] });
      return app;
    },
  };
}
