import { useEffect, useState, type ComponentType } from "react";
import { useProfileList } from "@/components/profile-choice";
import { TabBar } from "@/components/ui/tab-bar";
import ChangelogTab from "@/views/diagnostics/changelog-tab";
import ContentDupesTab from "@/views/diagnostics/content-dupes-tab";
import DriveHealthTab from "@/views/diagnostics/drive-health-tab";
import DuplicatesTab from "@/views/diagnostics/duplicates-tab";
import FormatUpgradesTab from "@/views/diagnostics/format-upgrades-tab";
import SmallFilesTab from "@/views/diagnostics/small-files-tab";
import SpeedTestTab from "@/views/diagnostics/speed-test-tab";
import type { DiagnosticsTabProps } from "@/views/diagnostics/tab-props";
import VirtualDjTab from "@/views/diagnostics/virtualdj-tab";
import type { ViewProps } from "@/views/view-props";

type DiagnosticsTab = "health" | "changelog" | "formats" | "duplicates" | "contentdupes" | "speed" | "smallfiles" | "virtualdj";

const TABS: readonly { id: DiagnosticsTab; label: string; Tab: ComponentType<DiagnosticsTabProps> }[] = [
  { id: "health", label: "Drive Health", Tab: DriveHealthTab },
  { id: "changelog", label: "Changelog", Tab: ChangelogTab },
  { id: "formats", label: "Format Upgrades", Tab: FormatUpgradesTab },
  { id: "duplicates", label: "Duplicates", Tab: DuplicatesTab },
  { id: "contentdupes", label: "Content Dupes", Tab: ContentDupesTab },
  { id: "speed", label: "Speed Test", Tab: SpeedTestTab },
  { id: "smallfiles", label: "Small Files", Tab: SmallFilesTab },
  { id: "virtualdj", label: "VirtualDJ", Tab: VirtualDjTab },
];

/**
 * Eight diagnostics of drives and scans, one tab at a time. Only the active
 * tab is mounted: leaving a tab discards its choices and results, and an
 * answer that arrives for a tab that was left is dropped by that tab's own
 * guard (its calls run on, uncancelled).
 */
export default function DiagnosticsView(_props: ViewProps) {
  const { profiles, error } = useProfileList();
  const [active, setActive] = useState<DiagnosticsTab>("health");

  useEffect(() => {
    if (error !== null) console.warn(`list_profiles failed: ${error}`);
  }, [error]);

  const current = TABS.find((tab) => tab.id === active) ?? TABS[0];
  return (
    <section className="p-8" aria-label="Drive Health">
      <h1 className="mb-1 text-2xl font-bold text-kelv-yellow">Diagnostics</h1>
      <p className="mb-6 text-sm text-kelv-muted">Drive health, changelog, format upgrades, and duplicates</p>
      <TabBar tabs={TABS} active={active} onChoose={setActive} label="Diagnostics" />
      {current !== undefined && (
        <div role="tabpanel" aria-label={current.label}>
          <current.Tab key={current.id} profiles={profiles ?? []} />
        </div>
      )}
    </section>
  );
}
