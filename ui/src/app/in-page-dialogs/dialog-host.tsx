import { useEffect, useRef, useState } from "react";
import { FilePicker } from "@/app/in-page-dialogs/file-picker";
import { MessageBox } from "@/app/in-page-dialogs/message-box";
import { baseName, type PickerMode } from "@/lib/picker";
import { setInPageDialogPresenter, type InPageDialogRequest } from "@/shell/in-page-dialog";

interface Pending {
  id: number;
  dialog: InPageDialogRequest;
  resolve: (answer: unknown) => void;
}

function pickerMode(dialog: InPageDialogRequest): PickerMode {
  if (dialog.kind === "save") return "save";
  if (dialog.kind === "folder") return "view";
  return dialog.kind === "open" && dialog.request.directory === true ? "folders" : "files";
}

/**
 * Shows the dialogs that velmaris-web leaves to the page, one at a time in
 * the order asked, and answers each as the native dialog would; a folder the
 * opener accepted shows in the picker's folder view until closed. Under the
 * desktop host nothing is ever asked of it.
 */
export function InPageDialogHost() {
  const [pending, setPending] = useState<Pending[]>([]);
  const next = useRef(0);

  useEffect(
    () =>
      setInPageDialogPresenter(
        (dialog) =>
          new Promise((resolve) => {
            next.current += 1;
            const id = next.current;
            setPending((shown) => [...shown, { id, dialog, resolve }]);
          }),
      ),
    [],
  );

  const current = pending[0];
  if (current === undefined) return null;
  const answer = (value: unknown) => {
    current.resolve(value);
    setPending((shown) => shown.filter((item) => item.id !== current.id));
  };
  if (current.dialog.kind === "message") {
    return <MessageBox key={current.id} request={current.dialog.request} onAnswer={answer} />;
  }
  const request =
    current.dialog.kind === "folder"
      ? // Titled by the folder's name, as a file manager's window is.
        { title: baseName(current.dialog.request.path) || "/", defaultPath: current.dialog.request.path }
      : current.dialog.request;
  return <FilePicker key={current.id} mode={pickerMode(current.dialog)} request={request} onAnswer={answer} />;
}
