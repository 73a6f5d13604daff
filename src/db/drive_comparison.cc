#include "db/drive_comparison.h"

#include <algorithm>
#include <array>
#include <exception>
#include <optional>
#include <thread>
#include <tuple>
#include <unordered_map>
#include <utility>

#include "core/batch_channel.h"
#include "core/huge_pages.h"
#include "core/id_set.h"
#include "core/rounding.h"
#include "core/string_interner.h"
#include "core/text/utf8_lossy.h"
#include "db/profile_readers.h"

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

// Texts numbered in the order first seen, with a count per text.
class KeyCounter {
 public:
  // The text's id, without counting it; `fresh` tells whether it is new.
  StringInterner::Id key(std::string_view text, bool& fresh) {
    const StringInterner::Id id = keys_.intern(text);
    fresh = id == counts_.size();
    if (fresh) counts_.push_back(0);
    return id;
  }
  void count(StringInterner::Id id, std::uint64_t times) { counts_[id] += times; }

  // The counted texts, largest count first; equal counts in first-seen order.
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

// The folder and extension keys of one scan's entries: each distinct pair
// gets an id, so an entry is kept as its name and one pair id.
class EntryKeys {
 public:
  using PairId = std::uint32_t;

  // The pair's id; `fresh_folder` and `fresh_extension` tell whether either
  // text is new.
  PairId key(std::string_view folder, std::string_view extension, bool& fresh_folder, bool& fresh_extension) {
    fresh_folder = fresh_extension = false;
    // Entries of one folder follow one another: most pairs are the last one.
    if (last_ != kNone && folder == last_folder_ && extension == last_extension_) return last_;
    const StringInterner::Id folder_id = folders_.key(folder, fresh_folder);
    const StringInterner::Id extension_id = extensions_.key(extension, fresh_extension);
    const std::uint64_t both = std::uint64_t{folder_id} << 32 | extension_id;
    auto [found, added] = ids_.try_emplace(both, static_cast<PairId>(pairs_.size()));
    if (added) pairs_.push_back(both);
    last_ = found->second;
    last_folder_.assign(folder);
    last_extension_.assign(extension);
    return last_;
  }

  void count(PairId pair) {
    if (pair >= counts_.size()) counts_.resize(pairs_.size(), 0);
    ++counts_[pair];
  }

  // The counted entries by folder and by extension label, largest first.
  std::pair<std::vector<FolderDelta>, std::vector<ExtensionDelta>> deltas() {
    for (PairId pair = 0; pair < counts_.size(); ++pair) {
      folders_.count(static_cast<StringInterner::Id>(pairs_[pair] >> 32), counts_[pair]);
      extensions_.count(static_cast<StringInterner::Id>(pairs_[pair]), counts_[pair]);
    }
    std::vector<ExtensionDelta> extensions = extensions_.deltas<ExtensionDelta>();
    for (ExtensionDelta& delta : extensions) delta.extension = extension_label(delta.extension);
    return {folders_.deltas<FolderDelta>(), std::move(extensions)};
  }

 private:
  static constexpr PairId kNone = ~PairId{0};

  KeyCounter folders_;
  KeyCounter extensions_;  // the stored extensions; labelled at the end
  std::unordered_map<std::uint64_t, PairId> ids_;
  std::vector<std::uint64_t> pairs_;  // folder id << 32 | extension id
  std::vector<std::uint64_t> counts_;
  PairId last_ = kNone;
  std::string last_folder_;
  std::string last_extension_;
};

// One row as a reader hands it to the name table: where its name ends in the
// batch's text, the name's hash and its keys.
struct BatchRow {
  std::uint32_t name_end;
  std::uint32_t name_hash;
  EntryKeys::PairId keys;
};

// Rows of one scan, in load order.
struct RowBatch {
  std::size_t side = 0;
  std::string names;
  std::vector<BatchRow> rows;
};

// An entry until both scans' names are known: its name's id and its keys.
// Its place in load order finds its row again if it is listed.
struct KeptRow {
  StringInterner::Id name;
  EntryKeys::PairId keys;
};

// A batch goes on at this many rows, or this many bytes of names (so that
// its offsets fit 32 bits whatever the names).
constexpr std::size_t kBatchRows = 4096;
constexpr std::size_t kBatchNameBytes = std::size_t{1} << 20;
constexpr std::size_t kBatches = 8;
// How many rows ahead the name table's slots are asked for.
constexpr std::size_t kPrefetchRows = 8;

// One compared scan. Its reader fills `keys` and `status`; the thread that
// interns the names fills `names` and `rows`.
struct ScanSide {
  Connection* db = nullptr;
  std::string_view scan_id;
  std::string_view drive_path;
  EntryKeys keys;
  Status status = Ok();
  IdSet names;
  std::vector<KeptRow> rows;
};

// Reads the scan's rows into batches: each row's name, hashed, and its keys.
// A key shown in the result is checked as UTF-8 when first seen; names are
// only compared, and the listed entries are read again whole.
Status read_side(ScanSide& side, std::size_t index, BatchChannel<RowBatch>& channel) {
  Result<ScanKeyCursor> cursor = ScanKeyCursor::open(*side.db, side.scan_id);
  if (!cursor) return Err(std::move(cursor.error()));
  RowBatch* batch = nullptr;
  const auto send = [&] {
    if (batch != nullptr) channel.send(batch);
    batch = nullptr;
  };
  const auto fail = [&](Status failure) {
    if (batch != nullptr) channel.give_back(batch);
    batch = nullptr;
    return failure;
  };
  // A key is a piece of its column cut at "/" (or a constant), so only a
  // column that is not valid UTF-8 gives a key that is not.
  const auto invalid = [&](ScanKeyCursor::Column column) {
    Status checked = cursor->check_utf8(column);
    return fail(checked ? Err("Row error: Invalid UTF-8 text") : std::move(checked));
  };
  while (true) {
    Result<std::optional<FileKeyView>> row = cursor->next();
    if (!row) return fail(Err(std::move(row.error())));
    if (!*row) break;
    const FileKeyView& file = **row;
    const std::string_view folder = comparison_folder(file.path, side.drive_path);
    bool fresh_folder = false;
    bool fresh_extension = false;
    const EntryKeys::PairId keys = side.keys.key(folder, file.extension, fresh_folder, fresh_extension);
    if (fresh_folder && !text::is_valid_utf8(folder)) return invalid(ScanKeyCursor::Column::kPath);
    if (fresh_extension && !text::is_valid_utf8(file.extension)) return invalid(ScanKeyCursor::Column::kExtension);
    if (batch == nullptr) {
      batch = channel.take_empty();
      if (batch == nullptr) return Ok();  // the consumer gave up
      batch->side = index;
      batch->names.clear();
      batch->rows.clear();
    }
    batch->names.append(file.filename);
    batch->rows.push_back(
        BatchRow{static_cast<std::uint32_t>(batch->names.size()), StringInterner::hash(file.filename), keys});
    if (batch->rows.size() == kBatchRows || batch->names.size() >= kBatchNameBytes) send();
  }
  send();
  return Ok();
}

// Interns the names of one batch and keeps its rows.
void intern_batch(const RowBatch& batch, StringInterner& names, ScanSide& side) {
  const std::string_view texts = batch.names;
  const std::vector<BatchRow>& rows = batch.rows;
  std::uint32_t begin = 0;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (i + kPrefetchRows < rows.size()) names.prefetch(rows[i + kPrefetchRows].name_hash);
    const BatchRow& row = rows[i];
    const StringInterner::Id name = names.intern(texts.substr(begin, row.name_end - begin), row.name_hash);
    begin = row.name_end;
    side.names.insert(name);
    side.rows.push_back(KeptRow{name, row.keys});
  }
}

// Reads both scans at once: one reader thread per database (one for both
// scans when they share it, master first), while this thread interns the
// names. Fails with the master's reading error, else the compared scan's.
Status read_sides(std::array<ScanSide, 2>& sides, bool one_database, StringInterner& names) {
  const std::size_t readers = one_database ? 1 : 2;
  BatchChannel<RowBatch> channel(kBatches, readers);
  std::array<std::exception_ptr, 2> failures;
  const auto read = [&](std::size_t reader) {
    try {
      for (std::size_t side = reader; side < sides.size(); side += readers) {
        sides[side].status = read_side(sides[side], side, channel);
        if (!sides[side].status) break;
      }
    } catch (...) {
      failures[reader] = std::current_exception();
    }
    channel.producer_done();
  };
  {
    std::vector<std::jthread> threads;
    // Destroyed before the threads, so that when this scope is left by an
    // exception the readers waiting for a batch stop before they are joined.
    struct CloseOnExit {
      BatchChannel<RowBatch>& channel;
      ~CloseOnExit() { channel.close(); }
    } close_on_exit{channel};
    for (std::size_t reader = 0; reader < readers; ++reader) threads.emplace_back(read, reader);
    while (RowBatch* batch = channel.receive()) {
      intern_batch(*batch, names, sides[batch->side]);
      channel.give_back(batch);
    }
  }
  for (const std::exception_ptr& failure : failures) {
    if (failure) std::rethrow_exception(failure);
  }
  for (ScanSide& side : sides) {
    if (!side.status) return Err(std::move(side.status.error()));
  }
  return Ok();
}

// Counts the entries of `side` whose name `other` lacks by their keys, and
// lists the first kComparisonFileCap of them, read again from the database.
// A row deleted or replaced since it was counted is not listed (the read
// transaction rules that out; the check costs nothing).
Result<std::uint64_t> count_lacking(ScanSide& side, const IdSet& other, const StringInterner& names,
                                    std::vector<FileEntry>& listed) {
  std::uint64_t count = 0;
  std::vector<std::size_t> places;
  for (std::size_t place = 0; place < side.rows.size(); ++place) {
    const KeptRow& row = side.rows[place];
    if (other.contains(row.name)) continue;
    ++count;
    side.keys.count(row.keys);
    if (places.size() < kComparisonFileCap) places.push_back(place);
  }
  if (places.empty()) return count;
  Result<std::vector<std::int64_t>> rowids = scan_rowids_at(*side.db, side.scan_id, places);
  if (!rowids) return Err(std::move(rowids.error()));
  Result<ScanFileFetcher> fetcher = ScanFileFetcher::open(*side.db, side.scan_id);
  if (!fetcher) return Err(std::move(fetcher.error()));
  for (std::size_t i = 0; i < rowids->size(); ++i) {
    Result<std::optional<FileEntry>> entry = fetcher->fetch((*rowids)[i]);
    if (!entry) return Err(std::move(entry.error()));
    if (*entry && (*entry)->filename == names.text(side.rows[places[i]].name)) listed.push_back(std::move(**entry));
  }
  return count;
}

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
  ProfileReaders readers({std::string(master_drive_name), std::string(compare_drive_name)});
  Result<Connection*> master_db = readers.open(0);
  if (!master_db) return Err(std::move(master_db.error()));
  Result<Connection*> compare_db = readers.open(1);
  if (!compare_db) return Err(std::move(compare_db.error()));
  Result<ScanProfile> master = load_scan_summary(**master_db, master_scan_id);
  if (!master) return Err(std::move(master.error()));
  Result<ScanProfile> compare = load_scan_summary(**compare_db, compare_scan_id);
  if (!compare) return Err(std::move(compare.error()));

  std::array<ScanSide, 2> sides;
  sides[0].db = *master_db;
  sides[0].scan_id = master_scan_id;
  sides[0].drive_path = master->drive_path;
  sides[1].db = *compare_db;
  sides[1].scan_id = compare_scan_id;
  sides[1].drive_path = compare->drive_path;
  const std::size_t master_entries = expected_entries(*master);
  const std::size_t compare_entries = expected_entries(*compare);
  sides[0].rows.reserve(master_entries);
  sides[1].rows.reserve(compare_entries);
  for (ScanSide& side : sides) advise_huge_pages(side.rows.data(), side.rows.capacity() * sizeof(KeptRow));
  StringInterner names;
  const std::size_t entries = std::min<std::size_t>(master_entries + compare_entries, kMostReservedEntries);
  names.reserve(entries, entries * kTypicalNameBytes);

  if (Status read = read_sides(sides, readers.share_database(0, 1), names); !read) {
    return Err(std::move(read.error()));
  }

  ComparisonResult result;
  Result<std::uint64_t> missing = count_lacking(sides[0], sides[1].names, names, result.missing_from_compare);
  if (!missing) return Err(std::move(missing.error()));
  Result<std::uint64_t> extra = count_lacking(sides[1], sides[0].names, names, result.extra_on_compare);
  if (!extra) return Err(std::move(extra.error()));

  const std::size_t matching = intersection_size(sides[0].names, sides[1].names);
  const std::size_t either = sides[0].names.size() + sides[1].names.size() - matching;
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
  result.total_unique_files = either;
  result.missing_from_compare_count = *missing;
  result.extra_on_compare_count = *extra;
  result.match_percentage =
      either == 0 ? 100.0 : round_half_away(static_cast<double>(matching) / static_cast<double>(either) * 100.0, 3);
  result.type_comparison = type_rows(*master, *compare);
  std::tie(result.missing_by_folder, result.missing_by_extension) = sides[0].keys.deltas();
  std::tie(result.extra_by_folder, result.extra_by_extension) = sides[1].keys.deltas();
  return result;
}

}  // namespace velmaris::db
