import { describe, expect, test } from "vitest";
import type { JsonObject, ScanProfile } from "@/types/records";
import { scanProfile } from "../../support/scan-profile";
import {
  currentDriveLine,
  formatDollars,
  formatHours,
  formatPrice,
  priorityClass,
  profileOptionLabel,
  readDriveFacts,
  readHardwareAdvice,
  readVirtualDjCheck,
  riskTone,
  showsHardwarePanel,
  virtualDjFacts,
} from "@/views/insurance/insurance-figures";

describe("formatDollars", () => {
  test.each([
    [1234.5, "$1,234.50"],
    [0, "$0.00"],
    [30, "$30.00"],
    [0.3, "$0.30"],
    [1234567.891, "$1,234,567.89"],
    [999.995, "$1,000.00"],
  ])("%f in English: %s", (amount, shown) => {
    expect(formatDollars(amount, "en-US")).toBe(shown);
  });

  test("follows the locale's grouping and decimal sign", () => {
    expect(formatDollars(1234.5, "de-DE")).toBe("$1.234,50");
  });
});

describe("formatPrice and formatHours", () => {
  test.each([
    [0.3, "$0.30"],
    [1.5, "$1.50"],
    [0.05, "$0.05"],
    [1234.5, "$1234.50"],
  ])("price %f: %s", (price, shown) => {
    expect(formatPrice(price)).toBe(shown);
  });

  test.each([
    [0, "0.0 hrs"],
    [0.8, "0.8 hrs"],
    [833.3, "833.3 hrs"],
    [12, "12.0 hrs"],
  ])("hours %f: %s", (hours, shown) => {
    expect(formatHours(hours)).toBe(shown);
  });
});

describe("profileOptionLabel", () => {
  const profile = (drive_name: string, total_files: number, total_size_bytes: number): ScanProfile =>
    scanProfile({ drive_name, total_files, total_size_bytes });
  test.each([
    [profile("KJ Drive", 12345, 1536 * 1024 * 1024), "KJ Drive — 12,345 files (1.5 GB)"],
    [profile("Empty", 0, 0), "Empty — 0 files (0 B)"],
  ])("%j", (shown, label) => {
    expect(profileOptionLabel(shown, "en-US")).toBe(label);
  });
});

describe("riskTone and priorityClass", () => {
  test.each([
    ["Low", "text-kelv-success"],
    ["Medium", "text-kelv-yellow"],
    ["High", "text-kelv-danger"],
    ["Critical", "text-(--critical-text)"],
    ["Severe", "text-kelv-success"],
    ["", "text-kelv-success"],
  ])("risk %s: %s", (level, textClass) => {
    expect(riskTone(level).text).toBe(textClass);
  });

  test("Critical is deeper than High", () => {
    expect(riskTone("Critical").box).toBe("bg-red-950/20 border-red-600/40");
    expect(riskTone("High").box).not.toBe(riskTone("Critical").box);
  });

  test.each([
    ["Critical", "text-(--critical-text)"],
    ["High", "text-kelv-danger"],
    ["Medium", "text-kelv-yellow"],
    ["Low", "text-kelv-muted"],
    ["Urgent", "text-kelv-muted"],
  ])("priority %s: %s", (priority, textClass) => {
    expect(priorityClass(priority)).toBe(textClass);
  });
});

describe("readDriveFacts", () => {
  const info: JsonObject = {
    mount_point: "/media/KJ",
    protocol: "USB",
    disk_type: "HDD",
    total_bytes: 2_000_000_000_000,
    used_percentage: 72.5,
  };
  test.each<[string, JsonObject, ReturnType<typeof readDriveFacts>]>([
    ["all facts", info, { protocol: "USB", diskType: "HDD", totalBytes: 2_000_000_000_000, usedPercentage: 72.5 }],
    ["no protocol", { ...info, protocol: null }, null],
    ["size as text", { ...info, total_bytes: "2 TB" }, null],
    ["no used percentage", { protocol: "USB", disk_type: "HDD", total_bytes: 1 }, null],
  ])("%s", (_name, record, facts) => {
    expect(readDriveFacts(record)).toEqual(facts);
  });
});

describe("hardware advice", () => {
  const advice: JsonObject = {
    current_drive: "KJ",
    current_type: "HDD",
    current_protocol: "USB 3.0",
    current_size_gb: 1863.02,
    used_percentage: 72.5,
    recommendations: [
      {
        category: "drive",
        product: "Fast SSD",
        priority: "High",
        reason: "Faster loading",
        estimated_price: "$120",
        speed_improvement: "4x",
      },
    ],
    warnings: ["Drive almost full"],
  };

  test("the current line has no decimals", () => {
    expect(currentDriveLine(readHardwareAdvice(advice))).toBe("Current: KJ — HDD via USB 3.0 (1863 GB, 73% used)");
  });

  test.each<[string, JsonObject | null, boolean]>([
    ["advice with a recommendation", advice, true],
    ["warnings alone", { ...advice, recommendations: [] }, false],
    ["recommendations that are not objects", { ...advice, recommendations: ["x", 5] }, false],
    ["no recommendations key", { current_drive: "KJ" }, false],
    ["no advice", null, false],
  ])("%s shows the panel: %s", (_name, record, shown) => {
    expect(showsHardwarePanel(record === null ? null : readHardwareAdvice(record))).toBe(shown);
  });

  test("missing texts read as empty, missing numbers as zero", () => {
    expect(readHardwareAdvice({ recommendations: [{ product: "SSD" }], warnings: ["a", 3, "b"] })).toEqual({
      current_drive: "",
      current_type: "",
      current_protocol: "",
      current_size_gb: 0,
      used_percentage: 0,
      recommendations: [{ product: "SSD", priority: "", reason: "", estimated_price: "", speed_improvement: "" }],
      warnings: ["a", "b"],
    });
  });
});

describe("VirtualDJ check", () => {
  test.each<[string, JsonObject, string | null, string[]]>([
    [
      "found with settings",
      { found: true, database_path: "/media/KJ/VirtualDJ/database.xml", database_size_bytes: 1536, playlists_found: 4, settings_found: true, warnings: [] },
      "/media/KJ/VirtualDJ/database.xml",
      ["Database: 1.5 KB", "Playlists: 4", "Settings: Yes"],
    ],
    [
      "found without a path",
      { found: true, database_path: "", database_size_bytes: 0, playlists_found: 0, settings_found: false, warnings: [] },
      null,
      ["Database: 0 B", "Playlists: 0", "Settings: No"],
    ],
    [
      "a null path",
      { found: true, database_path: null, database_size_bytes: 0, playlists_found: 0, settings_found: false, warnings: [] },
      null,
      ["Database: 0 B", "Playlists: 0", "Settings: No"],
    ],
  ])("%s", (_name, record, path, facts) => {
    const check = readVirtualDjCheck(record);
    expect(check.found).toBe(true);
    expect(check.database_path).toBe(path);
    expect(virtualDjFacts(check)).toEqual(facts);
  });

  test("found only when the record says true", () => {
    expect(readVirtualDjCheck({ found: false }).found).toBe(false);
    expect(readVirtualDjCheck({ found: "yes" }).found).toBe(false);
  });
});
