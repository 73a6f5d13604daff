import { fileURLToPath } from "node:url";
import { defineConfig } from "vitest/config";

// End-to-end tests in tests/e2e: Chromium against a real velmaris-web.
export default defineConfig({
  resolve: { dedupe: ["vitest", "playwright-core"] },
  test: {
    dir: fileURLToPath(new URL("../tests/e2e", import.meta.url)),
    include: ["**/*.e2e.ts"],
    environment: "node",
    pool: "forks",
    maxWorkers: 2,
    testTimeout: 60_000,
    hookTimeout: 60_000,
    // expect.poll waits 1 s by default, which a debounced request or a
    // server's answer can miss on a loaded 2-core machine; a passing poll
    // still ends at its first match, so only a failure waits this long.
    expect: { poll: { timeout: 15_000 } },
  },
});
