#!/usr/bin/env node
// Times velmaris-web on a scan whose answer is large: a drive of 20,000
// folders whose names the scan warns about (a scan_drive answer of about
// 5.8 MB of JSON).
//
//   node bench/web_reply_bench.mjs [--runs 5] [--server build/velmaris-web]
//
// 1. Over HTTP, as a browser asks (Accept-Encoding: br, gzip) and without any
//    content coding, in the same run: seconds from the request to the last
//    byte of the decoded answer (the scan itself included), medians.
// 2. In Chromium (the scan view, 1280×800): from the answer reaching the
//    page's thread (from its request worker, which reads and parses the
//    body) to the issue list drawn (after the next frame), and the longest
//    main-thread task from the click on Start Scan until then (Chromium
//    reports tasks of 50 ms and more), medians; beside the same page without
//    workers (the peer: it reads and parses the answer on its own thread).
// Needs ui/node_modules (scripts/setup) and Debian's chromium.
import { mkdir, mkdtemp, rm } from "node:fs/promises";
import { tmpdir } from "node:os";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { median, option, startServer, stopServer } from "./web_bench_host.mjs";

const here = dirname(fileURLToPath(import.meta.url));
const { chromium } = await import(resolve(here, "../ui/node_modules/playwright-core/index.mjs"));

const runs = Number(option("runs", "5"));
const server = resolve(option("server", join(here, "..", "build", "velmaris-web")));
const WARNINGS = 20_000;

async function makeDrive(root) {
  const packs = join(root, "BENCH DRIVE", "Karaoke", "Packs");
  await mkdir(packs, { recursive: true });
  for (let start = 0; start < WARNINGS; start += 500) {
    const batch = [];
    for (let i = start; i < Math.min(WARNINGS, start + 500); i += 1) {
      const name = `Karaoke  Pack ${String(i).padStart(5, "0")} - Sunfly Hits Volume ${2000 + (i % 25)} Mix`;
      batch.push(mkdir(join(packs, name)));
    }
    await Promise.all(batch);
  }
  return join(root, "BENCH DRIVE");
}

async function timedScan(host, drive, acceptEncoding) {
  const started = performance.now();
  const response = await fetch(`${host.origin}/ipc/scan_drive`, {
    method: "POST",
    headers: { "X-Velmaris-Key": host.key, "Content-Type": "application/json", "Accept-Encoding": acceptEncoding },
    body: JSON.stringify({ path: drive }),
  });
  const body = await response.text();
  const seconds = (performance.now() - started) / 1000;
  if (response.status !== 200) throw new Error(`scan_drive answered ${response.status}: ${body}`);
  const answer = JSON.parse(body);
  if (answer.folder_warnings.length !== WARNINGS) throw new Error(`${answer.folder_warnings.length} warnings`);
  return { seconds, bytes: body.length, coding: response.headers.get("content-encoding") ?? "none", walkMs: answer.scan_duration_ms };
}

async function timedPage(browser, host, drive, withWorker) {
  const context = await browser.newContext({ viewport: { width: 1280, height: 800 } });
  // The peer in the same run: the page without workers, which reads and
  // parses the answer on its own thread.
  if (!withWorker) await context.addInitScript(() => delete window.Worker);
  await context.addInitScript(() => {
    localStorage.setItem("velmaris_onboarding_complete", "true");
    // The page receives answers from its request worker (or, without one,
    // from fetch): note when the scan's answer reaches the page's thread.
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
      if (window.__listShown === undefined && document.querySelector('[aria-label="Folder name issues"] li') !== null) {
        window.__listShown = performance.now();
        requestAnimationFrame(() => setTimeout(() => (window.__listDrawn = performance.now()), 0));
      }
    }).observe(document, { childList: true, subtree: true });
  });
  const page = await context.newPage();
  await page.goto(host.url);
  await page.getByRole("navigation", { name: "Main navigation" }).getByRole("button", { name: "Scan Drive", exact: true }).click();
  await fetch(`${host.origin}/test/dialog`, { method: "POST", headers: { "X-Velmaris-Key": host.key }, body: JSON.stringify(drive) });
  await page.getByRole("button", { name: "Select Folder" }).click();
  await page.evaluate(() => (window.__clicked = performance.now()));
  await page.getByRole("button", { name: "Start Scan" }).click();
  await page.waitForFunction(() => window.__listDrawn !== undefined, null, { timeout: 120_000 });
  // Long tasks are reported a little after they end.
  await page.waitForTimeout(200);
  const figures = await page.evaluate(() => {
    const fetched = performance.getEntriesByType("resource").filter((entry) => entry.name.endsWith("/ipc/scan_drive")).at(-1);
    // Without the worker: when the page has the whole body (it then parses it itself).
    const received = window.__answers.at(0) ?? fetched?.responseEnd;
    const tasks = window.__longTasks.filter(([start, duration]) => start + duration > window.__clicked && start < window.__listDrawn);
    return {
      toDrawnMs: window.__listDrawn - received,
      wholeMs: window.__listDrawn - window.__clicked,
      longestTaskMs: tasks.reduce((longest, [, duration]) => Math.max(longest, duration), 0),
    };
  });
  await context.close();
  return figures;
}

const root = await mkdtemp(join(tmpdir(), "velmaris-bench-reply-"));
const home = await mkdtemp(join(tmpdir(), "velmaris-bench-reply-home-"));
let host;
try {
  const drive = await makeDrive(root);
  host = await startServer(server, home);
  await timedScan(host, drive, "identity"); // the first scan creates the profile database

  const asked = { "br, gzip": [], identity: [] };
  for (let run = 0; run < runs; run += 1) {
    for (const coding of Object.keys(asked)) asked[coding].push(await timedScan(host, drive, coding));
  }
  console.log(`scan_drive answer: ${asked.identity[0].bytes} bytes of JSON, ${WARNINGS} warnings; ${runs} runs, medians`);
  for (const [coding, results] of Object.entries(asked)) {
    console.log(
      `  Accept-Encoding: ${coding.padEnd(9)} sent as ${results[0].coding.padEnd(5)} ${median(results.map((r) => r.seconds)).toFixed(3)} s end to end` +
        ` (the walk ${median(results.map((r) => r.walkMs))} ms of it)`,
    );
  }
  const ratio = median(asked["br, gzip"].map((r) => r.seconds)) / median(asked.identity.map((r) => r.seconds));
  console.log(`  ratio br,gzip / identity: ${ratio.toFixed(2)}`);

  const browser = await chromium.launch({ executablePath: process.env.VELMARIS_CHROMIUM ?? "/usr/bin/chromium", args: ["--no-sandbox"] });
  const modes = { "request worker": [], "page thread (peer)": [] };
  for (let run = 0; run < runs; run += 1) {
    modes["request worker"].push(await timedPage(browser, host, drive, true));
    modes["page thread (peer)"].push(await timedPage(browser, host, drive, false));
  }
  await browser.close();
  console.log("Chromium, scan view: the answer read by the page's request worker, and by the page itself (peer)");
  for (const [mode, pages] of Object.entries(modes)) {
    const longest = median(pages.map((p) => p.longestTaskMs));
    console.log(
      `  ${mode.padEnd(19)} answer reaching the page → list drawn ${median(pages.map((p) => p.toDrawnMs)).toFixed(0)} ms;` +
        ` Start Scan → drawn ${median(pages.map((p) => p.wholeMs)).toFixed(0)} ms;` +
        ` longest main-thread task ${longest === 0 ? "none of 50 ms or more" : `${longest.toFixed(0)} ms`}`,
    );
    console.log(`    per run (answer → drawn / longest task): ${pages.map((p) => `${p.toDrawnMs.toFixed(0)}/${p.longestTaskMs.toFixed(0)}`).join(", ")}`);
  }
} finally {
  if (host !== undefined) {
    await stopServer(host);
  }
  await rm(root, { recursive: true, force: true });
  await rm(home, { recursive: true, force: true });
}
