// Typed calls of the application's own commands and of the shell's plug-ins.
import { currentBridge } from "@/shell/bridge";
import type { CommandArgs, CommandName, CommandResult } from "@/shell/commands";

const NOT_IN_SHELL = "Not running inside Velmaris";

/** A rejection as the text it carries: a string stays, an Error gives its message. */
export function rejectionText(reason: unknown): string {
  if (typeof reason === "string") return reason;
  if (reason instanceof Error) return reason.message;
  return String(reason);
}

async function call(name: string, args: unknown): Promise<unknown> {
  const bridge = currentBridge();
  if (bridge === null) throw NOT_IN_SHELL;
  try {
    return await bridge.invoke(name, args);
  } catch (reason) {
    throw rejectionText(reason);
  }
}

/**
 * Calls one of the application's commands. Resolves with its JSON answer;
 * rejects with the rejection text unchanged (always a string), or with
 * "Not running inside Velmaris" outside both hosts.
 */
export function invoke<C extends CommandName>(
  name: C,
  args: CommandArgs[C],
): Promise<CommandResult[C]> {
  return call(name, args) as Promise<CommandResult[C]>;
}

/** Calls "plugin:<plugin>|<command>"; rejects with the text like `invoke`. */
export function invokePlugin(plugin: string, command: string, args: object): Promise<unknown> {
  return call(`plugin:${plugin}|${command}`, args);
}
