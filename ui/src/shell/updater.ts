import { listen } from "@/shell/event";
import { invokePlugin, rejectionText } from "@/shell/invoke";

/**
 * An update the updater found. `rid` is the host's handle for it: handed back
 * to download and install, and released with `closeUpdate`.
 */
export interface Update {
  rid: number;
  currentVersion: string;
  version: string;
  date: string | null;
  body: string | null;
  rawJson: unknown;
}

/** The progress of a download, in order: Started, a Progress per chunk, Finished. */
export type DownloadEvent =
  | { event: "Started"; data: { contentLength: number | null } }
  | { event: "Progress"; data: { chunkLength: number } }
  | { event: "Finished" };

/** The event that carries a download's progress, tagged with the update's rid. */
const PROGRESS_EVENT = "updater-progress";

/**
 * The rejection of a host that has no updater (velmaris-web with no test
 * answer queued): the page then behaves as outside the desktop app.
 */
export const NO_UPDATER = "plugin updater not found";

/** True for a rejection that says the host has no updater. */
export function isNoUpdater(reason: unknown): boolean {
  return rejectionText(reason) === NO_UPDATER;
}

/** The updater's answer to a check: the update found, or null when current. */
export async function checkForUpdate(): Promise<Update | null> {
  return (await invokePlugin("updater", "check", {})) as Update | null;
}

/**
 * Downloads the update, checks its signature and installs it, reporting the
 * download's progress to `onEvent`. Rejects with the updater's text.
 *
 * A successful download always sends Finished before the call answers, but
 * the event may reach the page after the answer (velmaris-web's event stream
 * and its answers travel apart), so a success waits for Finished: every
 * event has then been delivered.
 */
export async function downloadAndInstall(update: Update, onEvent: (event: DownloadEvent) => void): Promise<void> {
  let finished = () => {};
  const allDelivered = new Promise<void>((resolve) => {
    finished = resolve;
  });
  const stop = listen<{ rid: number } & DownloadEvent>(PROGRESS_EVENT, (payload) => {
    if (payload.rid !== update.rid) return;
    onEvent(payload);
    if (payload.event === "Finished") finished();
  });
  try {
    await invokePlugin("updater", "download_and_install", { rid: update.rid });
    await allDelivered;
  } finally {
    stop();
  }
}

/** Releases the host's handle of an update; failures are ignored. */
export async function closeUpdate(update: Update): Promise<void> {
  try {
    await invokePlugin("resources", "close", { rid: update.rid });
  } catch {
    // Nothing to do: the handle goes with the process at the latest.
  }
}
