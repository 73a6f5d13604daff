import { expect, test } from "vitest";
import { profileAgesTooltip } from "@/app/sidebar";
import type { ScanProfile } from "@/types/records";

function profile(drive_name: string, scanned_at: string): ScanProfile {
  return {
    scan_id: "id",
    drive_name,
    drive_path: `/media/${drive_name}`,
    total_files: 0,
    total_size_bytes: 0,
    karaoke_count: 0,
    music_video_count: 0,
    audio_count: 0,
    visual_count: 0,
    other_count: 0,
    corrupt_count: 0,
    scan_duration_ms: 0,
    scanned_at,
    db_path: "",
  };
}

test("the Drive Profiles tooltip gives each drive's age, reading stored times as UTC", () => {
  const now = Date.UTC(2026, 5, 10, 12, 0, 0);
  const profiles = [
    profile("GIG A", "2026-06-10 09:00:00"),
    profile("GIG B", "2026-06-09T11:00:00+00:00"),
    profile("KARAOKE", "2026-06-01T00:00:00Z"),
    profile("OLD", "not a time"),
  ];
  expect(profileAgesTooltip(profiles, now)).toBe(
    "GIG A: today\nGIG B: yesterday\nKARAOKE: 9d ago\nOLD: not a time",
  );
});
