import { useEffect, useState } from "react";
import { Zap } from "lucide-react";
import { useProfileList } from "@/components/profile-choice";
import { RulesTab } from "@/views/automation/rules-tab";
import { ScansTab } from "@/views/automation/scans-tab";
import { TabBar, type AutomationTab } from "@/views/automation/tab-bar";
import { WatchTab } from "@/views/automation/watch-tab";
import type { ViewProps } from "@/views/view-props";

export default function AutomationView(_props: ViewProps) {
  const [tab, setTab] = useState<AutomationTab>("rules");
  const { profiles, error: profilesError } = useProfileList();

  useEffect(() => {
    if (profilesError !== null) console.warn(`list_profiles: ${profilesError}`);
  }, [profilesError]);

  return (
    <section className="p-8" aria-label="Automation">
      <div className="mb-6 flex items-center gap-3">
        <div className="rounded-lg bg-kelv-yellow/15 p-2">
          <Zap className="h-6 w-6 text-kelv-yellow" aria-hidden="true" />
        </div>
        <div>
          <h1 className="text-2xl font-bold text-kelv-yellow">Automation</h1>
          <p className="text-sm text-kelv-muted">Quarantine rules, watch folders, and scheduled scans</p>
        </div>
      </div>
      <TabBar active={tab} onChoose={setTab} />
      {/* Only the chosen tab is mounted: another tab's state is discarded. */}
      {tab === "rules" && <RulesTab profiles={profiles ?? []} />}
      {tab === "watch" && <WatchTab />}
      {tab === "scans" && <ScansTab />}
    </section>
  );
}
