import { fileURLToPath } from "node:url";
import { defineConfig } from "vitest/config";

// The table tests of the interface's pure helpers, kept in tests/ui.
export default defineConfig({
  resolve: {
    alias: { "@": fileURLToPath(new URL("./src", import.meta.url)) },
    dedupe: ["vitest", "react", "lucide-react"],
  },
  test: {
    dir: fileURLToPath(new URL("../tests/ui", import.meta.url)),
    include: ["**/*.test.ts"],
    environment: "node",
  },
});
