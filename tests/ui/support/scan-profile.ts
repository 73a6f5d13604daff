import type { ScanProfile } from "@/types/records";

/** A profile of an empty scan of /media/{drive_name}, with `fields` over it. */
export function scanProfile(fields: Partial<ScanProfile> & Pick<ScanProfile, "drive_name">): ScanProfile {
  return {
    scan_id: "id",
    drive_path: `/media/${fields.drive_name}`,
    total_files: 0,
    total_size_bytes: 0,
    karaoke_count: 0,
    music_video_count: 0,
    audio_count: 0,
    visual_count: 0,
    other_count: 0,
    corrupt_count: 0,
    scan_duration_ms: 0,
    scanned_at: "2026-01-01 00:00:00",
    db_path: "",
    ...fields,
  };
}
