// Pure helpers of the insurance view: the texts it shows, the colours of the
// risk and priority levels, and typed readers of the side panels' records
// (drive facts, hardware advice, VirtualDJ check), which come from other
// subsystems as plain JSON objects.
import { formatCount, formatSize } from "@/lib/format";
import type { JsonObject, JsonValue, ScanProfile } from "@/types/records";

/** The profile choice's option: "{drive} — {count} files ({size})". */
export function profileOptionLabel(profile: ScanProfile, locale?: string): string {
  return `${profile.drive_name} — ${formatCount(profile.total_files, locale)} files (${formatSize(profile.total_size_bytes)})`;
}

/** "$" and the amount with the locale's digit grouping and two decimals: "$1,234.50". */
export function formatDollars(amount: number, locale?: string): string {
  const digits = new Intl.NumberFormat(locale, { minimumFractionDigits: 2, maximumFractionDigits: 2 });
  return `$${digits.format(amount)}`;
}

/** "$" and a price with two decimals, no grouping: "$0.30". */
export function formatPrice(price: number): string {
  return `$${price.toFixed(2)}`;
}

/** The replacement time: "{hours with one decimal} hrs". */
export function formatHours(hours: number): string {
  return `${hours.toFixed(1)} hrs`;
}

export interface RiskTone {
  /** Background and border of the risk box. */
  box: string;
  /** Colour of its text. */
  text: string;
}

const RISK_TONES: Record<string, RiskTone> = {
  Low: { box: "bg-kelv-success/10 border-kelv-success/30", text: "text-kelv-success" },
  Medium: { box: "bg-kelv-yellow/10 border-kelv-yellow/30", text: "text-kelv-yellow" },
  High: { box: "bg-kelv-danger/10 border-kelv-danger/30", text: "text-kelv-danger" },
  // Deeper than kelv-danger: a fixed dark red, not a theme colour; its text
  // is light on the dark theme and dark on the light one (index.css).
  Critical: { box: "bg-red-950/20 border-red-600/40", text: "text-(--critical-text)" },
};

/** The colours of a risk level; an unknown level looks like "Low". */
export function riskTone(level: string): RiskTone {
  return RISK_TONES[level] ?? (RISK_TONES.Low as RiskTone);
}

const PRIORITY_CLASSES: Record<string, string> = {
  Critical: "text-(--critical-text)",
  High: "text-kelv-danger",
  Medium: "text-kelv-yellow",
};

/** The text colour of a hardware recommendation's priority; "Low" and anything else are muted. */
export function priorityClass(priority: string): string {
  return PRIORITY_CLASSES[priority] ?? "text-kelv-muted";
}

function text(value: JsonValue | undefined): string | null {
  return typeof value === "string" ? value : null;
}

function number(value: JsonValue | undefined): number | null {
  return typeof value === "number" && Number.isFinite(value) ? value : null;
}

function texts(value: JsonValue | undefined): string[] {
  return Array.isArray(value) ? value.filter((item): item is string => typeof item === "string") : [];
}

function isObject(value: JsonValue | undefined): value is JsonObject {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}

/** The arguments of get_hardware_recommendations that come from the drive facts. */
export interface DriveFacts {
  protocol: string;
  diskType: string;
  totalBytes: number;
  usedPercentage: number;
}

/** The facts the advice needs from get_drive_health's record; null when one is missing. */
export function readDriveFacts(info: JsonObject): DriveFacts | null {
  const protocol = text(info.protocol);
  const diskType = text(info.disk_type);
  const totalBytes = number(info.total_bytes);
  const usedPercentage = number(info.used_percentage);
  if (protocol === null || diskType === null || totalBytes === null || usedPercentage === null) return null;
  return { protocol, diskType, totalBytes, usedPercentage };
}

export interface HardwareItem {
  product: string;
  priority: string;
  reason: string;
  estimated_price: string;
  speed_improvement: string;
}

export interface HardwareAdviceShown {
  current_drive: string;
  current_type: string;
  current_protocol: string;
  current_size_gb: number;
  used_percentage: number;
  recommendations: HardwareItem[];
  warnings: string[];
}

/** get_hardware_recommendations' record as the view shows it; missing texts read as "", numbers as 0. */
export function readHardwareAdvice(advice: JsonObject): HardwareAdviceShown {
  const items = Array.isArray(advice.recommendations) ? advice.recommendations.filter(isObject) : [];
  return {
    current_drive: text(advice.current_drive) ?? "",
    current_type: text(advice.current_type) ?? "",
    current_protocol: text(advice.current_protocol) ?? "",
    current_size_gb: number(advice.current_size_gb) ?? 0,
    used_percentage: number(advice.used_percentage) ?? 0,
    recommendations: items.map((item) => ({
      product: text(item.product) ?? "",
      priority: text(item.priority) ?? "",
      reason: text(item.reason) ?? "",
      estimated_price: text(item.estimated_price) ?? "",
      speed_improvement: text(item.speed_improvement) ?? "",
    })),
    warnings: texts(advice.warnings),
  };
}

/** The hardware panel shows only advice with at least one recommendation (warnings alone are not enough). */
export function showsHardwarePanel(advice: HardwareAdviceShown | null): advice is HardwareAdviceShown {
  return advice !== null && advice.recommendations.length > 0;
}

/** "Current: {drive} — {type} via {protocol} ({size} GB, {used}% used)", both figures without decimals. */
export function currentDriveLine(advice: HardwareAdviceShown): string {
  return (
    `Current: ${advice.current_drive} — ${advice.current_type} via ${advice.current_protocol} ` +
    `(${advice.current_size_gb.toFixed(0)} GB, ${advice.used_percentage.toFixed(0)}% used)`
  );
}

export interface VirtualDjShown {
  found: boolean;
  database_path: string | null;
  database_size_bytes: number;
  playlists_found: number;
  settings_found: boolean;
  warnings: string[];
}

/** check_virtualdj's record as the view shows it; an empty path reads as none. */
export function readVirtualDjCheck(check: JsonObject): VirtualDjShown {
  const path = text(check.database_path);
  return {
    found: check.found === true,
    database_path: path === null || path === "" ? null : path,
    database_size_bytes: number(check.database_size_bytes) ?? 0,
    playlists_found: number(check.playlists_found) ?? 0,
    settings_found: check.settings_found === true,
    warnings: texts(check.warnings),
  };
}

/** The VirtualDJ panel's facts row: "Database: {size}", "Playlists: {n}", "Settings: Yes|No". */
export function virtualDjFacts(check: VirtualDjShown): string[] {
  return [
    `Database: ${formatSize(check.database_size_bytes)}`,
    `Playlists: ${check.playlists_found}`,
    `Settings: ${check.settings_found ? "Yes" : "No"}`,
  ];
}
