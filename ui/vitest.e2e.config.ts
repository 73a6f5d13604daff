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
  },
});
