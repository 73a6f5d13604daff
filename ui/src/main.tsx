import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import { App, applyTheme } from "@/app/app";
import { InPageDialogHost } from "@/app/in-page-dialogs/dialog-host";
import { KeyRefusedNotice } from "@/app/key-refused-notice";
import { ToastProvider } from "@/hooks/use-toast";
import { readTheme } from "@/lib/storage";
import { installPageScripts } from "@/shell/page-scripts";
import "@/index.css";

installPageScripts();
applyTheme(readTheme());

const root = document.getElementById("root");
if (root !== null) {
  createRoot(root).render(
    <StrictMode>
      <ToastProvider>
        <App />
        <InPageDialogHost />
        <KeyRefusedNotice />
      </ToastProvider>
    </StrictMode>,
  );
}
