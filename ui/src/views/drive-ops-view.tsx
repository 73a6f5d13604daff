import { useState } from "react";
import { TabBar } from "@/components/ui/tab-bar";
import { ActivityTab, AuditTab } from "@/views/drive-ops/log-tabs";
import { BackupTab } from "@/views/drive-ops/backup-tab";
import { CloneTab, MergeTab } from "@/views/drive-ops/copy-tabs";
import { SpaceTab } from "@/views/drive-ops/space-tab";
import type { ViewProps } from "@/views/view-props";

type Tab = "clone" | "backup" | "space" | "merge" | "audit" | "activity";

const TABS: readonly { id: Tab; label: string }[] = [
  { id: "clone", label: "Clone" },
  { id: "backup", label: "Backup" },
  { id: "space", label: "Space" },
  { id: "merge", label: "Merge" },
  { id: "audit", label: "Audit Trail" },
  { id: "activity", label: "Activity" },
];

/**
 * Clone, backup schedules, space, merge and the two logs, one tab at a time.
 * Each tab is its own component: choosing another tab discards its state.
 */
export default function DriveOpsView(_props: ViewProps) {
  const [tab, setTab] = useState<Tab>("clone");
  return (
    <section className="p-8" aria-label="Drive Operations">
      <h1 className="mb-1 text-2xl font-bold text-kelv-yellow">Drive Operations</h1>
      <p className="mb-6 text-sm text-kelv-muted">Clone, backup, analyze, merge drives and track history</p>
      <TabBar tabs={TABS} active={tab} onChoose={setTab} label="Drive operations" />
      {tab === "clone" && <CloneTab />}
      {tab === "backup" && <BackupTab />}
      {tab === "space" && <SpaceTab />}
      {tab === "merge" && <MergeTab />}
      {tab === "audit" && <AuditTab />}
      {tab === "activity" && <ActivityTab />}
    </section>
  );
}
