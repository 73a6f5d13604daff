import { expect, test } from "vitest";
import { profileAgesTooltip } from "@/app/sidebar";
import type { ScanProfile } from "@/types/records";
import { scanProfile } from "../support/scan-profile";

function profile(drive_name: string, scanned_at: string): ScanProfile {
  return scanProfile({ drive_name, scanned_at });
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
