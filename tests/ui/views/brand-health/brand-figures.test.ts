import { describe, expect, test } from "vitest";
import { scanProfile } from "../../support/scan-profile";
import {
  formatShare,
  holdsKaraoke,
  karaokeOptionLabel,
  qualityBadgeClass,
  shareBarWidth,
  topBrandText,
} from "@/views/brand-health/brand-figures";

describe("the drives offered", () => {
  test.each([
    [0, false],
    [1, true],
    [12345, true],
  ])("%i karaoke files: offered %s", (karaoke_count, offered) => {
    expect(holdsKaraoke(scanProfile({ drive_name: "KJ", karaoke_count }))).toBe(offered);
  });

  test("the option names the drive and its karaoke count with the locale's grouping", () => {
    const profile = scanProfile({ drive_name: "KJ Drive", karaoke_count: 12345, total_files: 99 });
    expect(karaokeOptionLabel(profile, "en-US")).toBe("KJ Drive — 12,345 karaoke files");
  });
});

describe("a brand's share", () => {
  test.each([
    [77.7, 77.7, "77.7%"],
    [0, 0, "0.0%"],
    [100, 100, "100.0%"],
    [140.5, 100, "140.5%"],
    [0.05, 0.05, "0.1%"],
    [-3, 0, "-3.0%"],
  ])("%f fills %f of the bar and reads %s", (percentage, width, text) => {
    expect(shareBarWidth(percentage)).toBe(width);
    expect(formatShare(percentage)).toBe(text);
  });
});

describe("the quality badge", () => {
  test.each([
    ["Excellent", "kelv-success"],
    ["Good", "kelv-blue"],
    ["Fair", "kelv-yellow"],
    ["Weak", "kelv-danger"],
    ["Legendary", "kelv-yellow"],
    ["", "kelv-yellow"],
  ])("%s is coloured %s", (rating, colour) => {
    const classes = qualityBadgeClass(rating).split(" ");
    expect(classes).toContain(`text-${colour}`);
    expect(classes.filter((name) => name.startsWith("text-"))).toHaveLength(1);
  });
});

test.each([
  ["SC", "SC"],
  [null, "—"],
  ["", ""],
])("the top brand %s reads %s", (brand, shown) => {
  expect(topBrandText(brand)).toBe(shown);
});
