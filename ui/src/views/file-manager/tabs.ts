export type FileManagerTab = "move" | "templates" | "tags" | "crossdup" | "missing" | "rename";

export const FILE_MANAGER_TABS: readonly { id: FileManagerTab; label: string }[] = [
  { id: "move", label: "Bulk Move" },
  { id: "templates", label: "Organize" },
  { id: "tags", label: "Tags" },
  { id: "crossdup", label: "Cross-Drive Duplicates" },
  { id: "missing", label: "Missing Files" },
  { id: "rename", label: "Batch Rename" },
];
