// What the Chromium benchmarks of the web interface share: their options,
// medians, and a velmaris-web started on a free port with its own HOME.
import { spawn } from "node:child_process";
import { createInterface } from "node:readline";

/** The value after `--{name}` on the command line, else `fallback`. */
export function option(name, fallback) {
  const at = process.argv.indexOf(`--${name}`);
  return at >= 0 && at + 1 < process.argv.length ? process.argv[at + 1] : fallback;
}

export function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = Math.floor(sorted.length / 2);
  return sorted.length % 2 === 1 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
}

/**
 * Starts `server` with HOME at `home` and its /test/ routes
 * (VELMARIS_TEST_HOOKS=1); resolves with its process, printed address, origin
 * and key.
 */
export async function startServer(server, home) {
  const child = spawn(server, ["--port", "0"], {
    env: { ...process.env, HOME: home, VELMARIS_TEST_HOOKS: "1" },
    stdio: ["ignore", "pipe", "inherit"],
  });
  const line = await new Promise((done, fail) => {
    createInterface({ input: child.stdout }).once("line", done);
    child.once("exit", (code) => fail(new Error(`velmaris-web ended (${code})`)));
  });
  const url = line.trim();
  return { child, url, origin: url.split("/#")[0], key: decodeURIComponent(url.split("#key=")[1]) };
}

/** Stops a server that startServer started, and waits for it to end. */
export async function stopServer(host) {
  const exited = new Promise((done) => host.child.once("exit", done));
  host.child.kill("SIGTERM");
  await exited;
}
