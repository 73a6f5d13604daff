// Debian's Chromium driven by playwright-core, and pages that record every
// console error and content-security-policy violation for the test to check.
import { chromium, type Browser, type BrowserContext, type Page } from "playwright-core";
import type { WebHost } from "./web-host";

const CHROMIUM_FLAGS = [
  "--no-sandbox",
  "--disable-gpu",
  "--disable-quic",
  "--no-first-run",
  "--disable-background-networking",
  "--disable-component-update",
  "--disable-sync",
];

/** Chromium, headless, with a fresh profile (playwright gives each launch its own). */
export function launchChromium(): Promise<Browser> {
  return chromium.launch({
    executablePath: process.env.VELMARIS_CHROMIUM ?? "/usr/bin/chromium",
    headless: true,
    args: CHROMIUM_FLAGS,
  });
}

/** Chromium's own report of a rejected command: a normal answer, not a fault. */
function isRejectedCommand(text: string, url: string): boolean {
  return text.startsWith("Failed to load resource: the server responded with a status of 400") && url.includes("/ipc/");
}

export class PageProblems {
  private readonly problems: string[] = [];

  constructor(page: Page) {
    page.on("console", (message) => {
      if (message.type() !== "error") return;
      const url = message.location().url;
      if (isRejectedCommand(message.text(), url)) return;
      this.problems.push(`console error: ${message.text()} (${url})`);
    });
    page.on("pageerror", (error) => this.problems.push(`uncaught: ${error.message}`));
  }

  report(problem: string): void {
    this.problems.push(problem);
  }

  /** The problems seen, less those a test expects (matched by any pattern). */
  unexpected(allowed: readonly RegExp[] = []): string[] {
    return this.problems.filter((problem) => !allowed.some((pattern) => pattern.test(problem)));
  }
}

export interface OpenAppOptions {
  /** Local storage to start with (the onboarding flag, the theme, ...). */
  storage?: Record<string, string>;
  /** Where to open instead of the server's printed address. */
  url?: string;
}

export interface OpenApp {
  context: BrowserContext;
  page: Page;
  problems: PageProblems;
}

/** A new context (its own storage) with one page on the app, loaded. */
export async function openApp(browser: Browser, host: WebHost, options: OpenAppOptions = {}): Promise<OpenApp> {
  const context = await browser.newContext({
    viewport: { width: 1280, height: 800 },
    storageState: {
      cookies: [],
      origins: [
        {
          origin: host.origin,
          localStorage: Object.entries(options.storage ?? {}).map(([name, value]) => ({ name, value })),
        },
      ],
    },
  });
  const page = await context.newPage();
  const problems = new PageProblems(page);
  await page.exposeFunction("__velmarisReportCsp", (text: string) => problems.report(`CSP violation: ${text}`));
  await page.addInitScript(() => {
    document.addEventListener("securitypolicyviolation", (event) => {
      const report = (window as unknown as { __velmarisReportCsp: (text: string) => void }).__velmarisReportCsp;
      report(`${event.violatedDirective} ${event.blockedURI}`);
    });
  });
  await page.goto(options.url ?? host.url);
  return { context, page, problems };
}

export const ONBOARDED = { velmaris_onboarding_complete: "true" } as const;
