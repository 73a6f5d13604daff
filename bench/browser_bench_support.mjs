// Shared by the benchmarks that time the interface in Chromium against
// velmaris-web: options, medians, the server, and the page's own timing of
// a large answer (from its arrival on the page's thread to a list drawn).
import { spawn } from "node:child_process";
import { dirname, resolve } from "node:path";
import { createInterface } from "node:readline";
import { fileURLToPath } from "node:url";

const here = dirname(fileURLToPath(import.meta.url));
export const { chromium } = await import(resolve(here, "../ui/node_modules/playwright-core/index.mjs"));

/** The value after `--name` on the command line, else `fallback`. */
export function option(name, fallback) {
  const at = process.argv.indexOf(`--${name}`);
  return at >= 0 && at + 1 < process.argv.length ? process.argv[at + 1] : fallback;
}

export const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = Math.floor(sorted.length / 2);
  return sorted.length % 2 === 1 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
};

/** velmaris-web on a free port with `home` as HOME: its child, address, origin and key. */
export async function startServer(server, home) {
  const child = spawn(server, ["--port", "0"], { env: { ...process.env, HOME: home }, stdio: ["ignore", "pipe", "inherit"] });
  const line = await new Promise((done, fail) => {
    createInterface({ input: child.stdout }).once("line", done);
    child.once("exit", (code) => fail(new Error(`velmaris-web ended (${code})`)));
  });
  const url = line.trim();
  return { child, url, origin: url.split("/#")[0], key: decodeURIComponent(url.split("#key=")[1]) };
}

export async function stopServer(host) {
  const exited = new Promise((done) => host.child.once("exit", done));
  host.child.kill("SIGTERM");
  await exited;
}

/**
 * Before the page loads: skips onboarding, notes when a large answer reaches
 * the page's thread from its request worker (window.__answers), records long
 * tasks (window.__longTasks: [start, duration]) and notes when an element
 * matching `listSelector` first appears (window.__listShown) and when it is
 * drawn, after the next frame (window.__listDrawn).
 */
export async function installTiming(context, listSelector) {
  await context.addInitScript((selector) => {
    localStorage.setItem("velmaris_onboarding_complete", "true");
    window.__answers = [];
    const PageWorker = window.Worker;
    if (PageWorker !== undefined) window.Worker = class extends PageWorker {
      constructor(...args) {
        super(...args);
        this.addEventListener("message", (event) => {
          if (event.data?.slices > 0 || event.data?.text?.length > 1_000_000) window.__answers.push(performance.now());
        });
      }
    };
    window.__longTasks = [];
    new PerformanceObserver((list) => window.__longTasks.push(...list.getEntries().map((e) => [e.startTime, e.duration]))).observe({
      type: "longtask",
      buffered: true,
    });
    new MutationObserver(() => {
      if (window.__listShown === undefined && document.querySelector(selector) !== null) {
        window.__listShown = performance.now();
        requestAnimationFrame(() => setTimeout(() => (window.__listDrawn = performance.now()), 0));
      }
    }).observe(document, { childList: true, subtree: true });
  }, listSelector);
}
