import { fileURLToPath } from "node:url";
import { defineConfig } from "vitest/config";

// The table tests of the interface's pure helpers, kept in tests/ui.
export default defineConfig({
  resolve: {
    alias: { "@": fileURLToPath(new URL("./src", import.meta.url)) },
    dedupe: ["vitest", "react", "react-dom", "lucide-react"],
  },
  // The tests live outside ui/, in tests/ui: let the test server read them.
  server: { fs: { allow: [fileURLToPath(new URL("..", import.meta.url))] } },
  test: {
    dir: fileURLToPath(new URL("../tests/ui", import.meta.url)),
    include: ["**/*.test.ts", "**/*.test.tsx"],
    environment: "node",
  },
});
