// Native dialogs (the dialog plug-in). Under velmaris-web they answer from the
// server's test queue, or, with nothing queued, from the page's own in-page
// dialog (in-page-dialog.ts). Each rejects with the plug-in's text.
import { invokePlugin } from "@/shell/invoke";

export interface DialogFilter {
  name: string;
  extensions: string[];
}

export interface OpenDialogOptions {
  title?: string;
  directory?: boolean;
  multiple?: boolean;
  defaultPath?: string;
  filters?: DialogFilter[];
}

export interface SaveDialogOptions {
  title?: string;
  defaultPath?: string;
  filters?: DialogFilter[];
}

export type MessageKind = "info" | "warning" | "error";

/** The chosen path(s), or null when the dialog was cancelled. */
export async function open(options: OpenDialogOptions = {}): Promise<string | string[] | null> {
  const answer = await invokePlugin("dialog", "open", options);
  if (answer === null || typeof answer === "string") return answer;
  if (Array.isArray(answer) && answer.every((item) => typeof item === "string")) {
    return answer as string[];
  }
  return null;
}

/** The chosen single path of an open dialog, or null (cancelled, or several). */
export async function openOne(options: Omit<OpenDialogOptions, "multiple"> = {}): Promise<string | null> {
  const answer = await open({ ...options, multiple: false });
  return typeof answer === "string" ? answer : null;
}

/** The path to save to, or null when the dialog was cancelled. */
export async function save(options: SaveDialogOptions = {}): Promise<string | null> {
  const answer = await invokePlugin("dialog", "save", options);
  return typeof answer === "string" ? answer : null;
}

/** Shows a message with one OK button. */
export async function message(text: string, options: { title?: string; kind?: MessageKind } = {}): Promise<void> {
  await invokePlugin("dialog", "message", { message: text, ...options });
}

/** True when a question answer means Yes. */
export function isYes(answer: unknown): boolean {
  return answer === true || answer === "Yes" || answer === "Ok";
}

/** Asks a Yes/No question; true for Yes. */
export async function ask(text: string, options: { title?: string; kind?: MessageKind } = {}): Promise<boolean> {
  const answer = await invokePlugin("dialog", "message", { message: text, ...options, buttons: "YesNo" });
  return isYes(answer);
}
