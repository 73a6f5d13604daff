#pragma once

// The drive profile export: one scan of a drive as a portable JSON file,
// written by export_drive_profile and read back by import_drive_profile.
//
// The file holds one object, an ExportedProfile, with these members in this
// order:
//   version            "1.0"
//   drive_name         text
//   scan_id            text
//   total_files, total_size_bytes, karaoke_count, music_video_count,
//   audio_count        unsigned 64-bit integers
//   scanned_at         text, as the scan row stores it
//   exported_at        RFC 3339 UTC time of the export ("+00:00")
//   files              array of ExportedFile objects, in the order read
// and each ExportedFile: filename, extension, size_bytes (unsigned 64-bit),
// media_type, artist, title, brand (text or null; always written).
//
// Layout: two-space indent, one member or element per line, `"key": value`,
// an empty array as `[]`, UTF-8 with only the escapes JSON requires, no
// newline after the closing brace.
//
// Reading (exported_profile_reader.h) accepts members in any order, ignores
// members of other names, fails on a repeated member, and accepts each record
// also as an array of its member values in the order above. Every member of
// ExportedProfile is required; in an ExportedFile, artist, title and brand may
// be missing or null.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/json/codec.h"

namespace velmaris::profiles {

struct ExportedFile {
  std::string filename;
  std::string extension;
  std::uint64_t size_bytes = 0;
  std::string media_type;
  std::optional<std::string> artist;
  std::optional<std::string> title;
  std::optional<std::string> brand;
};
VELMARIS_RECORD(ExportedFile, filename, extension, size_bytes, media_type, artist, title, brand);

// Every member of an ExportedProfile but `files`.
struct ExportedProfileHeader {
  std::string version;
  std::string drive_name;
  std::string scan_id;
  std::uint64_t total_files = 0;
  std::uint64_t total_size_bytes = 0;
  std::uint64_t karaoke_count = 0;
  std::uint64_t music_video_count = 0;
  std::uint64_t audio_count = 0;
  std::string scanned_at;
  std::string exported_at;

  friend bool operator==(const ExportedProfileHeader&, const ExportedProfileHeader&) = default;
};

inline constexpr std::string_view kExportFormatVersion = "1.0";

// The members of the header in their order, each a text or an unsigned
// integer; `files` follows them.
struct HeaderMember {
  std::string_view key;
  std::string ExportedProfileHeader::*text = nullptr;
  std::uint64_t ExportedProfileHeader::*count = nullptr;
};
inline constexpr std::array<HeaderMember, 10> kHeaderMembers = {{
    {"version", &ExportedProfileHeader::version, nullptr},
    {"drive_name", &ExportedProfileHeader::drive_name, nullptr},
    {"scan_id", &ExportedProfileHeader::scan_id, nullptr},
    {"total_files", nullptr, &ExportedProfileHeader::total_files},
    {"total_size_bytes", nullptr, &ExportedProfileHeader::total_size_bytes},
    {"karaoke_count", nullptr, &ExportedProfileHeader::karaoke_count},
    {"music_video_count", nullptr, &ExportedProfileHeader::music_video_count},
    {"audio_count", nullptr, &ExportedProfileHeader::audio_count},
    {"scanned_at", &ExportedProfileHeader::scanned_at, nullptr},
    {"exported_at", &ExportedProfileHeader::exported_at, nullptr},
}};
inline constexpr std::string_view kFilesKey = "files";
inline constexpr std::size_t kExportedProfileMembers = kHeaderMembers.size() + 1;
inline constexpr std::string_view kExportedProfileExpected = "struct ExportedProfile";

// Writes the opening brace, the header's members and the key of `files` with
// its opening bracket; the caller then writes each file with
// json::write_value and ends with end_exported_profile.
// REQUIRES: a writer in Writer::Style::kPretty with nothing written yet.
void begin_exported_profile(json::Writer& writer, const ExportedProfileHeader& header);
void end_exported_profile(json::Writer& writer);

}  // namespace velmaris::profiles
