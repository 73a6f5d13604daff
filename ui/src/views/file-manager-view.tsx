import { useEffect, useState } from "react";
import { useProfileList } from "@/components/profile-choice";
import { TabBar } from "@/components/ui/tab-bar";
import { BatchRenameTab } from "@/views/file-manager/batch-rename-tab";
import { BulkMoveTab } from "@/views/file-manager/bulk-move-tab";
import { CrossDriveTab } from "@/views/file-manager/cross-drive-tab";
import { MissingFilesTab } from "@/views/file-manager/missing-files-tab";
import { OrganizeTab } from "@/views/file-manager/organize-tab";
import { TagsTab } from "@/views/file-manager/tags-tab";
import { FILE_MANAGER_TABS, type FileManagerTab } from "@/views/file-manager/tabs";
import type { ViewProps } from "@/views/view-props";

/**
 * Six file tools on tabs. Only the chosen tab is mounted, so choosing another
 * discards its state; the profile list is loaded once for the whole view.
 */
export default function FileManagerView(_props: ViewProps) {
  const [tab, setTab] = useState<FileManagerTab>("move");
  const { profiles, error: profilesError } = useProfileList();

  useEffect(() => {
    if (profilesError !== null) console.warn(`list_profiles: ${profilesError}`);
  }, [profilesError]);

  const listed = profiles ?? [];
  return (
    <section className="p-8" aria-label="File Manager">
      <h1 className="mb-1 text-2xl font-bold text-kelv-yellow">File Manager</h1>
      <p className="mb-6 text-sm text-kelv-muted">Move, organize, tag, and manage files across drives</p>
      <TabBar tabs={FILE_MANAGER_TABS} active={tab} onChoose={setTab} label="File tools" />
      {tab === "move" && <BulkMoveTab />}
      {tab === "templates" && <OrganizeTab profiles={listed} />}
      {tab === "tags" && <TagsTab />}
      {tab === "crossdup" && <CrossDriveTab />}
      {tab === "missing" && <MissingFilesTab profiles={listed} />}
      {tab === "rename" && <BatchRenameTab />}
    </section>
  );
}
