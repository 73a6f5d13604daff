#!/usr/bin/env node
// Times the Drive Health view on answers of realistic size, through
// velmaris-web in Chromium (1280×800), over one scanned synthetic drive:
// 500,000 small files, 200,000 of them in 100,000 name-duplicate pairs
// (the same file name in two folders).
//
//   node bench/diagnostics_view_bench.mjs [--runs 5] [--server build/velmaris-web]
//                                         [--tabs "Small Files,Duplicates"] [--drive DIR]
//
// For each tab: the drive chosen, its button clicked, and then
//  - the answer's size and the command's own time over HTTP (the peer: what
//    the page cannot make faster),
//  - from the answer reaching the page's thread (from its request worker,
//    which reads and parses the body) to the table drawn (after the next
//    frame),
//  - the longest main-thread task from the click until the table is drawn
//    (Chromium reports tasks of 50 ms and more),
// medians of the runs. Targets: under 1 s to the drawn table, no task over
// 200 ms. --drive keeps the made drive in DIR (made there when missing) for
// later runs; without it a temporary one is made and removed.
// Needs ui/node_modules (scripts/setup) and Debian's chromium.
import { spawnSync } from "node:child_process";
import { existsSync } from "node:fs";
import { mkdir, mkdtemp, rm } from "node:fs/promises";
import { tmpdir } from "node:os";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { median, option, startServer, stopServer } from "./web_bench_host.mjs";

const here = dirname(fileURLToPath(import.meta.url));
const { chromium } = await import(resolve(here, "../ui/node_modules/playwright-core/index.mjs"));

const runs = Number(option("runs", "5"));
const server = resolve(option("server", join(here, "..", "build", "velmaris-web")));
const tabs = option("tabs", "Small Files,Duplicates").split(",").map((tab) => tab.trim());
const keptDrive = option("drive", undefined);

const SMALL_FILES = 500_000;
const DUPLICATE_GROUPS = 100_000;
const PER_FOLDER = 1000;
const DRIVE_NAME = "DIAG BENCH";

// What each tab calls, and how its answer is recognised.
const TABS = {
  "Small Files": {
    button: "Find Small Files",
    command: "find_small_files",
    expected: (answer) => answer.total_found === SMALL_FILES,
  },
  Duplicates: {
    button: "Find Duplicates",
    command: "find_duplicates",
    expected: (answer) => answer.length === DUPLICATE_GROUPS,
  },
};

/** `count` one-byte files named by `name(i)` in folders of PER_FOLDER under `root`/`folder(i)`. */
async function makeFiles(root, count, folder, name) {
  for (let start = 0; start < count; start += PER_FOLDER) {
    const dir = join(root, folder(start));
    await mkdir(dir, { recursive: true });
    const names = [];
    for (let i = start; i < Math.min(count, start + PER_FOLDER); i += 1) names.push(name(i));
    // truncate creates the files at one byte each: empty files are not small files, they are corrupt.
    const made = spawnSync("truncate", ["-s", "1", "--", ...names], { cwd: dir });
    if (made.status !== 0) throw new Error(`truncate failed in ${dir}: ${made.stderr.toString()}`);
  }
}

async function makeDrive(parent) {
  const drive = join(parent, DRIVE_NAME);
  if (existsSync(drive)) return drive;
  const pad = (i) => String(i).padStart(6, "0");
  const folderOf = (prefix) => (i) => `${prefix} ${String(Math.floor(i / PER_FOLDER)).padStart(3, "0")}`;
  const song = (i) => `Artist ${i % 997} - Song ${pad(i)}.txt`;
  // The pairs: one name in "Set A/…" and in "Set B/…".
  await makeFiles(join(drive, "Set A"), DUPLICATE_GROUPS, folderOf("Folder"), song);
  await makeFiles(join(drive, "Set B"), DUPLICATE_GROUPS, folderOf("Folder"), song);
  const unique = SMALL_FILES - 2 * DUPLICATE_GROUPS;
  await makeFiles(join(drive, "Packs"), unique, folderOf("Pack"), (i) => `Track ${pad(i)} - Unique.txt`);
  return drive;
}

async function call(host, name, args) {
  const started = performance.now();
  const response = await fetch(`${host.origin}/ipc/${name}`, {
    method: "POST",
    headers: { "X-Velmaris-Key": host.key, "Content-Type": "application/json" },
    body: JSON.stringify(args),
  });
  const body = await response.text();
  const seconds = (performance.now() - started) / 1000;
  if (response.status !== 200) throw new Error(`${name} answered ${response.status}: ${body}`);
  return { answer: JSON.parse(body), bytes: body.length, seconds };
}

function commandArgs(tab, profile) {
  const args = { scanId: profile.scan_id, driveName: profile.drive_name };
  return tab === "Small Files" ? { ...args, maxSizeMb: 5 } : args;
}

async function timedPage(browser, host, tab) {
  const spec = TABS[tab];
  const context = await browser.newContext({ viewport: { width: 1280, height: 800 } });
  await context.addInitScript((shownTab) => {
    localStorage.setItem("velmaris_onboarding_complete", "true");
    // The tab's table has rows: the small files' table, or a group row of
    // the duplicates ("{n} copies"). (No eval here: the page's policy refuses it.)
    const drawn = () =>
      shownTab === "Small Files"
        ? document.querySelector('section[aria-label^="Files ("] tbody tr') !== null
        : document.evaluate('//*[contains(text(), " copies")]', document, null, XPathResult.FIRST_ORDERED_NODE_TYPE, null)
            .singleNodeValue !== null;
    // The page receives answers from its request worker: note when a large
    // answer (one with long lists sent in slices) reaches the page's thread.
    window.__answers = [];
    const PageWorker = window.Worker;
    window.Worker = class extends PageWorker {
      constructor(...args) {
        super(...args);
        this.addEventListener("message", (event) => {
          if (window.__clicked === undefined) return;
          if (event.data?.slices > 0) {
            window.__answers.push(performance.now());
            window.__slicesLeft = event.data.slices;
          } else if (event.data?.slice !== undefined && (window.__slicesLeft -= 1) === 0) {
            window.__complete = performance.now();
          }
        });
      }
    };
    window.__longTasks = [];
    new PerformanceObserver((list) => window.__longTasks.push(...list.getEntries().map((e) => [e.startTime, e.duration]))).observe({
      type: "longtask",
      buffered: true,
    });
    new MutationObserver(() => {
      if (window.__clicked === undefined || window.__shown !== undefined || !drawn()) return;
      window.__shown = performance.now();
      requestAnimationFrame(() => setTimeout(() => (window.__drawn = performance.now()), 0));
    }).observe(document, { childList: true, subtree: true });
  }, tab);
  const page = await context.newPage();
  await page.goto(host.url);
  const nav = page.getByRole("navigation", { name: "Main navigation" });
  await nav.getByRole("button", { name: "Tools", exact: true }).click();
  await nav.getByRole("button", { name: "Drive Health", exact: true }).click();
  await page.getByRole("heading", { level: 1, name: "Diagnostics" }).waitFor();
  await page.getByRole("button", { name: tab, exact: true }).or(page.getByRole("tab", { name: tab, exact: true })).click();
  const choice = page.locator("select").first();
  const offered = choice.locator("option", { hasText: DRIVE_NAME });
  await offered.waitFor({ state: "attached" });
  await choice.selectOption((await offered.getAttribute("value")) ?? "");
  await page.evaluate(() => (window.__clicked = performance.now()));
  await page.getByRole("button", { name: spec.button, exact: true }).click();
  await page.waitForFunction(() => window.__drawn !== undefined, null, { timeout: 600_000, polling: 100 });
  // Long tasks are reported a little after they end.
  await page.waitForTimeout(300);
  const figures = await page.evaluate(() => {
    const received = window.__answers.at(0);
    const longest = (from, to) =>
      window.__longTasks
        .filter(([start, duration]) => start + duration > from && start < to)
        .reduce((most, [, duration]) => Math.max(most, duration), 0);
    return {
      toDrawnMs: window.__drawn - received,
      wholeMs: window.__drawn - window.__clicked,
      // Taking in the answer's slices (the page's share of reading it), then the tab's own work.
      receiveMs: window.__complete - received,
      completeToDrawnMs: window.__drawn - window.__complete,
      longestTaskMs: longest(window.__clicked, window.__drawn),
      longestAfterMs: longest(window.__complete, window.__drawn),
      longTasks: window.__longTasks.filter(([start, duration]) => start + duration > window.__clicked && start < window.__drawn).length,
    };
  });
  await context.close();
  return figures;
}

const root = keptDrive === undefined ? await mkdtemp(join(tmpdir(), "velmaris-bench-diagnostics-")) : resolve(keptDrive);
const home = await mkdtemp(join(tmpdir(), "velmaris-bench-diagnostics-home-"));
let host;
try {
  await mkdir(root, { recursive: true });
  const madeAt = performance.now();
  const drive = await makeDrive(root);
  console.log(`drive ${drive} ready in ${((performance.now() - madeAt) / 1000).toFixed(1)} s`);
  host = await startServer(server, home);
  const scanned = await call(host, "scan_drive", { path: drive });
  console.log(`scan: ${scanned.answer.total_files} files in ${scanned.seconds.toFixed(1)} s`);
  const profile = (await call(host, "list_profiles", {})).answer.find((entry) => entry.drive_name === DRIVE_NAME);

  const browser = await chromium.launch({ executablePath: process.env.VELMARIS_CHROMIUM ?? "/usr/bin/chromium", args: ["--no-sandbox"] });
  try {
    for (const tab of tabs) {
      const spec = TABS[tab];
      if (spec === undefined) throw new Error(`no such tab: ${tab}`);
      const direct = [];
      for (let run = 0; run < runs; run += 1) direct.push(await call(host, spec.command, commandArgs(tab, profile)));
      if (!spec.expected(direct[0].answer)) throw new Error(`${spec.command}: not the expected answer`);
      const pages = [];
      for (let run = 0; run < runs; run += 1) pages.push(await timedPage(browser, host, tab));
      const longest = median(pages.map((p) => p.longestTaskMs));
      console.log(`${tab}: ${spec.command} answers ${(direct[0].bytes / 1e6).toFixed(1)} MB of JSON; ${runs} runs, medians`);
      console.log(`  the command over HTTP (peer): ${median(direct.map((d) => d.seconds)).toFixed(3)} s`);
      console.log(
        `  answer reaching the page → table drawn ${median(pages.map((p) => p.toDrawnMs)).toFixed(0)} ms;` +
          ` click → drawn ${median(pages.map((p) => p.wholeMs)).toFixed(0)} ms;` +
          ` longest main-thread task ${longest === 0 ? "none of 50 ms or more" : `${longest.toFixed(0)} ms`}`,
      );
      console.log(
        `  of it: taking in the answer's slices ${median(pages.map((p) => p.receiveMs)).toFixed(0)} ms,` +
          ` then the whole answer → table drawn ${median(pages.map((p) => p.completeToDrawnMs)).toFixed(0)} ms` +
          ` with its longest task ${median(pages.map((p) => p.longestAfterMs)).toFixed(0)} ms`,
      );
      console.log(
        `  per run (answer → drawn / slices taken in / whole answer → drawn / longest task / longest after the whole answer / long tasks): ${pages
          .map((p) =>
            [p.toDrawnMs, p.receiveMs, p.completeToDrawnMs, p.longestTaskMs, p.longestAfterMs, p.longTasks].map((v) => v.toFixed(0)).join("/"),
          )
          .join(", ")}`,
      );
    }
  } finally {
    await browser.close();
  }
} finally {
  if (host !== undefined) {
    await stopServer(host);
  }
  if (keptDrive === undefined) await rm(root, { recursive: true, force: true });
  await rm(home, { recursive: true, force: true });
}
