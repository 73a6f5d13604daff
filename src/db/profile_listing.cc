/*
 * Lists the profile databases of a folder and reads a little from each. profile_database_names
 * filters the raw directory listing by name. list_profile_summaries and get_db_stats both start
 * from that list: the first returns each file's newest scan, sorted newest first, and the second
 * returns the file's size and scan count. Each file is opened for one loop iteration and closed
 * when its connection goes out of scope.
 */
#include "db/profile_listing.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <string_view>

#include "core/os_error.h"
#include "core/text/utf8_lossy.h"
#include "db/profile_db.h"
#include "db/sqlite_connection.h"

namespace velmaris::db {
namespace {

constexpr std::string_view kExtension = ".db";

// Deleter for unique_ptr, so the directory stream is closed on every return path.
struct DirCloser {
  void operator()(DIR* dir) const { ::closedir(dir); }
};

}  // namespace

Result<std::vector<std::string>> profile_database_names(const std::filesystem::path& folder) {
  std::unique_ptr<DIR, DirCloser> dir(::opendir(folder.c_str()));
  if (!dir) return Err(os_error_text(errno));
  std::vector<std::string> names;
  // readdir gives no per-entry errors on Linux; an error ends the listing.
  while (const dirent* entry = ::readdir(dir.get())) {
    // "." and ".." are listed too; neither passes the test below.
    const std::string_view name = entry->d_name;
    // The extension is what follows the last dot of a name that does not
    // begin with that dot: ".db" alone has none.
    if (name.size() > kExtension.size() && name.ends_with(kExtension)) names.emplace_back(name);
  }
  return names;
}

Result<std::vector<ScanProfile>> list_profile_summaries(const std::filesystem::path& folder) {
  Result<std::vector<std::string>> names = profile_database_names(folder);
  if (!names) return Err("Failed to read profiles dir: {}", names.error());

  // Built once, on the first call.
  static const std::string kNewestScan =
      std::string("SELECT ") + kScanProfileColumns + " FROM scans ORDER BY scanned_at DESC, rowid DESC LIMIT 1";
  std::vector<ScanProfile> profiles;
  for (const std::string& name : *names) {
    const std::filesystem::path path = folder / name;
    // An open failure ends the whole listing, unlike the failures below, which skip only this
    // file.
    Result<Connection> db = Connection::open(path);
    if (!db) return Err("Failed to open {}: {}", text::utf8_lossy(path.native()), db.error());
    Result<Statement> query = db->prepare(kNewestScan);
    // A file without a scans table fails to prepare here and is skipped.
    if (!query) continue;
    Result<bool> row = query->step();
    if (!row || !*row) continue;
    Result<ScanProfile> profile = read_scan_profile(*query);
    if (!profile) continue;
    profile->db_path = text::utf8_lossy(path.native());
    profiles.push_back(std::move(*profile));
  }
  // With scanned_at in the default "YYYY-MM-DD HH:MM:SS" form, byte order is time order.
  std::stable_sort(profiles.begin(), profiles.end(),
                   [](const ScanProfile& a, const ScanProfile& b) { return a.scanned_at > b.scanned_at; });
  return profiles;
}

Result<std::vector<ScanProfile>> list_profile_summaries() { return list_profile_summaries(profiles_dir()); }

std::vector<DbStatsEntry> get_db_stats(const std::filesystem::path& folder) {
  Result<std::vector<std::string>> names = profile_database_names(folder);
  if (!names) return {};

  std::vector<DbStatsEntry> entries;
  entries.reserve(names->size());
  for (const std::string& name : *names) {
    const std::filesystem::path path = folder / name;
    DbStatsEntry entry;
    // profile_database_names keeps only names longer than ".db", so the stem is never empty.
    const std::string_view stem = std::string_view(name).substr(0, name.size() - kExtension.size());
    entry.drive_name = text::is_valid_utf8(stem) ? std::string(stem) : std::string("unknown");
    entry.db_path = text::utf8_lossy(path.native());
    struct stat metadata {};
    if (::stat(path.c_str(), &metadata) == 0) entry.size_bytes = static_cast<std::uint64_t>(metadata.st_size);
    // Each failure from here on leaves scan_count at 0; the entry is still pushed.
    if (Result<Connection> db = Connection::open(path)) {
      if (Result<Statement> count = db->prepare("SELECT COUNT(*) FROM scans")) {
        if (count->step_to_row()) {
          if (Result<std::uint64_t> scans = count->uint64(0)) entry.scan_count = *scans;
        }
      }
    }
    entries.push_back(std::move(entry));
  }
  return entries;
}

std::vector<DbStatsEntry> get_db_stats() { return get_db_stats(profiles_dir()); }

}  // namespace velmaris::db
