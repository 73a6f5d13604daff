#pragma once

// The quarantine manifest: `manifest.jsonl` in the quarantine folder, one
// line per file moved in, so that the file can be listed and put back.
//
// Stored format: UTF-8 JSON Lines. Each line is one compact JSON object (no
// spaces) with exactly these members in this order, ended by a line feed:
//
//   {"quarantine_path":"/home/u/.velmaris/quarantine/Track_3f9a0c1e.mp3",
//    "original_path":"/media/DJ/Karaoke/Track.mp3",
//    "quarantined_at":"2025-03-01T14:05:09.123456+00:00"}
//
// (shown on three lines here). The paths are JSON strings (a backslash, a
// double quote and control characters escaped; other characters, the solidus
// included, written as they are); quarantined_at is UTC RFC 3339 with
// "+00:00" and a fraction of 3, 6 or 9 digits only when it is not zero.
//
// Lines are only ever appended, one per move, never rewritten or removed (a
// restore leaves its line). An append writes its whole line in one write
// with O_APPEND under the manifest's process-wide lock, ends an unterminated
// last line first, and cuts a partial write back, so a line is either whole
// or absent.
//
// Reading is lenient: a line that is not valid UTF-8 or does not parse as JSON
// (blank lines included) is skipped; a missing or non-string member reads as
// the empty text; a carriage return ending a line is dropped.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "core/fs/file_system.h"
#include "core/json/record.h"
#include "core/result.h"

namespace velmaris {

struct QuarantineManifestEntry {
  std::string quarantine_path;
  std::string original_path;
  std::string quarantined_at;
  friend bool operator==(const QuarantineManifestEntry&, const QuarantineManifestEntry&) = default;
};
VELMARIS_RECORD(QuarantineManifestEntry, quarantine_path, original_path, quarantined_at);

}  // namespace velmaris

namespace velmaris::corrupt {

inline constexpr std::string_view kManifestName = "manifest.jsonl";

// The entry's line, line feed included.
std::string manifest_line(const QuarantineManifestEntry& entry);

// The entries of a manifest's text, in file order, by the reading rules above.
std::vector<QuarantineManifestEntry> parse_manifest(std::string_view text);

// Appends `line` (a whole line, line feed included) to the manifest at
// `manifest`, creating it (0666 before the umask) when missing, and fsyncs it.
// On failure the manifest is as it was (a partial write is cut back) and the
// error is the OS text; something other than a regular file at `manifest` is
// never written: "Invalid argument (os error 22)".
[[nodiscard]] Status append_manifest_line(fs::FileSystem& file_system, const std::filesystem::path& manifest,
                                          std::string_view line);

// The manifest's entries; none when it is missing or cannot be read.
std::vector<QuarantineManifestEntry> read_manifest(fs::FileSystem& file_system, const std::filesystem::path& manifest);

}  // namespace velmaris::corrupt
