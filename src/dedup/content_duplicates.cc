#include "dedup/content_duplicates.h"

#include <algorithm>
#include <map>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "core/parallel_for.h"
#include "core/usable_cpus.h"
#include "db/profile_db.h"
#include "dedup/content_digest.h"
#include "dedup/scan_rows.h"

namespace velmaris::dedup {
namespace {

constexpr std::string_view kScanFiles =
    "SELECT filename, path, extension, size_bytes, media_type, content_tag FROM media_files"
    " WHERE scan_id = ?1 AND is_corrupt = 0";

constexpr std::uint64_t kMiB = 1'048'576;
constexpr std::uint64_t kMaxSizeScore = 50;

// Row indexes grouped by a key, groups in the order their first row came.
template <class Key, class Hash = std::hash<Key>>
class OrderedGroups {
 public:
  void add(const Key& key, std::size_t row) {
    auto [found, inserted] = index_.try_emplace(key, groups_.size());
    if (inserted) groups_.push_back({key, {}});
    groups_[found->second].second.push_back(row);
  }
  const std::vector<std::pair<Key, std::vector<std::size_t>>>& groups() const { return groups_; }

 private:
  std::unordered_map<Key, std::size_t, Hash> index_;
  std::vector<std::pair<Key, std::vector<std::size_t>>> groups_;
};

struct DigestHash {
  std::size_t operator()(const Md5Digest& digest) const {
    std::size_t value = 0;
    for (std::size_t i = 0; i < sizeof(value); ++i) value = (value << 8) | digest[i];
    return value;
  }
};

using Rows = std::vector<std::size_t>;  // row indexes, in query order

// A file's size on disk and prefix key; equal for files with equal contents.
using PrefixKey = std::pair<std::uint64_t, std::uint64_t>;

struct PairHash {
  std::size_t operator()(const std::pair<std::uint64_t, std::uint64_t>& pair) const {
    return std::hash<std::uint64_t>()(pair.first * 0x9e3779b97f4a7c15ULL ^ pair.second);
  }
};

// `compute(row)` for every row of `groups`, in order, worked out on up to
// `threads` threads: the values are the same whichever thread ran what.
template <class Value, class Compute>
std::vector<std::optional<Value>> compute_all(const std::vector<Rows>& groups, std::size_t threads,
                                              const Compute& compute) {
  Rows all;
  for (const Rows& group : groups) all.insert(all.end(), group.begin(), group.end());
  std::vector<std::optional<Value>> values(all.size());
  parallel_for(all.size(), threads, [&](std::size_t i) { values[i] = compute(all[i]); });
  return values;
}

// Splits each group by its rows' keys (`keys` holds one per row of `groups`,
// in order; a row without one drops out) and keeps the parts of two rows or
// more, each group's parts in the order of their first rows.
template <class Key, class Hash>
std::vector<std::pair<Key, Rows>> split_groups(const std::vector<Rows>& groups,
                                               const std::vector<std::optional<Key>>& keys) {
  std::vector<std::pair<Key, Rows>> parts;
  std::size_t next = 0;
  for (const Rows& group : groups) {
    OrderedGroups<Key, Hash> by_key;
    for (const std::size_t row : group) {
      if (const std::optional<Key>& key = keys[next++]) by_key.add(*key, row);
    }
    for (const auto& [key, same] : by_key.groups()) {
      if (same.size() >= 2) parts.emplace_back(key, same);
    }
  }
  return parts;
}

template <class Digest>
std::vector<std::pair<Md5Digest, Rows>> split_by_digest(const std::vector<Rows>& groups, std::size_t threads,
                                                        const Digest& digest) {
  return split_groups<Md5Digest, DigestHash>(groups, compute_all<Md5Digest>(groups, threads, digest));
}

template <class Key>
std::vector<Rows> rows_of(std::vector<std::pair<Key, Rows>> parts) {
  std::vector<Rows> groups;
  groups.reserve(parts.size());
  for (auto& part : parts) groups.push_back(std::move(part.second));
  return groups;
}

// The sieve before the partial digest: each file read once for its identity,
// size on disk and first bytes. Within a size group a file reached again by
// another path (same device and inode) counts only where it came first. Files
// whose size on disk and first bytes match no other file's cannot share a
// partial digest with any, so they drop out before it is computed: the
// partial digest then decides as if it had been computed for every file.
std::vector<Rows> split_by_prefix(fs::FileSystem& file_system, const std::vector<db::MediaFileRow>& rows,
                                  const std::vector<Rows>& size_groups, std::size_t threads) {
  const std::vector<std::optional<FilePrefix>> prefixes = compute_all<FilePrefix>(
      size_groups, threads, [&](std::size_t row) { return file_prefix(file_system, rows[row].path); });
  std::vector<std::optional<PrefixKey>> keys(prefixes.size());
  std::size_t next = 0;
  for (const Rows& group : size_groups) {
    std::unordered_set<std::pair<std::uint64_t, std::uint64_t>, PairHash> seen;
    for (std::size_t i = 0; i < group.size(); ++i, ++next) {
      const std::optional<FilePrefix>& prefix = prefixes[next];
      if (prefix && seen.emplace(prefix->device, prefix->inode).second) {
        keys[next] = PrefixKey{prefix->size, prefix->key};
      }
    }
  }
  return rows_of(split_groups<PrefixKey, PairHash>(size_groups, keys));
}

DuplicateFile duplicate_file(const db::MediaFileRow& row) {
  const auto size = static_cast<std::uint64_t>(row.size_bytes);
  return DuplicateFile{
      row.path, row.filename, size, row.media_type, row.extension, quality_score(row.extension, size), row.content_tag};
}

ContentDuplicateGroup make_group(const Md5Digest& digest, const std::vector<std::size_t>& members,
                                 const std::vector<db::MediaFileRow>& rows) {
  ContentDuplicateGroup group;
  group.hash = to_hex(digest);
  group.files.reserve(members.size());
  for (const std::size_t row : members) group.files.push_back(duplicate_file(rows[row]));
  std::stable_sort(group.files.begin(), group.files.end(),
                   [](const DuplicateFile& a, const DuplicateFile& b) { return a.quality_score > b.quality_score; });
  for (std::size_t i = 1; i < group.files.size(); ++i) group.wasted_bytes += group.files[i].size_bytes;
  group.best_quality_index = 0;
  return group;
}

}  // namespace

std::uint32_t extension_score(std::string_view extension) {
  static const std::map<std::string_view, std::uint32_t, std::less<>> kScores = {
      {"mp4", 100}, {"flac", 100}, {"mkv", 95}, {"wav", 95}, {"mov", 90}, {"webm", 85},
      {"m4a", 85},  {"zip", 80},   {"aac", 75}, {"avi", 70}, {"mp3", 70}, {"cdg", 70},
      {"ogg", 65},  {"flv", 60},   {"wmv", 40}, {"wma", 40}, {"3gp", 20},
  };
  const auto found = kScores.find(extension);
  return found == kScores.end() ? 50 : found->second;
}

std::uint32_t quality_score(std::string_view extension, std::uint64_t size_bytes) {
  return extension_score(extension) + static_cast<std::uint32_t>(std::min(size_bytes / kMiB, kMaxSizeScore));
}

std::size_t default_hash_threads() { return std::min<std::size_t>(usable_cpu_count(), 8); }

ContentDuplicateReport group_content_duplicates(fs::FileSystem& file_system, const std::vector<db::MediaFileRow>& rows,
                                                std::size_t threads) {
  ContentDuplicateReport report;
  report.files_scanned = rows.size();

  OrderedGroups<std::int64_t> by_size;
  for (std::size_t row = 0; row < rows.size(); ++row) {
    if (rows[row].size_bytes >= 0) by_size.add(rows[row].size_bytes, row);
  }

  std::vector<Rows> groups;
  for (const auto& [size, members] : by_size.groups()) {
    if (members.size() >= 2) groups.push_back(members);
  }
  groups = split_by_prefix(file_system, rows, groups, threads);
  const auto partial = [&](std::size_t row) { return partial_digest(file_system, rows[row].path); };
  groups = rows_of(split_by_digest(groups, threads, partial));
  const auto full = [&](std::size_t row) { return full_digest(file_system, rows[row].path); };
  for (const auto& [digest, same] : split_by_digest(groups, threads, full)) {
    report.groups.push_back(make_group(digest, same, rows));
  }

  std::stable_sort(
      report.groups.begin(), report.groups.end(),
      [](const ContentDuplicateGroup& a, const ContentDuplicateGroup& b) { return a.wasted_bytes > b.wasted_bytes; });
  for (const ContentDuplicateGroup& group : report.groups) {
    report.total_duplicate_count += group.files.size() - 1;
    report.total_wasted_bytes += group.wasted_bytes;
  }
  report.groups_found = report.groups.size();
  return report;
}

Result<ContentDuplicateReport> find_content_duplicates(fs::FileSystem& file_system, std::string_view scan_id,
                                                       std::string_view drive_name, std::size_t threads) {
  Result<std::vector<db::MediaFileRow>> rows;
  {
    Result<db::Connection> database = db::open_profile_db(drive_name);
    if (!database) return Err(database.error());
    rows = read_scan_rows(*database, kScanFiles, scan_id, &db::read_media_file_row);
  }  // the database is closed before any file is read
  if (!rows) return Err(rows.error());
  return group_content_duplicates(file_system, *rows, threads);
}

}  // namespace velmaris::dedup
