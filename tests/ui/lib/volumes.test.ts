import { expect, test } from "vitest";
import { isOnVolume } from "@/lib/volumes";

test.each([
  ["/Volumes/DJ Drive", true],
  ["/media/dj/GIG DRIVE", true],
  ["/run/media/dj/GIG", true],
  ["/mnt/usb", true],
  ["/Volumes/", false],
  ["/media/", false],
  ["/mnt", false],
  ["/home/dj/Music", false],
  ["/mediafiles/x", false],
  ["Volumes/x", false],
])("%j is on a volume: %s", (path, onVolume) => {
  expect(isOnVolume(path)).toBe(onVolume);
});
