// The browser host's form of the dialog plug-in. Under velmaris-web an open,
// save or question with no test answer queued is answered by the server with
// the marker {"in_page": true}; the page then asks the user itself, in its
// own modal (registered here by the app), and that answer becomes the
// dialog's, in the native dialog's form: a path, a list of paths (multiple),
// null when cancelled; true or false for a question. An alert is answered at
// once by the server; the page shows its message without waiting. A folder
// the opener accepted is shown here too, in the picker's folder view, where
// the desktop would open the file manager.
import type { DialogFilter, MessageKind } from "@/shell/dialog";

/** The arguments of "plugin:dialog|open", as the page sent them. */
export interface OpenRequest {
  title?: string;
  directory?: boolean;
  multiple?: boolean;
  defaultPath?: string;
  filters?: DialogFilter[];
}

/** The arguments of "plugin:dialog|save". */
export interface SaveRequest {
  title?: string;
  defaultPath?: string;
  filters?: DialogFilter[];
}

export type MessageButtons = "Ok" | "OkCancel" | "YesNo";

/** The arguments of "plugin:dialog|message". */
export interface MessageRequest {
  message: string;
  title?: string;
  kind?: MessageKind;
  buttons?: MessageButtons;
}

/** A folder to show (what it holds), closed without an answer. */
export interface FolderRequest {
  path: string;
}

export type InPageDialogRequest =
  | { kind: "open"; request: OpenRequest }
  | { kind: "save"; request: SaveRequest }
  | { kind: "message"; request: MessageRequest }
  | { kind: "folder"; request: FolderRequest };

/** Shows one dialog and resolves with its answer (never rejects). */
export type InPageDialogPresenter = (dialog: InPageDialogRequest) => Promise<unknown>;

let presenter: InPageDialogPresenter | null = null;

/** The app's modal; returns a function that removes it again. */
export function setInPageDialogPresenter(shown: InPageDialogPresenter): () => void {
  presenter = shown;
  return () => {
    if (presenter === shown) presenter = null;
  };
}

/** True for the server's answer that leaves the asking to the page. */
export function isInPageMarker(answer: unknown): boolean {
  return (
    answer !== null &&
    typeof answer === "object" &&
    !Array.isArray(answer) &&
    (answer as Record<string, unknown>).in_page === true
  );
}

/** What cancelling a dialog answers: null for open, save and a folder shown, false (No) for a question. */
export function cancelAnswer(dialog: InPageDialogRequest): null | false {
  return dialog.kind === "message" ? false : null;
}

/** True for a message with no question in it (an alert). */
export function isAlert(request: MessageRequest): boolean {
  return request.buttons === undefined || request.buttons === "Ok";
}

function asObject(args: unknown): Record<string, unknown> {
  return args !== null && typeof args === "object" && !Array.isArray(args) ? (args as Record<string, unknown>) : {};
}

/** The dialog a "plugin:dialog|<command>" call asks for, or null for another command. */
export function dialogOfCall(command: string, args: unknown): InPageDialogRequest | null {
  const request = asObject(args);
  if (command === "open") return { kind: "open", request: request as OpenRequest };
  if (command === "save") return { kind: "save", request: request as SaveRequest };
  if (command === "message") return { kind: "message", request: request as unknown as MessageRequest };
  return null;
}

/**
 * Asks the user in the page's own modal. Without a modal (nothing
 * registered) the dialog counts as cancelled.
 */
export function presentInPageDialog(dialog: InPageDialogRequest): Promise<unknown> {
  if (presenter === null) {
    console.warn(`dialog ${dialog.kind}: no in-page dialog to show; answered as cancelled`);
    return Promise.resolve(cancelAnswer(dialog));
  }
  return presenter(dialog);
}
