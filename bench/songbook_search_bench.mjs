// One search of a written songbook page in Chromium, for songbook_bench.py:
//   node bench/songbook_search_bench.mjs PAGE.html [--runs 5]
// Opens the page from file://, then for each query sets the search box and
// sends its input event with the 150 ms typing pause taken out (the page's
// timer of that length runs at once), timing the search itself and then the
// layout it causes. Prints the medians per query.
import { createRequire } from "node:module";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";

const here = dirname(fileURLToPath(import.meta.url));
const require = createRequire(join(here, "..", "ui", "package.json"));
const { chromium } = require("playwright-core");

const page_path = process.argv[2];
const runs = Number(process.argv[process.argv.indexOf("--runs") + 1] ?? 5) || 5;
const queries = ["love", "LOVE", "zzzz", "a", ""];

const browser = await chromium.launch({ executablePath: process.env.VELMARIS_CHROMIUM ?? "/usr/bin/chromium" });
try {
  const page = await browser.newPage({ viewport: { width: 1280, height: 800 } });
  await page.addInitScript(() => {
    const later = window.setTimeout.bind(window);
    window.setTimeout = (handler, delay, ...rest) => {
      if (delay === 150 && typeof handler === "function") {
        handler(...rest);
        return 0;
      }
      return later(handler, delay, ...rest);
    };
  });
  const loadStarted = Date.now();
  // A page of 100,000 rows takes a while to load on a busy machine.
  await page.goto(`file://${page_path}`, { timeout: 600_000 });
  console.log(`page loaded in ${Date.now() - loadStarted} ms`);
  const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
  for (const query of queries) {
    const search = [];
    const layout = [];
    let shown = "";
    for (let run = 0; run < runs; run++) {
      const timing = await page.evaluate((text) => {
        const input = document.getElementById("searchInput");
        input.value = "";
        input.dispatchEvent(new Event("input"));
        void document.body.offsetHeight;
        const started = performance.now();
        input.value = text;
        input.dispatchEvent(new Event("input"));
        const searched = performance.now();
        void document.body.offsetHeight;
        const laidOut = performance.now();
        return {
          search: searched - started,
          layout: laidOut - searched,
          count: document.getElementById("searchCount").textContent,
        };
      }, query);
      search.push(timing.search);
      layout.push(timing.layout);
      shown = timing.count;
    }
    console.log(
      `search ${JSON.stringify(query).padEnd(7)} median ${median(search).toFixed(1)} ms, then layout ` +
        `${median(layout).toFixed(1)} ms  (${shown || "all rows"})`,
    );
  }
} finally {
  await browser.close();
}
