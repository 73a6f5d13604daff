import type { ComponentType, ReactNode } from "react";

export interface SettingsSectionProps {
  title: string;
  icon: ComponentType<{ className?: string }>;
  children: ReactNode;
}

/** One section of the view under its small upper-case heading. */
export function SettingsSection({ title, icon: Icon, children }: SettingsSectionProps) {
  return (
    <section aria-label={title} className="mb-8">
      <h2 className="mb-3 flex items-center gap-2 text-xs font-semibold tracking-wider text-kelv-muted uppercase">
        <Icon className="h-4 w-4" aria-hidden="true" />
        {title}
      </h2>
      {children}
    </section>
  );
}

export interface DangerBoxProps {
  text: string;
}

/** A section's error text. */
export function DangerBox({ text }: DangerBoxProps) {
  return (
    <div role="alert" className="mb-3 rounded-md border border-kelv-danger/40 bg-kelv-danger/15 p-3 text-sm text-kelv-danger">
      {text}
    </div>
  );
}
