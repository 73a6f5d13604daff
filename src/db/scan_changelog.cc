#include "db/scan_changelog.h"

#include <fmt/format.h>

#include <algorithm>
#include <optional>
#include <utility>

#include "core/id_set.h"
#include "core/string_interner.h"
#include "db/profile_db.h"
#include "db/scan_loading.h"
#include "db/sqlite_transaction.h"

namespace velmaris::db {
namespace {

using NameId = StringInterner::Id;

// The row that stands for a name in one scan: the last one read.
struct NamedRow {
  std::int64_t rowid = 0;
  std::uint64_t size_bytes = 0;
};

Result<std::string> scanned_at(Connection& db, std::string_view scan_id) {
  Result<Statement> query = db.prepare("SELECT scanned_at FROM scans WHERE id = ?1");
  if (!query) return Err(std::move(query.error()));
  if (Status bound = query->bind_text(1, scan_id); !bound) return Err(std::move(bound.error()));
  if (Status row = query->step_to_row(); !row) return Err(std::move(row.error()));
  return query->text(0);
}

// Reads the scan's rows into `rows`, indexed by name id, a later row of a
// name replacing the earlier; `seen` gets every name of the scan.
Status load_named_rows(Connection& db, std::string_view scan_id, StringInterner& names, std::vector<NamedRow>& rows,
                       IdSet& seen) {
  return for_each_scan_file(db, scan_id, [&](const FileEntryView& file) {
    const NameId name = names.intern(file.filename);
    if (name >= rows.size()) rows.resize(name + 1);
    rows[name] = NamedRow{file.rowid, file.size_bytes};
    seen.insert(name);
  });
}

Result<FileEntry> fetch_row(ScanFileFetcher& fetcher, std::int64_t rowid) {
  Result<std::optional<FileEntry>> entry = fetcher.fetch(rowid);
  if (!entry) return Err(std::move(entry.error()));
  // The read transaction keeps every row that was read.
  if (!*entry) return Err("Row error: Query returned no rows");
  return std::move(**entry);
}

ChangelogFile changelog_file(FileEntry&& entry) {
  return ChangelogFile{std::move(entry.filename), std::move(entry.path), entry.size_bytes, std::move(entry.media_type),
                       std::move(entry.extension)};
}

void sort_by_path(std::vector<ChangelogFile>& files) {
  // std::string compares bytes as unsigned char; a prefix sorts first.
  std::ranges::stable_sort(files, {}, &ChangelogFile::path);
}

}  // namespace

std::string changelog_summary(std::uint64_t added, std::uint64_t removed, std::uint64_t modified) {
  std::string summary;
  const auto piece = [&](std::uint64_t count, std::string_view what) {
    if (count == 0) return;
    if (!summary.empty()) summary += ", ";
    summary += fmt::format("{} files {}", count, what);
  };
  piece(added, "added");
  piece(removed, "removed");
  piece(modified, "modified");
  return summary.empty() ? "No changes detected between scans." : summary;
}

Result<Changelog> generate_changelog(std::string_view current_scan_id, std::string_view previous_scan_id,
                                     std::string_view drive_name) {
  Result<Connection> db = open_profile_db(drive_name);
  if (!db) return Err(std::move(db.error()));
  Result<std::string> current_date = scanned_at(*db, current_scan_id);
  if (!current_date) return Err("Current scan not found: {}", current_date.error());
  Result<std::string> previous_date = scanned_at(*db, previous_scan_id);
  if (!previous_date) return Err("Previous scan not found: {}", previous_date.error());

  Result<Transaction> read = Transaction::begin(*db);
  if (!read) return Err("Query error: {}", read.error());
  StringInterner names;
  std::vector<NamedRow> current_rows;
  std::vector<NamedRow> previous_rows;
  IdSet in_current;
  IdSet in_previous;
  if (Status loaded = load_named_rows(*db, current_scan_id, names, current_rows, in_current); !loaded) {
    return Err(std::move(loaded.error()));
  }
  if (Status loaded = load_named_rows(*db, previous_scan_id, names, previous_rows, in_previous); !loaded) {
    return Err(std::move(loaded.error()));
  }
  Result<ScanFileFetcher> current_fetcher = ScanFileFetcher::open(*db, current_scan_id);
  if (!current_fetcher) return Err(std::move(current_fetcher.error()));
  Result<ScanFileFetcher> previous_fetcher = ScanFileFetcher::open(*db, previous_scan_id);
  if (!previous_fetcher) return Err(std::move(previous_fetcher.error()));

  Changelog log;
  for (NameId name = 0; name < names.size(); ++name) {
    const bool current = in_current.contains(name);
    const bool previous = in_previous.contains(name);
    if (current && !previous) {
      Result<FileEntry> entry = fetch_row(*current_fetcher, current_rows[name].rowid);
      if (!entry) return Err(std::move(entry.error()));
      log.added_bytes += entry->size_bytes;
      log.files_added.push_back(changelog_file(std::move(*entry)));
    } else if (previous && !current) {
      Result<FileEntry> entry = fetch_row(*previous_fetcher, previous_rows[name].rowid);
      if (!entry) return Err(std::move(entry.error()));
      log.removed_bytes += entry->size_bytes;
      log.files_removed.push_back(changelog_file(std::move(*entry)));
    } else if (current_rows[name].size_bytes != previous_rows[name].size_bytes) {
      Result<FileEntry> entry = fetch_row(*current_fetcher, current_rows[name].rowid);
      if (!entry) return Err(std::move(entry.error()));
      const std::uint64_t old_size = previous_rows[name].size_bytes;
      log.files_modified.push_back(
          ModifiedFile{std::move(entry->filename), std::move(entry->path), old_size, entry->size_bytes,
                       static_cast<std::int64_t>(entry->size_bytes) - static_cast<std::int64_t>(old_size),
                       std::move(entry->media_type)});
    }
  }
  sort_by_path(log.files_added);
  sort_by_path(log.files_removed);

  log.drive_name = std::string(drive_name);
  log.current_scan_id = std::string(current_scan_id);
  log.previous_scan_id = std::string(previous_scan_id);
  log.current_scan_date = std::move(*current_date);
  log.previous_scan_date = std::move(*previous_date);
  log.added_count = log.files_added.size();
  log.removed_count = log.files_removed.size();
  log.modified_count = log.files_modified.size();
  log.net_change_files = static_cast<std::int64_t>(log.added_count) - static_cast<std::int64_t>(log.removed_count);
  log.net_change_bytes = static_cast<std::int64_t>(log.added_bytes) - static_cast<std::int64_t>(log.removed_bytes);
  log.summary = changelog_summary(log.added_count, log.removed_count, log.modified_count);
  return log;
}

}  // namespace velmaris::db
