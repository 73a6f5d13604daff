#include "db/multi_drive_comparison.h"

#include <algorithm>
#include <bit>
#include <optional>
#include <unordered_map>
#include <utility>

#include "core/id_set.h"
#include "core/rounding.h"
#include "core/string_interner.h"
#include "db/profile_readers.h"

namespace velmaris::db {
namespace {

constexpr std::string_view kTypeLabels[kTypeRowCount] = {"Karaoke", "Music Video", "Audio",
                                                         "Visual",  "Other",       "Corrupt"};

using NameId = StringInterner::Id;

// One loaded drive: its summary, its set of names, and per entry (in load
// order) the entry's name and rowid.
struct LoadedDrive {
  ScanProfile scan;
  IdSet names;
  std::vector<NameId> entry_names;
  std::vector<std::int64_t> entry_rowids;
};

// An entry chosen for a list, read again later.
struct ListedEntry {
  NameId name;
  std::int64_t rowid;
};

// `drives_left`: this drive and those after it, whose names are reserved
// room for as if each were as large as this one.
Result<LoadedDrive> load_drive(Connection& db, const DriveInput& input, std::size_t drives_left,
                               StringInterner& names) {
  Result<ScanProfile> scan = load_scan_summary(db, input.scan_id);
  if (!scan) return Err(std::move(scan.error()));
  LoadedDrive drive{std::move(*scan), {}, {}, {}};
  const std::size_t entries = expected_entries(drive.scan);
  const std::size_t texts = std::min<std::size_t>(names.size() + entries * drives_left, kMostReservedEntries);
  names.reserve(texts, texts * kTypicalNameBytes);
  drive.entry_names.reserve(entries);
  drive.entry_rowids.reserve(entries);
  Status read = for_each_scan_file(db, input.scan_id, [&](const FileEntryView& file) {
    const NameId name = names.intern(file.filename);
    drive.names.insert(name);
    drive.entry_names.push_back(name);
    drive.entry_rowids.push_back(file.rowid);
  });
  if (!read) return Err(std::move(read.error()));
  return drive;
}

// For every name, the drives that hold it: `words` bits per name, bit d set
// when drive d holds the name.
class Holders {
 public:
  Holders(const std::vector<LoadedDrive>& drives, std::size_t name_count)
      : words_((drives.size() + 63) / 64), bits_(name_count * words_, 0) {
    for (std::size_t d = 0; d < drives.size(); ++d) {
      for (NameId name : drives[d].entry_names) bits_[name * words_ + d / 64] |= std::uint64_t{1} << (d % 64);
    }
  }

  std::size_t words() const { return words_; }
  std::uint64_t word(NameId name, std::size_t w) const { return bits_[name * words_ + w]; }

  std::size_t count(NameId name) const {
    std::size_t holders = 0;
    for (std::size_t w = 0; w < words_; ++w) holders += static_cast<std::size_t>(std::popcount(word(name, w)));
    return holders;
  }

  // The one drive that holds `name`. REQUIRES: count(name) == 1.
  std::size_t only_holder(NameId name) const {
    std::size_t w = 0;
    while (word(name, w) == 0) ++w;
    return w * 64 + static_cast<std::size_t>(std::countr_zero(word(name, w)));
  }

 private:
  std::size_t words_;
  std::vector<std::uint64_t> bits_;
};

double rounded_share(std::size_t part, std::size_t whole, double scale, double divisor) {
  if (whole == 0) return 100.0;
  return round_half_away(static_cast<double>(part) / static_cast<double>(whole) * scale, 0) / divisor;
}

// Chooses, in `source`'s load order, its entries for its own unique list and
// for every other drive's missing list drawn from it: at most
// kMultiDriveFileCap each, only for lists whose count is above 0. Each entry
// costs one pass over its name's holder words plus one step per list it
// joins, so the walk never costs drives × entries.
void choose_listed_entries(std::size_t source, const LoadedDrive& drive, const Holders& holders,
                           std::uint64_t unique_count, const std::vector<std::vector<std::uint64_t>>& missing_counts,
                           std::vector<ListedEntry>& unique_list,
                           std::vector<std::vector<ListedEntry>>& missing_lists) {
  // open[w] bit f: the list of drive f drawn from `source` still takes entries.
  std::vector<std::uint64_t> open(holders.words(), 0);
  std::size_t open_lists = 0;
  for (std::size_t f = 0; f < missing_counts.size(); ++f) {
    if (f != source && missing_counts[f][source] > 0) {
      open[f / 64] |= std::uint64_t{1} << (f % 64);
      ++open_lists;
    }
  }
  bool unique_open = unique_count > 0;
  for (std::size_t i = 0; i < drive.entry_names.size() && (unique_open || open_lists > 0); ++i) {
    const NameId name = drive.entry_names[i];
    const ListedEntry entry{name, drive.entry_rowids[i]};
    if (unique_open && holders.count(name) == 1) {
      unique_list.push_back(entry);
      unique_open = unique_list.size() < kMultiDriveFileCap;
    }
    for (std::size_t w = 0; w < holders.words() && open_lists > 0; ++w) {
      for (std::uint64_t lacking = open[w] & ~holders.word(name, w); lacking != 0; lacking &= lacking - 1) {
        const std::size_t f = w * 64 + static_cast<std::size_t>(std::countr_zero(lacking));
        std::vector<ListedEntry>& list = missing_lists[f];
        list.push_back(entry);
        if (list.size() == kMultiDriveFileCap) {
          open[w] &= ~(std::uint64_t{1} << (f % 64));
          --open_lists;
        }
      }
    }
  }
}

// Reads the chosen entries of one drive again (each row once) and fills the
// lists; an entry whose row is gone or renamed since it was counted is left
// out.
Status read_listed_entries(Connection& db, const DriveInput& input, const StringInterner& names,
                           const std::vector<const std::vector<ListedEntry>*>& chosen,
                           const std::vector<std::vector<FileEntry>*>& lists) {
  Result<ScanFileFetcher> fetcher = ScanFileFetcher::open(db, input.scan_id);
  if (!fetcher) return Err(std::move(fetcher.error()));
  std::unordered_map<std::int64_t, std::optional<FileEntry>> rows;
  for (std::size_t l = 0; l < chosen.size(); ++l) {
    for (const ListedEntry& entry : *chosen[l]) {
      auto [row, fresh] = rows.try_emplace(entry.rowid);
      if (fresh) {
        Result<std::optional<FileEntry>> fetched = fetcher->fetch(entry.rowid);
        if (!fetched) return Err(std::move(fetched.error()));
        row->second = std::move(*fetched);
      }
      if (row->second && row->second->filename == names.text(entry.name)) lists[l]->push_back(*row->second);
    }
  }
  return Ok();
}

}  // namespace

Result<MultiDriveComparison> compare_multi_drives(const std::vector<DriveInput>& inputs) {
  if (inputs.size() < 2) return Err("Need at least 2 drives to compare");
  const std::size_t n = inputs.size();

  std::vector<std::string> drive_names;
  for (const DriveInput& input : inputs) drive_names.push_back(input.drive_name);
  StringInterner names;
  std::vector<LoadedDrive> drives;
  drives.reserve(n);
  {
    ProfileReaders readers(drive_names);
    for (std::size_t d = 0; d < n; ++d) {
      Result<Connection*> db = readers.open(d);
      if (!db) return Err(std::move(db.error()));
      Result<LoadedDrive> drive = load_drive(**db, inputs[d], n - d, names);
      if (!drive) return Err(std::move(drive.error()));
      drives.push_back(std::move(*drive));
      readers.done(d);
    }
  }
  const Holders holders(drives, names.size());

  MultiDriveComparison result;
  for (std::size_t d = 0; d < n; ++d) {
    result.drives.push_back(DriveSummary{inputs[d].drive_name, inputs[d].scan_id, drives[d].scan.total_files,
                                         drives[d].scan.total_size_bytes});
  }

  std::vector<std::uint64_t> unique_counts(n, 0);
  std::uint64_t on_all = 0;
  for (NameId name = 0; name < names.size(); ++name) {
    const std::size_t count = holders.count(name);
    if (count == n) ++on_all;
    if (count == 1) ++unique_counts[holders.only_holder(name)];
  }
  result.total_unique_files = names.size();
  result.files_on_all_drives = on_all;
  result.files_on_all_percentage = rounded_share(on_all, names.size(), 1000.0, 10.0);

  for (std::size_t a = 0; a + 1 < n; ++a) {
    for (std::size_t b = a + 1; b < n; ++b) {
      const std::size_t matching = intersection_size(drives[a].names, drives[b].names);
      const std::size_t either = drives[a].names.size() + drives[b].names.size() - matching;
      result.pairwise.push_back(PairwiseMatch{inputs[a].drive_name, inputs[b].drive_name, matching,
                                              rounded_share(matching, either, 10000.0, 100.0)});
    }
  }

  // missing_counts[f][b]: the names of b that f lacks.
  std::vector<std::vector<std::uint64_t>> missing_counts(n, std::vector<std::uint64_t>(n, 0));
  for (std::size_t f = 0; f < n; ++f) {
    for (std::size_t b = 0; b < n; ++b) {
      if (b != f) missing_counts[f][b] = difference_size(drives[b].names, drives[f].names);
    }
  }

  // unique_chosen[b], missing_chosen[b][f]: the entries of b listed for b's
  // own unique list and for f's list of what it lacks from b.
  std::vector<std::vector<ListedEntry>> unique_chosen(n);
  std::vector<std::vector<std::vector<ListedEntry>>> missing_chosen(n, std::vector<std::vector<ListedEntry>>(n));
  for (std::size_t b = 0; b < n; ++b) {
    choose_listed_entries(b, drives[b], holders, unique_counts[b], missing_counts, unique_chosen[b], missing_chosen[b]);
  }

  // missing_from_index[f][b]: where f's entry for source b stands in its
  // missing_from list.
  std::vector<std::vector<std::size_t>> missing_from_index(n, std::vector<std::size_t>(n, 0));
  for (std::size_t f = 0; f < n; ++f) {
    result.per_drive_unique.push_back(DriveUnique{inputs[f].drive_name, unique_counts[f], {}});
    DriveMissing missing{inputs[f].drive_name, 0, {}};
    for (std::size_t b = 0; b < n; ++b) {
      if (b == f || missing_counts[f][b] == 0) continue;
      missing.missing_count += missing_counts[f][b];
      missing_from_index[f][b] = missing.missing_from.size();
      missing.missing_from.push_back(MissingFromDrive{inputs[b].drive_name, {}, missing_counts[f][b]});
    }
    result.per_drive_missing.push_back(std::move(missing));
  }

  // The listed entries, read again from each source drive in input order.
  ProfileReaders readers(std::move(drive_names));
  for (std::size_t b = 0; b < n; ++b) {
    std::vector<const std::vector<ListedEntry>*> chosen;
    std::vector<std::vector<FileEntry>*> lists;
    if (!unique_chosen[b].empty()) {
      chosen.push_back(&unique_chosen[b]);
      lists.push_back(&result.per_drive_unique[b].files);
    }
    for (std::size_t f = 0; f < n; ++f) {
      if (missing_chosen[b][f].empty()) continue;
      chosen.push_back(&missing_chosen[b][f]);
      lists.push_back(&result.per_drive_missing[f].missing_from[missing_from_index[f][b]].files);
    }
    if (chosen.empty()) {
      readers.done(b);
      continue;
    }
    Result<Connection*> db = readers.open(b);
    if (!db) return Err(std::move(db.error()));
    if (Status read = read_listed_entries(**db, inputs[b], names, chosen, lists); !read) {
      return Err(std::move(read.error()));
    }
    readers.done(b);
  }

  for (std::size_t row = 0; row < kTypeRowCount; ++row) {
    TypeMatrixRow line{std::string(kTypeLabels[row]), {}};
    for (const LoadedDrive& drive : drives) line.counts.push_back(type_counts(drive.scan)[row]);
    result.type_matrix.push_back(std::move(line));
  }
  return result;
}

}  // namespace velmaris::db
