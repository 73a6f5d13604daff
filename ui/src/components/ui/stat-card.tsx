import type { ComponentType, ReactNode } from "react";

export type StatAccent = "yellow" | "blue" | "danger" | "success" | "muted";

const ACCENTS: Record<StatAccent, string> = {
  yellow: "text-kelv-yellow border-kelv-yellow/30",
  blue: "text-kelv-blue border-kelv-blue/30",
  danger: "text-kelv-danger border-kelv-danger/30",
  success: "text-kelv-success border-kelv-success/30",
  muted: "text-kelv-muted border-kelv-muted/30",
};

export interface StatCardProps {
  label: string;
  value: ReactNode;
  accent?: StatAccent;
  icon?: ComponentType<{ className?: string }>;
  /** A small line under the value, in the accent colour. */
  detail?: ReactNode;
}

export function StatCard({ label, value, accent = "yellow", icon: Icon, detail }: StatCardProps) {
  return (
    <div className={`rounded-lg border bg-kelv-surface-light p-4 ${ACCENTS[accent]}`}>
      <div className="mb-1 flex items-center gap-1.5 text-xs font-medium tracking-wider text-kelv-muted uppercase">
        {Icon && <Icon className="h-3.5 w-3.5 opacity-60" />}
        <span>{label}</span>
      </div>
      <div className="text-2xl font-bold">{value}</div>
      {detail !== undefined && <div className="mt-1 text-xs">{detail}</div>}
    </div>
  );
}
