/*
 * Compares two scans of one drive by file name and reports what was added, removed, or changed in
 * size. A first pass over each scan maps every row's name to an id in one shared interner, so the
 * same id means the same name in both scans. For each name it keeps only the last row read, plus
 * the name of every row in load order. A second pass over a scan then re-reads only the rows that
 * stand for a listed name, and copies their text before the cursor moves. All reads happen inside
 * one read transaction, so both passes see the same rows in the same order.
 */
#include "db/scan_changelog.h"

#include <fmt/format.h>

#include <algorithm>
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
  // Identifies the row in the second pass, where it is matched against both rowid and name.
  std::int64_t rowid = 0;
  std::uint64_t size_bytes = 0;
};

// One scan's rows as names: per name id the row that stands for it, the set
// of its names, and per row (in load order) its name id.
struct ScanNames {
  // Indexed by name id, and sized up to the largest id this scan has seen. Slots for names that
  // are not in this scan stay default, so callers check `names` before they index here.
  std::vector<NamedRow> rows;
  IdSet names;
  // Row i of the load order has name id row_names[i]. This lets the second pass know each row's
  // name without interning it again.
  std::vector<NameId> row_names;
};

// An unknown id fails at step_to_row with the engine's text, and the caller adds its prefix.
Result<std::string> scanned_at(Connection& db, std::string_view scan_id) {
  Result<Statement> query = db.prepare("SELECT scanned_at FROM scans WHERE id = ?1");
  if (!query) return Err(std::move(query.error()));
  if (Status bound = query->bind_text(1, scan_id); !bound) return Err(std::move(bound.error()));
  if (Status row = query->step_to_row(); !row) return Err(std::move(row.error()));
  return query->text(0);
}

// Reads the scan's rows, a later row of a name replacing the earlier.
Status load_scan_names(Connection& db, std::string_view scan_id, StringInterner& names, ScanNames& scan) {
  // Rows of the same name overwrite each other's slot. For example, if "a.mp3" comes as rowid 7
  // and then rowid 12, rowid 12 stands for the name.
  return for_each_scan_file(db, scan_id, [&](const FileEntryView& file) {
    const NameId name = names.intern(file.filename);
    if (name >= scan.rows.size()) scan.rows.resize(name + 1);
    scan.rows[name] = NamedRow{file.rowid, file.size_bytes};
    scan.names.insert(name);
    scan.row_names.push_back(name);
  });
}

// Reads the scan's rows a second time (the read transaction shows the same
// rows in the same order) and calls `visit(name, file)` for the row that
// stands for each name `wanted(name)` accepts.
template <class Wanted, class Visit>
Status visit_named_rows(Connection& db, std::string_view scan_id, const StringInterner& names, const ScanNames& scan,
                        Wanted&& wanted, Visit&& visit) {
  // Counts rows in the second pass so that each one can be paired with the name recorded at the
  // same place in the first pass.
  std::size_t row = 0;
  return for_each_scan_file(db, scan_id, [&](const FileEntryView& file) {
    // Rows beyond those seen in the first pass have no recorded name and are skipped.
    if (row >= scan.row_names.size()) return;
    const NameId name = scan.row_names[row++];
    // The rowid test passes only for the last row of a name, so each name is visited at most once.
    // The filename test skips a row whose text differs from the name recorded at its place.
    if (wanted(name) && file.rowid == scan.rows[name].rowid && file.filename == names.text(name)) visit(name, file);
  });
}

ChangelogFile changelog_file(const FileEntryView& file) {
  return ChangelogFile{std::string(file.filename), std::string(file.path), file.size_bytes,
                       std::string(file.media_type), std::string(file.extension)};
}

// Only added and removed files are sorted. Modified files keep the current scan's row order.
void sort_by_path(std::vector<ChangelogFile>& files) {
  // std::string compares bytes as unsigned char; a prefix sorts first.
  std::ranges::stable_sort(files, {}, &ChangelogFile::path);
}

}  // namespace

// For example, (0, 2, 5) becomes "2 files removed, 5 files modified".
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

// Error texts are wrapped in the same order as the reads run, so the caller can tell which step
// failed.
Result<Changelog> generate_changelog(std::string_view current_scan_id, std::string_view previous_scan_id,
                                     std::string_view drive_name) {
  Result<Connection> db = open_profile_db(drive_name);
  if (!db) return Err(std::move(db.error()));
  // The transaction object is held until the function returns. Each later read runs inside it.
  Result<Transaction> snapshot = Transaction::begin(*db);
  if (!snapshot) return Err("Query error: {}", snapshot.error());
  Result<std::string> current_date = scanned_at(*db, current_scan_id);
  if (!current_date) return Err("Current scan not found: {}", current_date.error());
  Result<std::string> previous_date = scanned_at(*db, previous_scan_id);
  if (!previous_date) return Err("Previous scan not found: {}", previous_date.error());

  // Both scans intern into this one interner. That is why an id from `current` can be looked up in
  // `previous`.
  StringInterner names;
  ScanNames current;
  ScanNames previous;
  if (Status loaded = load_scan_names(*db, current_scan_id, names, current); !loaded) {
    return Err(std::move(loaded.error()));
  }
  if (Status loaded = load_scan_names(*db, previous_scan_id, names, previous); !loaded) {
    return Err(std::move(loaded.error()));
  }

  Changelog log;
  // Added and modified files come from the current scan, removed ones from
  // the previous scan, each read in a second pass over its rows.
  const auto added = [&](NameId name) { return !previous.names.contains(name); };
  // Checks membership first: previous.rows[name] is only read for names the previous scan holds.
  const auto modified = [&](NameId name) {
    return previous.names.contains(name) && previous.rows[name].size_bytes != current.rows[name].size_bytes;
  };
  const auto from_current = [&](NameId name) { return added(name) || modified(name); };
  const auto from_previous = [&](NameId name) { return !current.names.contains(name); };
  bool any_from_current = false;
  bool any_from_previous = false;
  // Ids run from 0 to names.size() - 1. Every interned name came from one of the two scans, so a
  // name missing from current must be in previous. A second pass over a scan is skipped when it
  // would add nothing.
  for (NameId name = 0; name < names.size(); ++name) {
    if (current.names.contains(name)) {
      any_from_current = any_from_current || from_current(name);
    } else {
      any_from_previous = true;
    }
  }
  Status read = Ok();
  if (any_from_current) {
    read = visit_named_rows(
        *db, current_scan_id, names, current, from_current, [&](NameId name, const FileEntryView& file) {
          if (added(name)) {
            log.added_bytes += file.size_bytes;
            log.files_added.push_back(changelog_file(file));
            return;
          }
          const std::uint64_t old_size = previous.rows[name].size_bytes;
          // size_diff is signed. For example, old 100 and new 60 gives -40.
          log.files_modified.push_back(
              ModifiedFile{std::string(file.filename), std::string(file.path), old_size, file.size_bytes,
                           static_cast<std::int64_t>(file.size_bytes) - static_cast<std::int64_t>(old_size),
                           std::string(file.media_type)});
        });
  }
  // Stops before reading the previous scan, so a failed first pass returns no partial log.
  if (!read) return Err(std::move(read.error()));
  if (any_from_previous) {
    read =
        visit_named_rows(*db, previous_scan_id, names, previous, from_previous, [&](NameId, const FileEntryView& file) {
          log.removed_bytes += file.size_bytes;
          log.files_removed.push_back(changelog_file(file));
        });
  }
  if (!read) return Err(std::move(read.error()));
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
  // For example, 3 added and 5 removed gives -2. Modified files do not count here.
  log.net_change_files = static_cast<std::int64_t>(log.added_count) - static_cast<std::int64_t>(log.removed_count);
  log.net_change_bytes = static_cast<std::int64_t>(log.added_bytes) - static_cast<std::int64_t>(log.removed_bytes);
  log.summary = changelog_summary(log.added_count, log.removed_count, log.modified_count);
  return log;
}

}  // namespace velmaris::db
