/*
 * Finds songs stored in several formats in one scan. A registered SQL function gives each file's
 * lower-cased base name and the query sorts by it, so all files of one name arrive together.
 * detect_format_upgrades walks the rows once and hands them to a GroupBuilder, which closes a
 * group whenever the base name changes. A closed group loses its MP3+G .cdg halves, is kept only
 * with two distinct stored extensions left, and has its variants ranked and ordered.
 */
#include "space/format_upgrades.h"

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <exception>
#include <set>
#include <utility>

#include "core/text/unicode.h"
#include "db/profile_db.h"
#include "db/sqlite_statement.h"
#include "scanner/walker/classification.h"

namespace velmaris::space {
namespace {

// The SQL function that gives format_base_name of its one argument.
constexpr const char* kBaseNameFunction = "velmaris_format_base_name";

// Rows in base-name order, then in file-name (binary) order; rows of one name
// keep the order in which they were stored.
constexpr const char* kGroupedFilesQuery =
    "SELECT velmaris_format_base_name(filename) AS base_name, filename, extension, size_bytes, path, artist, title\n"
    "FROM media_files WHERE scan_id = ?1 AND is_corrupt = 0 AND filename <> ''\n"
    "ORDER BY base_name, filename, rowid";

// Runs inside SQLite once for each row. A NULL argument gives NULL, and any C++ exception is
// turned into an SQL error here because it must not propagate through SQLite's C code.
void base_name_function(sqlite3_context* context, int, sqlite3_value** arguments) {
  const unsigned char* text = sqlite3_value_text(arguments[0]);
  if (text == nullptr) {
    sqlite3_result_null(context);
    return;
  }
  try {
    const std::string_view filename(reinterpret_cast<const char*>(text),
                                    static_cast<std::size_t>(sqlite3_value_bytes(arguments[0])));
    const std::string base = format_base_name(filename);
    // SQLITE_TRANSIENT makes SQLite copy the result, which is needed because `base` is destroyed
    // when this function returns.
    sqlite3_result_text(context, base.data(), static_cast<int>(base.size()), SQLITE_TRANSIENT);
  } catch (const std::exception& failure) {
    sqlite3_result_error(context, failure.what(), -1);
  }
}

Status register_base_name_function(db::Connection& database) {
  // Must be registered on this connection before kGroupedFilesQuery is prepared, because the query
  // calls the function by name; DIRECTONLY keeps it out of triggers and views.
  const int rc = sqlite3_create_function_v2(database.handle(), kBaseNameFunction, 1,
                                            SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_DIRECTONLY, nullptr,
                                            &base_name_function, nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) return Err("{}", database.error_text());
  return Ok();
}

// The folder part of a stored path: the text before its last "/".
std::string_view folder_of(std::string_view path) {
  // A path without any slash gives the empty folder, so "Song.cdg" and "Song.mp3" both yield ""
  // and still count as sharing a folder.
  const std::size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? std::string_view() : path.substr(0, slash);
}

bool is_extension(std::string_view extension, MediaType type) {
  return scanner::media_type_for_extension(text::to_lower(extension)) == type;
}

// Removes the .cdg files that lie in the same folder as an audio file of the
// same base name: together they are one karaoke track (MP3+G), not two
// formats of a song.
void drop_graphics_halves(std::vector<FormatVariant>& variants) {
  std::set<std::string, std::less<>> audio_folders;  // copies: the erase below moves the paths
  for (const FormatVariant& variant : variants) {
    if (is_extension(variant.extension, MediaType::kAudio)) audio_folders.emplace(folder_of(variant.path));
  }
  if (audio_folders.empty()) return;
  // Example: with an audio file in folder K, K/Song.CDG is removed (its extension is lower-cased
  // first), while Other/Song.cdg stays and still counts as a format.
  std::erase_if(variants, [&](const FormatVariant& variant) {
    return text::to_lower(variant.extension) == "cdg" && audio_folders.contains(folder_of(variant.path));
  });
}

// The rows of one base name, in file-name order.
class GroupBuilder {
 public:
  // Starts a new group at its first row.
  void start(std::string base_name, std::string artist, std::string title) {
    // The artist and title come from the group's first row, which is the first in file-name order
    // because the query sorts by filename within a base name.
    group_ = FormatUpgradeGroup{std::move(base_name), std::move(artist), std::move(title), {}};
    extensions_.clear();
  }
  void add(FormatVariant variant) { group_.variants.push_back(std::move(variant)); }
  const std::string& base_name() const { return group_.base_name; }
  bool empty() const { return group_.variants.empty(); }

  // Hands the group to `groups` when it carries two formats or more, once
  // the graphics halves of MP3+G tracks are left out.
  void finish_into(std::vector<FormatUpgradeGroup>& groups) {
    // Graphics halves go first, so Song.mp3 with Song.cdg in one folder is never reported.
    // Extensions are compared as stored, so "MP3" and "mp3" count as two.
    drop_graphics_halves(group_.variants);
    for (const FormatVariant& variant : group_.variants) {
      extensions_.insert(variant.extension);
      if (extensions_.size() >= 2) break;
    }
    if (extensions_.size() >= 2) {
      for (FormatVariant& variant : group_.variants) variant.quality_rank = format_quality_rank(variant.extension);
      // The stable sort keeps file-name order among equal ranks, for example an .mpg and an .mpeg
      // copy, both ranked 50.
      std::stable_sort(group_.variants.begin(), group_.variants.end(),
                       [](const FormatVariant& a, const FormatVariant& b) { return a.quality_rank > b.quality_rank; });
      groups.push_back(std::move(group_));
    }
    // Resets the moved-from group to a known empty state, so empty() is true until the next start.
    group_ = FormatUpgradeGroup{};
    extensions_.clear();
  }

 private:
  FormatUpgradeGroup group_;
  std::set<std::string> extensions_;  // distinct stored extensions, counted up to two
};

struct Row {
  std::string base_name;
  FormatVariant variant;
  std::string artist;
  std::string title;
};

// Reads columns in the order kGroupedFilesQuery selects them; any unreadable column fails the
// whole row.
Result<Row> read_row(const db::Statement& query) {
  Row row;
  Result<std::string> base_name = query.text(0);
  if (!base_name) return Err(std::move(base_name.error()));
  row.base_name = std::move(*base_name);
  Result<std::string> filename = query.text(1);
  if (!filename) return Err(std::move(filename.error()));
  Result<std::string> extension = query.text(2);
  if (!extension) return Err(std::move(extension.error()));
  Result<std::uint64_t> size = query.uint64(3);
  if (!size) return Err(std::move(size.error()));
  Result<std::string> path = query.text(4);
  if (!path) return Err(std::move(path.error()));
  Result<std::optional<std::string>> artist = query.optional_text(5);
  if (!artist) return Err(std::move(artist.error()));
  Result<std::optional<std::string>> title = query.optional_text(6);
  if (!title) return Err(std::move(title.error()));
  // The rank is given when the group is reported.
  row.variant = FormatVariant{std::move(*filename), std::move(*extension), *size, std::move(*path), 0};
  row.artist = artist->value_or("");
  row.title = title->value_or("");
  return row;
}

}  // namespace

std::string format_base_name(std::string_view filename) {
  // Only the last dot counts. A name whose only dot comes first, such as ".cdg", gives the empty
  // base name.
  const std::size_t dot = filename.rfind('.');
  return text::to_lower(dot == std::string_view::npos ? filename : filename.substr(0, dot));
}

std::uint32_t format_quality_rank(std::string_view extension) {
  struct Rank {
    std::string_view extension;
    std::uint32_t rank;
  };
  static constexpr std::array<Rank, 12> kRanks{{{"mp4", 100},
                                                {"mkv", 95},
                                                {"flac", 90},
                                                {"wav", 85},
                                                {"mp3", 80},
                                                {"avi", 70},
                                                {"wmv", 60},
                                                {"mpg", 50},
                                                {"mpeg", 50},
                                                {"wma", 40},
                                                {"cdg", 30},
                                                {"zip", 20}}};
  // The extension is lower-cased before the linear search, so "MP4" and "mp4" both give 100;
  // anything outside the 12 entries falls to 10.
  const std::string lower = text::to_lower(extension);
  for (const Rank& entry : kRanks) {
    if (entry.extension == lower) return entry.rank;
  }
  return 10;
}

Result<std::vector<FormatUpgradeGroup>> detect_format_upgrades(std::string_view scan_id, std::string_view drive_name) {
  Result<db::Connection> database = db::open_profile_db(drive_name);
  if (!database) return Err(std::move(database.error()));
  if (Status registered = register_base_name_function(*database); !registered) {
    return Err("Query error: {}", registered.error());
  }
  Result<db::Statement> query = database->prepare(kGroupedFilesQuery);
  if (!query) return Err("Query error: {}", query.error());
  if (Status bound = query->bind_text(1, scan_id); !bound) return Err("Query error: {}", bound.error());

  std::vector<FormatUpgradeGroup> groups;
  GroupBuilder group;
  while (true) {
    Result<bool> stepped = query->step();
    if (!stepped) return Err("Row error: {}", stepped.error());
    if (!*stepped) break;
    Result<Row> row = read_row(*query);
    if (!row) return Err("Row error: {}", row.error());
    // Relies on the ORDER BY: a change of base name means the previous group has every row it will
    // get. Rows with a NULL filename never arrive.
    if (group.empty() || group.base_name() != row->base_name) {
      if (!group.empty()) group.finish_into(groups);
      group.start(std::move(row->base_name), std::move(row->artist), std::move(row->title));
    }
    group.add(std::move(row->variant));
  }
  if (!group.empty()) group.finish_into(groups);
  // Counts are taken after the .cdg halves were dropped; groups with equal counts keep the
  // base-name order of the query.
  std::stable_sort(groups.begin(), groups.end(), [](const FormatUpgradeGroup& a, const FormatUpgradeGroup& b) {
    return a.variants.size() > b.variants.size();
  });
  return groups;
}

}  // namespace velmaris::space
