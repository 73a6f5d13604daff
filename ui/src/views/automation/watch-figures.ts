// The watch-folder tab's own figures.

/** The last non-empty component of a path ("" when it has none). */
export function lastPathComponent(path: string): string {
  const parts = path.split("/").filter((part) => part !== "");
  return parts.at(-1) ?? "";
}

/** The label a new watch folder gets: the typed text, else the folder's name, else "Watch". */
export function watchLabel(labelText: string, path: string): string {
  if (labelText !== "") return labelText;
  const name = lastPathComponent(path);
  return name !== "" ? name : "Watch";
}
