import { invokePlugin } from "@/shell/invoke";

/** Ends the application with the given status. */
export async function exit(code = 0): Promise<void> {
  await invokePlugin("process", "exit", { code });
}

/** Starts a new instance of the application and ends this one. */
export async function relaunch(): Promise<void> {
  await invokePlugin("process", "restart", {});
}
