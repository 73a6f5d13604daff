// The watch-folder tab's own figures.
import { baseName } from "@/lib/picker";

/** The label a new watch folder gets: the typed text, else the folder's name, else "Watch". */
export function watchLabel(labelText: string, path: string): string {
  if (labelText !== "") return labelText;
  const name = baseName(path);
  return name !== "" ? name : "Watch";
}
