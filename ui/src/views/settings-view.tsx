import { Settings } from "lucide-react";
import { AboutSection } from "@/views/settings/about-section";
import { ApplicationSection } from "@/views/settings/application-section";
import { DatabaseSection } from "@/views/settings/database-section";
import { QuarantineSection } from "@/views/settings/quarantine-section";
import { UpdatesSection } from "@/views/settings/updates-section";
import type { ViewProps } from "@/views/view-props";

export default function SettingsView(_props: ViewProps) {
  return (
    <section className="p-8" aria-label="Settings">
      <div className="mb-8 flex items-center gap-3">
        <div className="rounded-lg bg-kelv-muted/15 p-2">
          <Settings className="h-6 w-6 text-kelv-muted" aria-hidden="true" />
        </div>
        <div>
          <h1 className="text-2xl font-bold text-kelv-yellow">Settings</h1>
          <p className="text-sm text-kelv-muted">Application settings, database management, and quarantine</p>
        </div>
      </div>
      <UpdatesSection />
      <ApplicationSection />
      <DatabaseSection />
      <QuarantineSection />
      <AboutSection />
    </section>
  );
}
