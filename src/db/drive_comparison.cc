#include "db/drive_comparison.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "core/huge_pages.h"
#include "core/id_set.h"
#include "core/rounding.h"
#include "core/string_interner.h"
#include "db/profile_db.h"
#include "db/sqlite_transaction.h"

namespace velmaris::db {
namespace {

constexpr std::string_view kRootFolder = "(root)";
constexpr std::string_view kTypeLabels[kTypeRowCount] = {"Karaoke", "Music Video", "Audio",
                                                         "Visual",  "Other",       "Corrupt/Suspect"};

// The first component of `path` below `drive_path`, or nullopt when `path`
// does not lie strictly below it (or `drive_path` is empty). Trailing
// separators of `drive_path` do not count, so "/" holds every absolute path.
std::optional<std::string_view> first_component_below(std::string_view path, std::string_view drive_path) {
  if (drive_path.empty()) return std::nullopt;
  while (drive_path.ends_with('/')) drive_path.remove_suffix(1);
  if (!path.starts_with(drive_path) || path.size() <= drive_path.size() || path[drive_path.size()] != '/') {
    return std::nullopt;
  }
  std::string_view rest = path.substr(drive_path.size());
  while (rest.starts_with('/')) rest.remove_prefix(1);
  if (rest.empty()) return std::nullopt;
  return rest.substr(0, rest.find('/'));
}

// The fourth "/"-piece of `path`, or "(root)" when it has fewer pieces.
std::string_view fourth_piece(std::string_view path) {
  std::size_t start = 0;
  for (int slash = 0; slash < 3; ++slash) {
    const std::size_t found = path.find('/', start);
    if (found == std::string_view::npos) return kRootFolder;
    start = found + 1;
  }
  const std::size_t end = path.find('/', start);
  return path.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
}

// Counts per key, keys numbered in the order first seen.
class KeyCounter {
 public:
  // The key's id, without counting it.
  StringInterner::Id key(std::string_view text) {
    const StringInterner::Id id = keys_.intern(text);
    if (id == counts_.size()) counts_.push_back(0);
    return id;
  }
  void count(StringInterner::Id id) { ++counts_[id]; }
  void add(std::string_view text) { count(key(text)); }

  // The counted keys, largest count first; equal counts in first-seen order.
  template <class Delta>
  std::vector<Delta> deltas() const {
    std::vector<StringInterner::Id> ids;
    for (StringInterner::Id id = 0; id < counts_.size(); ++id) {
      if (counts_[id] > 0) ids.push_back(id);
    }
    std::ranges::stable_sort(ids, [&](StringInterner::Id a, StringInterner::Id b) { return counts_[a] > counts_[b]; });
    std::vector<Delta> deltas;
    deltas.reserve(ids.size());
    for (StringInterner::Id id : ids) deltas.push_back(Delta{std::string(keys_.text(id)), counts_[id]});
    return deltas;
  }

 private:
  StringInterner keys_;
  std::vector<std::uint64_t> counts_;
};

// What is kept of a master entry until the compared scan's names are known.
struct MasterRow {
  StringInterner::Id name;
  StringInterner::Id folder;
  StringInterner::Id extension;
  std::int64_t rowid;
};

std::vector<TypeComparison> type_rows(const ScanProfile& master, const ScanProfile& compare) {
  const auto master_counts = type_counts(master);
  const auto compare_counts = type_counts(compare);
  std::vector<TypeComparison> rows;
  for (std::size_t i = 0; i < kTypeRowCount; ++i) {
    rows.push_back(
        TypeComparison{std::string(kTypeLabels[i]), master_counts[i], compare_counts[i],
                       static_cast<std::int64_t>(master_counts[i]) - static_cast<std::int64_t>(compare_counts[i])});
  }
  return rows;
}

}  // namespace

std::string_view comparison_folder(std::string_view path, std::string_view drive_path) {
  if (std::optional<std::string_view> below = first_component_below(path, drive_path)) return *below;
  return fourth_piece(path);
}

std::string extension_label(std::string_view extension) {
  if (extension.empty()) return std::string("(no ext)");
  return "." + std::string(extension);
}

Result<ComparisonResult> compare_drives(std::string_view master_scan_id, std::string_view master_drive_name,
                                        std::string_view compare_scan_id, std::string_view compare_drive_name) {
  Result<Connection> master_db = open_profile_db(master_drive_name);
  if (!master_db) return Err(std::move(master_db.error()));
  Result<Connection> compare_db = open_profile_db(compare_drive_name);
  if (!compare_db) return Err(std::move(compare_db.error()));
  Result<ScanProfile> master = load_scan_summary(*master_db, master_scan_id);
  if (!master) return Err(std::move(master.error()));
  Result<ScanProfile> compare = load_scan_summary(*compare_db, compare_scan_id);
  if (!compare) return Err(std::move(compare.error()));

  StringInterner names;
  IdSet master_names;
  IdSet compare_names;
  KeyCounter missing_folders;
  KeyCounter missing_extensions;
  KeyCounter extra_folders;
  KeyCounter extra_extensions;
  ComparisonResult result;
  const std::size_t master_entries = expected_entries(*master);
  const std::size_t entries = std::min<std::size_t>(master_entries + expected_entries(*compare), kMostReservedEntries);
  names.reserve(entries, entries * kTypicalNameBytes);

  // The master's rows are read twice (counted, then the listed ones fetched
  // by rowid): one read transaction shows both reads the same rows, also
  // while an import replaces that scan's rows.
  Result<Transaction> snapshot = Transaction::begin(*master_db);
  if (!snapshot) return Err("Query error: {}", snapshot.error());

  // The master's entries as small records: which of them are missing is
  // known only once the compared scan has been read.
  std::vector<MasterRow> master_rows;
  master_rows.reserve(master_entries);
  advise_huge_pages(master_rows.data(), master_entries * sizeof(MasterRow));
  Status read = for_each_scan_file(*master_db, master_scan_id, [&](const FileEntryView& file) {
    const StringInterner::Id name = names.intern(file.filename);
    master_names.insert(name);
    master_rows.push_back(MasterRow{name, missing_folders.key(comparison_folder(file.path, master->drive_path)),
                                    missing_extensions.key(extension_label(file.extension)), file.rowid});
  });
  if (!read) return Err(std::move(read.error()));

  // The compared scan's extra entries are known as its rows arrive.
  read = for_each_scan_file(*compare_db, compare_scan_id, [&](const FileEntryView& file) {
    const StringInterner::Id name = names.intern(file.filename);
    compare_names.insert(name);
    if (master_names.contains(name)) return;
    ++result.extra_on_compare_count;
    extra_folders.add(comparison_folder(file.path, compare->drive_path));
    extra_extensions.add(extension_label(file.extension));
    if (result.extra_on_compare.size() < kComparisonFileCap) result.extra_on_compare.push_back(file.to_entry());
  });
  if (!read) return Err(std::move(read.error()));

  std::vector<const MasterRow*> listed_missing;
  for (const MasterRow& row : master_rows) {
    if (compare_names.contains(row.name)) continue;
    ++result.missing_from_compare_count;
    missing_folders.count(row.folder);
    missing_extensions.count(row.extension);
    if (listed_missing.size() < kComparisonFileCap) listed_missing.push_back(&row);
  }
  if (!listed_missing.empty()) {
    Result<ScanFileFetcher> fetcher = ScanFileFetcher::open(*master_db, master_scan_id);
    if (!fetcher) return Err(std::move(fetcher.error()));
    for (const MasterRow* row : listed_missing) {
      Result<std::optional<FileEntry>> entry = fetcher->fetch(row->rowid);
      if (!entry) return Err(std::move(entry.error()));
      // A row deleted or replaced since it was counted is not listed.
      if (*entry && (*entry)->filename == names.text(row->name)) result.missing_from_compare.push_back(**entry);
    }
  }

  const std::size_t matching = intersection_size(master_names, compare_names);
  const std::size_t either = master_names.size() + compare_names.size() - matching;
  result.master_name = master->drive_name;
  result.master_path = master->drive_path;
  result.master_scan_id = std::string(master_scan_id);
  result.compare_name = compare->drive_name;
  result.compare_path = compare->drive_path;
  result.compare_scan_id = std::string(compare_scan_id);
  result.master_total_files = master->total_files;
  result.compare_total_files = compare->total_files;
  result.master_total_bytes = master->total_size_bytes;
  result.compare_total_bytes = compare->total_size_bytes;
  result.matching_files = matching;
  result.match_percentage =
      either == 0 ? 100.0 : round_half_away(static_cast<double>(matching) / static_cast<double>(either) * 100.0, 3);
  result.type_comparison = type_rows(*master, *compare);
  result.missing_by_folder = missing_folders.deltas<FolderDelta>();
  result.extra_by_folder = extra_folders.deltas<FolderDelta>();
  result.missing_by_extension = missing_extensions.deltas<ExtensionDelta>();
  result.extra_by_extension = extra_extensions.deltas<ExtensionDelta>();
  return result;
}

}  // namespace velmaris::db
