#pragma once

// How much of a built-in song list one scan of a drive holds.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/json/record.h"
#include "core/result.h"
#include "db/sqlite_connection.h"
#include "gigs/song_lists.h"
#include "gigs/song_matcher.h"

namespace velmaris {

struct SongListCoverage {
  std::string drive_name;  // as given
  std::string list_name;
  std::string list_type;  // as given, not the keyword it selected
  std::uint32_t total_in_list = 0;
  std::uint32_t found_count = 0;
  std::uint32_t missing_count = 0;
  double coverage_percentage = 0.0;  // found ÷ total in percent, one decimal, halves away from zero
  std::vector<SongRef> missing;      // in list order
  std::vector<SongRef> found;        // in list order
};
VELMARIS_RECORD(SongListCoverage, drive_name, list_name, list_type, total_in_list, found_count, missing_count,
                coverage_percentage, missing, found);

}  // namespace velmaris

namespace velmaris::gigs {

// Feeds every file name of the scan, as LOWER(filename) gives it, to
// `matcher`, and stops reading once the matcher has found every song. A row
// whose value is not text is skipped. Fails with "Query error: {}" (the
// engine's text) when the statement cannot be prepared or bound, or when
// reading the rows fails part way: a coverage of the names read so far would
// list songs the drive holds as missing.
[[nodiscard]] Status match_scan_names(db::Connection& db, std::string_view scan_id, SongMatcher& matcher);

// The coverage record of `list` from a matcher built over exactly the list's
// songs, from song `first` on (a matcher may serve several lists).
SongListCoverage coverage_of(const SongList& list, const SongMatcher& matcher, std::size_t first,
                             std::string_view drive_name, std::string_view list_type);

// The coverage of the list selected by `list_type` (select_song_list) in the
// scan `scan_id` of the profile database of `drive_name` (open_profile_db:
// created when missing, its texts returned unchanged), or the texts of
// match_scan_names. An unknown scan is no error: it holds no names, so every
// song is missing. Only reads.
[[nodiscard]] Result<SongListCoverage> top_n_coverage(std::string_view scan_id, std::string_view drive_name,
                                                      std::string_view list_type);

// The same on an open profile database.
[[nodiscard]] Result<SongListCoverage> top_n_coverage(db::Connection& db, std::string_view scan_id,
                                                      std::string_view drive_name, std::string_view list_type);

}  // namespace velmaris::gigs
