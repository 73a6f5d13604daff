import { describe, expect, test } from "vitest";
import { scanProfile } from "../../support/scan-profile";
import {
  defaultSongbookName,
  offersSongbook,
  openFailureAlert,
  qrCodeAddress,
  songbookOptionLabel,
  withHtmlExtension,
} from "@/views/songbook/songbook-figures";

describe("defaultSongbookName", () => {
  test.each([
    ["KJ Drive", "KJ_Drive_Karaoke_Songbook.html"],
    ["Gig #2 Drive", "Gig__2_Drive_Karaoke_Songbook.html"],
    ["my-drive_01", "my-drive_01_Karaoke_Songbook.html"],
    ["../etc", "___etc_Karaoke_Songbook.html"],
    ["Música", "M_sica_Karaoke_Songbook.html"],
    ["🎤 Mic", "__Mic_Karaoke_Songbook.html"],
  ])("%s gives %s", (drive, name) => {
    expect(defaultSongbookName(drive)).toBe(name);
  });
});

describe("withHtmlExtension", () => {
  test.each([
    ["/home/dj/songbook", "/home/dj/songbook.html"],
    ["/home/dj/songbook.html", "/home/dj/songbook.html"],
    ["/home/dj/songbook.HTML", "/home/dj/songbook.HTML.html"],
    ["/home/dj/songbook.htm", "/home/dj/songbook.htm.html"],
  ])("%s is saved as %s", (chosen, saved) => {
    expect(withHtmlExtension(chosen)).toBe(saved);
  });
});

describe("qrCodeAddress", () => {
  test("an empty field gives nothing", () => {
    expect(qrCodeAddress("", "https://qr.test")).toBeNull();
  });
  test.each([
    ["https://dj.example/songbook.html", "https%3A%2F%2Fdj.example%2Fsongbook.html"],
    ["https://dj.example/a b?x=1&y=é#top", "https%3A%2F%2Fdj.example%2Fa%20b%3Fx%3D1%26y%3D%C3%A9%23top"],
  ])("%s is encoded as the data", (address, data) => {
    expect(qrCodeAddress(address, "https://qr.test")).toBe(
      `https://qr.test/v1/create-qr-code/?size=400x400&data=${data}`,
    );
  });
});

describe("offered drives", () => {
  test.each([
    [0, false],
    [1, true],
    [1500, true],
  ])("%i karaoke files: offered %s", (karaoke, offered) => {
    expect(offersSongbook(scanProfile({ drive_name: "D", karaoke_count: karaoke }))).toBe(offered);
  });
  test("the option names the drive and both counts", () => {
    expect(
      songbookOptionLabel(scanProfile({ drive_name: "KJ", karaoke_count: 1234, total_files: 56789 }), "en-US"),
    ).toBe("KJ — 1,234 karaoke files (56,789 total)");
  });
});

test("the alert for a songbook that cannot be opened", () => {
  expect(openFailureAlert("/home/dj/book.html").split("\n")).toEqual([
    "Could not open songbook.",
    "The file is saved at:",
    "/home/dj/book.html",
    "",
    "Open it manually from Finder.",
  ]);
});
