// The Songbook view's pure rules: which drives it offers, the save dialog's
// default name, the chosen path's ending, the QR-code address and the alert
// shown when the written songbook cannot be opened.
import { formatCount } from "@/lib/format";
import type { ScanProfile } from "@/types/records";

/**
 * The QR-code image service's origin, fixed when the interface is built. The
 * image is made by the service from the address in the query; nothing else
 * is sent.
 */
export const QR_CODE_SERVICE = "https://api.qrserver.com";

/** Only drives with karaoke files can make a songbook. */
export function offersSongbook(profile: ScanProfile): boolean {
  return profile.karaoke_count > 0;
}

/** "{drive} — {n} karaoke files ({m} total)". */
export function songbookOptionLabel(profile: ScanProfile, locale?: string): string {
  return `${profile.drive_name} — ${formatCount(profile.karaoke_count, locale)} karaoke files (${formatCount(profile.total_files, locale)} total)`;
}

/**
 * The save dialog's default name: the drive name with every character other
 * than an ASCII letter, digit, "_" or "-" as "_" (one for each code point),
 * then "_Karaoke_Songbook.html".
 */
export function defaultSongbookName(driveName: string): string {
  return `${driveName.replace(/[^A-Za-z0-9_-]/gu, "_")}_Karaoke_Songbook.html`;
}

/** The chosen path, with ".html" appended when it does not end so. */
export function withHtmlExtension(path: string): string {
  return path.endsWith(".html") ? path : `${path}.html`;
}

/** The QR-code image of `address`, 400 by 400; null for an empty field. */
export function qrCodeAddress(address: string, service: string = QR_CODE_SERVICE): string | null {
  if (address === "") return null;
  return `${service}/v1/create-qr-code/?size=400x400&data=${encodeURIComponent(address)}`;
}

/** The alert shown when the songbook cannot be opened, its four lines. */
export function openFailureAlert(path: string): string {
  return `Could not open songbook.\nThe file is saved at:\n${path}\n\nOpen it manually from Finder.`;
}
