import { describe, expect, test } from "vitest";
import type { FleetDrive, FleetOverview } from "@/types/records";
import { datePart, fleetTiles } from "@/views/fleet/fleet-figures";

describe("the date part of a time text", () => {
  test.each([
    ["2025-07-04 12:30:00", "2025-07-04"],
    ["2025-07-04T12:30:00+00:00", "2025-07-04"],
    ["2025-07-04", "2025-07-04"],
    ["2025-07-04T12:30 and more", "2025-07-04"],
    ["", ""],
  ])("%j reads %j", (text, date) => {
    expect(datePart(text)).toBe(date);
  });
});

function drive(name: string, holder: string | null): FleetDrive {
  return {
    drive_name: name,
    total_files: 0,
    total_size_bytes: 0,
    karaoke_count: 0,
    music_video_count: 0,
    audio_count: 0,
    corrupt_count: 0,
    scanned_at: "2025-07-04 12:00:00",
    scan_id: name,
    assigned_to: holder,
    assignment_id: holder === null ? null : `${name}-out`,
    checked_out_at: holder === null ? null : "2025-07-04 13:00:00",
  };
}

describe("the tiles", () => {
  test.each<[string, FleetDrive[], number, number]>([
    ["no drives", [], 0, 0],
    ["all free", [drive("A", null), drive("B", null)], 0, 2],
    ["one out", [drive("A", "Nova"), drive("B", null)], 1, 1],
    // More open assignments than drives out (two open for one drive): never below zero.
    ["several open for one drive", [drive("A", "Nova")], 3, 0],
    ["a drive out without a profile", [{ ...drive("A", "Nova"), scan_id: null, scanned_at: null }, drive("B", null)], 1, 1],
  ])("%s", (_what, drives, open, available) => {
    const overview: FleetOverview = {
      drives,
      contractors: [{ id: "c", name: "Nova", created_at: "2025-07-04 12:00:00" }],
      active_assignments: open,
      total_drives: drives.length,
    };
    expect(fleetTiles(overview)).toEqual({ totalDrives: drives.length, contractors: 1, checkedOut: open, available });
  });
});
