import { Info } from "lucide-react";
import { SettingsSection } from "@/views/settings/settings-section";

export function AboutSection() {
  return (
    <SettingsSection title="About" icon={Info}>
      <div className="space-y-1 rounded-lg border border-kelv-surface-lighter bg-kelv-surface p-4 text-sm">
        <p className="font-semibold text-kelv-text">Velmaris — the library manager for DJs and karaoke hosts.</p>
        <p className="text-kelv-muted">
          Scans, compares, cleans and protects music, karaoke and video libraries on external drives.
        </p>
        <p className="text-kelv-muted">
          A native application with a web interface; it needs no cloud service and keeps everything on this computer.
        </p>
      </div>
    </SettingsSection>
  );
}
