#pragma once

// Songs kept in more than one file format in one scan: files whose names
// differ only in case and extension, grouped by lower-cased base name, with
// the copies ranked by a fixed quality score of their format. Reads only.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/json/record.h"
#include "core/result.h"

namespace velmaris {

struct FormatVariant {
  std::string filename;
  std::string extension;  // as stored
  std::uint64_t size_bytes = 0;
  std::string path;
  std::uint32_t quality_rank = 0;
  friend bool operator==(const FormatVariant&, const FormatVariant&) = default;
};
VELMARIS_RECORD(FormatVariant, filename, extension, size_bytes, path, quality_rank);

struct FormatUpgradeGroup {
  std::string base_name;                // lower case
  std::string artist;                   // of the group's first file in file-name order; "" when it has none
  std::string title;                    // of that same file
  std::vector<FormatVariant> variants;  // best rank first; equal ranks in file-name order
  friend bool operator==(const FormatUpgradeGroup&, const FormatUpgradeGroup&) = default;
};
VELMARIS_RECORD(FormatUpgradeGroup, base_name, artist, title, variants);

namespace space {

// The file name up to its last "." (the whole name without one), lower-cased
// by full Unicode case mapping: "Song.Live.MP3" gives "song.live".
std::string format_base_name(std::string_view filename);

// The quality rank of an extension, compared lower-cased: mp4 100, mkv 95,
// flac 90, wav 85, mp3 80, avi 70, wmv 60, mpg and mpeg 50, wma 40, cdg 30,
// zip 20, any other 10.
std::uint32_t format_quality_rank(std::string_view extension);

// The groups of the non-corrupt files of scan `scan_id` (profile database of
// `drive_name`) that share a base name and carry at least two distinct
// stored extensions, groups with more variants first (equal counts in base
// name order). A .cdg file in the same folder as an audio file of its base
// name is the graphics half of one karaoke track (MP3+G), not a format of
// its own: it is left out of the variants before the extensions are
// counted. Files stored with an empty name form no group. An unknown
// scan gives an empty list. Fails with open_profile_db's text, "Query error:
// {}" (a statement that cannot be prepared or bound) or "Row error: {}" (a
// step or a row that cannot be read; no partial result).
//
// Memory follows what is reported: the grouping is done by the database,
// through a sorted pass in base-name order, and only one group's rows are
// held at a time besides the result.
[[nodiscard]] Result<std::vector<FormatUpgradeGroup>> detect_format_upgrades(std::string_view scan_id,
                                                                             std::string_view drive_name);

}  // namespace space
}  // namespace velmaris
