#!/usr/bin/env node
// Times the Drive Health view's Duplicates tab on a large answer: a scanned
// synthetic drive whose find_duplicates answer holds 100,000 name-duplicate
// groups (200,000 files: one name in two folders each; sparse files, so the
// tree costs no disk space).
//
//   node bench/diagnostics_duplicates_bench.mjs [--runs 5] [--groups 100000] [--server build/velmaris-web]
//
// In Chromium (1280×800), per run: from the answer reaching the page's
// thread (from its request worker, which reads and parses the body) to the
// first 200 groups drawn (after the next frame), and the longest main-thread
// task in that span (Chromium reports tasks of 50 ms and more); medians.
// Targets: under 1 s, and no task over 200 ms.
// Needs ui/node_modules (scripts/setup) and Debian's chromium.
import { spawnSync } from "node:child_process";
import { mkdir, mkdtemp, rm } from "node:fs/promises";
import { tmpdir } from "node:os";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { chromium, installTiming, median, option, startServer, stopServer } from "./browser_bench_support.mjs";

const here = dirname(fileURLToPath(import.meta.url));
const runs = Number(option("runs", "5"));
const groups = Number(option("groups", "100000"));
const server = resolve(option("server", join(here, "..", "build", "velmaris-web")));
const DRIVE = "DUPES BENCH";
const PER_FOLDER = 1000;

// Each name in "One/Fnnn" and "Two/Fnnn", sized above the corrupt threshold
// of .cdg (1 KiB), the copy in Two larger so that every group wastes bytes.
async function makeDrive(root) {
  const drive = join(root, DRIVE);
  for (const [side, size] of [["One", "1100"], ["Two", "2200"]]) {
    for (let start = 0; start < groups; start += PER_FOLDER) {
      const folder = join(drive, side, `F${String(start / PER_FOLDER).padStart(3, "0")}`);
      await mkdir(folder, { recursive: true });
      const names = [];
      for (let i = start; i < Math.min(groups, start + PER_FOLDER); i += 1) names.push(`Artist ${i % 977} - Song ${i}.cdg`);
      const made = spawnSync("truncate", ["-s", size, "--", ...names], { cwd: folder });
      if (made.status !== 0) throw new Error(`truncate failed in ${folder}: ${made.stderr.toString()}`);
    }
  }
  return drive;
}

async function call(host, name, args) {
  const response = await fetch(`${host.origin}/ipc/${name}`, {
    method: "POST",
    headers: { "X-Velmaris-Key": host.key, "Content-Type": "application/json" },
    body: JSON.stringify(args),
  });
  const body = await response.text();
  if (response.status !== 200) throw new Error(`${name} answered ${response.status}: ${body}`);
  return { value: JSON.parse(body), bytes: body.length };
}

async function timedPage(browser, host) {
  const context = await browser.newContext({ viewport: { width: 1280, height: 800 } });
  await installTiming(context, '[aria-label="Duplicate groups"] li');
  const page = await context.newPage();
  await page.goto(host.url);
  await page.getByRole("navigation", { name: "Main navigation" }).waitFor();
  await page.keyboard.press("6");
  await page.getByRole("tab", { name: "Duplicates", exact: true }).click();
  const choice = page.getByLabel("Select Drive Profile", { exact: true });
  await page.waitForFunction(() => document.querySelectorAll("#diagnostics-duplicates-drive option").length > 1);
  await choice.selectOption({ index: 1 });
  await page.evaluate(() => (window.__clicked = performance.now()));
  await page.getByRole("button", { name: "Find Duplicates" }).click();
  await page.waitForFunction(() => window.__listDrawn !== undefined, null, { timeout: 300_000 });
  // Long tasks are reported a little after they end.
  await page.waitForTimeout(200);
  const figures = await page.evaluate(() => {
    const received = window.__answers.at(-1);
    const tasks = window.__longTasks.filter(([start, duration]) => start + duration > received && start < window.__listDrawn);
    return {
      toDrawnMs: window.__listDrawn - received,
      wholeMs: window.__listDrawn - window.__clicked,
      longestTaskMs: tasks.reduce((longest, [, duration]) => Math.max(longest, duration), 0),
      rows: document.querySelectorAll('[aria-label="Duplicate groups"] > li').length,
    };
  });
  await context.close();
  return figures;
}

const root = await mkdtemp(join(tmpdir(), "velmaris-bench-diagnostics-"));
const home = await mkdtemp(join(tmpdir(), "velmaris-bench-diagnostics-home-"));
let host;
try {
  const drive = await makeDrive(root);
  host = await startServer(server, home);
  const scanned = (await call(host, "scan_drive", { path: drive })).value;
  const profile = (await call(host, "list_profiles", {})).value.find((entry) => entry.drive_name === DRIVE);
  const answer = await call(host, "find_duplicates", { scanId: profile.scan_id, driveName: DRIVE });
  if (answer.value.length !== groups) throw new Error(`${answer.value.length} groups`);
  console.log(`${scanned.total_files} files scanned; find_duplicates: ${answer.value.length} groups, ${answer.bytes} bytes of JSON`);

  const browser = await chromium.launch({ executablePath: process.env.VELMARIS_CHROMIUM ?? "/usr/bin/chromium", args: ["--no-sandbox"] });
  const pages = [];
  for (let run = 0; run < runs; run += 1) pages.push(await timedPage(browser, host));
  await browser.close();
  if (pages.some((p) => p.rows !== Math.min(200, groups))) throw new Error(`rows drawn: ${pages.map((p) => p.rows).join(", ")}`);
  const longest = median(pages.map((p) => p.longestTaskMs));
  console.log(
    `Chromium, Duplicates tab, ${runs} runs, medians: answer reaching the page → first 200 groups drawn ${median(pages.map((p) => p.toDrawnMs)).toFixed(0)} ms;` +
      ` Find Duplicates → drawn ${median(pages.map((p) => p.wholeMs)).toFixed(0)} ms;` +
      ` longest main-thread task ${longest === 0 ? "none of 50 ms or more" : `${longest.toFixed(0)} ms`}`,
  );
  console.log(`  per run (answer → drawn / longest task): ${pages.map((p) => `${p.toDrawnMs.toFixed(0)}/${p.longestTaskMs.toFixed(0)}`).join(", ")}`);
} finally {
  if (host !== undefined) await stopServer(host);
  await rm(root, { recursive: true, force: true });
  await rm(home, { recursive: true, force: true });
}
