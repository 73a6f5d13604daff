// velmaris-web for end-to-end tests: started on a free port with a fresh HOME
// (or as options say), its one printed line read for the address and key,
// stopped with SIGTERM.
import { spawn, type ChildProcess } from "node:child_process";
import { existsSync } from "node:fs";
import { mkdtemp, rm } from "node:fs/promises";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { createInterface } from "node:readline";

const STARTUP_LINE = /^http:\/\/127\.0\.0\.1:(\d+)\/#key=(\S+)$/;

export interface RecordedCall {
  command: string;
  args: unknown;
}

export interface WebHost {
  /** The printed address, with the key in its fragment. */
  url: string;
  /** "http://127.0.0.1:PORT". */
  origin: string;
  key: string;
  /** The temporary HOME the server runs with. */
  home: string;
  /** Queues the answer of the next native dialog (POST /test/dialog). */
  queueDialogAnswer(answer: unknown): Promise<void>;
  /** Queues the answer of the next updater call (POST /test/updater). */
  queueUpdaterAnswer(answer: unknown): Promise<void>;
  /** The dialog, opener, process and updater calls so far (GET /test/recorded). */
  recorded(): Promise<RecordedCall[]>;
  /** The arguments of every message dialog (a question or an alert) so far, in call order. */
  questions(): Promise<unknown[]>;
  /**
   * Holds the next scan's walk after its first progress event, until
   * releaseScan (POST /test/scan-hold): a test that acts during a walk holds
   * it there instead of hoping the tree is large enough.
   */
  holdNextScan(): Promise<void>;
  /** Lets a held scan go on (POST /test/scan-release). */
  releaseScan(): Promise<void>;
  /** Calls a command as the page would (POST /ipc/<name>); rejects with its rejection text. */
  invoke(name: string, args: object): Promise<unknown>;
  stop(): Promise<void>;
}

/** The server binary: $VELMARIS_WEB (ctest sets it), else the one in build/ of this checkout. */
function serverPath(): string {
  const configured = process.env.VELMARIS_WEB;
  if (configured !== undefined && configured !== "") return configured;
  const build = resolve(import.meta.dirname, "../../../build");
  const candidates = [join(build, "velmaris-web"), join(build, "src", "velmaris-web")];
  return candidates.find((path) => existsSync(path)) ?? candidates[0] ?? "velmaris-web";
}

function firstLine(child: ChildProcess): Promise<string> {
  return new Promise((resolveLine, reject) => {
    if (child.stdout === null) return reject(new Error("velmaris-web has no standard output"));
    const lines = createInterface({ input: child.stdout });
    lines.once("line", (line) => {
      lines.close();
      resolveLine(line);
    });
    child.once("error", reject);
    child.once("exit", (code, signal) => reject(new Error(`velmaris-web ended before printing its address (${code ?? signal})`)));
  });
}

export interface WebHostOptions {
  /**
   * The command that runs the server, from the server's own command line
   * (for example the server inside new namespaces). It must end by running
   * the server in its own process (exec), so that stop() reaches it.
   */
  wrap?: (command: string[]) => string[];
  /**
   * The HOME to run with, which the test made and removes itself (stop()
   * leaves it), instead of a fresh one: a later run sees what this one kept.
   */
  home?: string;
  /** Started without --port: on the port of the last run with this HOME, when it is free. */
  rememberedPort?: boolean;
}

export async function startWebHost(options: WebHostOptions = {}): Promise<WebHost> {
  const ownHome = options.home === undefined;
  const home = options.home ?? (await mkdtemp(join(tmpdir(), "velmaris-e2e-home-")));
  const portArgs = options.rememberedPort === true ? [] : ["--port", "0"];
  const [program = "", ...args] = (options.wrap ?? ((command) => command))([serverPath(), ...portArgs]);
  const child = spawn(program, args, {
    // Without XDG_CONFIG_HOME the desktop folder is the one in this HOME;
    // VELMARIS_TEST_HOOKS=1 asks for the /test/ routes.
    env: { ...process.env, HOME: home, XDG_CONFIG_HOME: undefined, VELMARIS_TEST_HOOKS: "1" },
    stdio: ["ignore", "pipe", "inherit"],
  });
  let line: string;
  try {
    line = await firstLine(child);
  } catch (error) {
    child.kill("SIGTERM");
    if (ownHome) await rm(home, { recursive: true, force: true });
    throw error;
  }
  const match = STARTUP_LINE.exec(line);
  if (match === null) {
    child.kill("SIGTERM");
    throw new Error(`unexpected first line from velmaris-web: ${line}`);
  }
  const origin = `http://127.0.0.1:${match[1]}`;
  const key = decodeURIComponent(match[2] ?? "");
  const headers = { "X-Velmaris-Key": key, "Content-Type": "application/json" };

  const recorded = async (): Promise<RecordedCall[]> => {
    const response = await fetch(`${origin}/test/recorded`, { headers });
    if (!response.ok) throw new Error(`GET /test/recorded answered ${response.status}`);
    return (await response.json()) as RecordedCall[];
  };
  return {
    url: line,
    origin,
    key,
    home,
    async queueDialogAnswer(answer) {
      const response = await fetch(`${origin}/test/dialog`, { method: "POST", headers, body: JSON.stringify(answer) });
      if (!response.ok) throw new Error(`POST /test/dialog answered ${response.status}`);
    },
    async queueUpdaterAnswer(answer) {
      const response = await fetch(`${origin}/test/updater`, { method: "POST", headers, body: JSON.stringify(answer) });
      if (!response.ok) throw new Error(`POST /test/updater answered ${response.status}`);
    },
    recorded,
    async questions() {
      return (await recorded()).filter((call) => call.command === "plugin:dialog|message").map((call) => call.args);
    },
    async holdNextScan() {
      const response = await fetch(`${origin}/test/scan-hold`, { method: "POST", headers });
      if (!response.ok) throw new Error(`POST /test/scan-hold answered ${response.status}`);
    },
    async releaseScan() {
      const response = await fetch(`${origin}/test/scan-release`, { method: "POST", headers });
      if (!response.ok) throw new Error(`POST /test/scan-release answered ${response.status}`);
    },
    async invoke(name, args) {
      const response = await fetch(`${origin}/ipc/${encodeURIComponent(name)}`, {
        method: "POST",
        headers,
        body: JSON.stringify(args),
      });
      if (!response.ok) throw new Error(`${name} answered ${response.status}: ${await response.text()}`);
      return (await response.json()) as unknown;
    },
    async stop() {
      if (child.exitCode === null && child.signalCode === null) {
        const exited = new Promise((done) => child.once("exit", done));
        child.kill("SIGTERM");
        await exited;
      }
      if (ownHome) await rm(home, { recursive: true, force: true });
    },
  };
}
