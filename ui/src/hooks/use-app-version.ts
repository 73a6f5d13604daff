import { useEffect, useState } from "react";
import { isInShell } from "@/shell/in-shell";
import { invoke, rejectionText } from "@/shell/invoke";

/** The application version, null until known; asked once, failures ignored. */
export function useAppVersion(): string | null {
  const [version, setVersion] = useState<string | null>(null);
  useEffect(() => {
    if (!isInShell()) return;
    let live = true;
    invoke("get_app_info", {})
      .then((info) => {
        if (live) setVersion(info.version);
      })
      .catch((reason: unknown) => console.warn(`get_app_info: ${rejectionText(reason)}`));
    return () => {
      live = false;
    };
  }, []);
  return version;
}
