#pragma once

// Search by file name, artist or title over every profile database at once.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json/record.h"
#include "core/result.h"

namespace velmaris {

// One file row found, with the drive it belongs to.
struct ProfileSearchHit {
  std::string drive_name;  // of the newest scan in the database the row came from
  std::string filename;
  std::string path;
  std::uint64_t size_bytes = 0;
  std::string media_type;
  std::optional<std::string> artist;
  std::optional<std::string> title;
};
VELMARIS_RECORD(ProfileSearchHit, drive_name, filename, path, size_bytes, media_type, artist, title);

}  // namespace velmaris

namespace velmaris::profiles {

inline constexpr std::size_t kSearchHitsPerDatabase = 50;
inline constexpr std::size_t kSearchHitsInAll = 100;

// The file rows (of every scan) whose filename, artist or title is LIKE
// "%{query}%" in each profile database of `folder` (db::profile_database_names,
// in listing order), at most kSearchHitsPerDatabase from one database, in the
// order the database yields them; the search stops at kSearchHitsInAll hits.
// The query is used as given: not trimmed, "%" and "_" act as wildcards, and
// only the 26 ASCII letters match regardless of case (the engine's LIKE).
//
// A database is skipped silently when it cannot be opened, has no scan, its
// newest scan's drive name cannot be read, or it has no readable media_files
// table; a row that does not read as a hit is skipped, and a failed step ends
// that database's rows. Nothing is written to any database.
// Fails with:
//   "Failed to read profiles dir: {}"  the folder cannot be listed (the OS text)
//   "Search query failed: {}"          the pattern cannot be bound (the engine's text)
[[nodiscard]] Result<std::vector<ProfileSearchHit>> search_all_profiles(const std::filesystem::path& folder,
                                                                        std::string_view query);
// The same over db::profiles_dir().
[[nodiscard]] Result<std::vector<ProfileSearchHit>> search_all_profiles(std::string_view query);

}  // namespace velmaris::profiles
