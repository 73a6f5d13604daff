import { describe, expect, test } from "vitest";
import {
  databaseOptionLabel,
  deleteScanQuestion,
  downloadPercent,
  platformLabel,
  releasedLine,
  restoreQuestion,
  scanOptionLabel,
} from "@/views/settings/settings-figures";

describe("the Settings view's texts", () => {
  test.each([
    ["x86_64", "Linux — x86_64"],
    ["aarch64", "Linux — aarch64"],
    ["", "Linux"],
    [undefined, "Linux"],
  ])("platform of a build for %j: %s", (processor, shown) => {
    expect(platformLabel(processor)).toBe(shown);
  });

  test("a database and a scan as the selects offer them", () => {
    expect(databaseOptionLabel({ drive_name: "DJ", db_path: "/p/DJ.db", size_bytes: 1, scan_count: 1200 }, "en-US")).toBe(
      "DJ (1,200 scans)",
    );
    const scan = {
      id: "s1",
      drive_name: "DJ",
      drive_path: "/media/DJ",
      total_files: 4321,
      total_size_bytes: 0,
      scanned_at: "2026-03-04 23:30:00",
    };
    expect(scanOptionLabel(scan, "en-US", "Asia/Tokyo")).toBe("3/5/2026, 8:30:00 AM — 4,321 files");
  });

  test("the questions", () => {
    expect(deleteScanQuestion("DJ")).toBe("Delete this scan from DJ? This cannot be undone.");
    expect(restoreQuestion("a.mp3")).toBe('Restore "a.mp3" to its original location?');
  });

  test.each([
    [0, 1000, 0],
    [400, 1000, 40],
    [1, 3, 33],
    [2, 3, 67],
    [5, 1000, 1], // 0.5 % rounds up
    [1000, 1000, 100],
    [600, 0, 0], // no total came: stays at 0
    [1200, 1000, 100], // more than announced
  ])("%i of %i bytes: %i %%", (received, total, percent) => {
    expect(downloadPercent(received, total)).toBe(percent);
  });

  test("an update's date as the Released line", () => {
    expect(releasedLine("2026-12-01T10:00:00Z", "en-US", "UTC")).toBe("Released 12/1/2026");
    expect(releasedLine("soon", "en-US", "UTC")).toBe("Released soon");
  });
});
