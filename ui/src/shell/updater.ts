import { invokePlugin } from "@/shell/invoke";

/** The updater's answer to a check: the update found, or null when current. */
export async function checkForUpdate(): Promise<unknown> {
  return invokePlugin("updater", "check", {});
}

/** Downloads and installs the update found by the last check. */
export async function downloadAndInstall(): Promise<void> {
  await invokePlugin("updater", "download_and_install", {});
}
