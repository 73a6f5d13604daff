#include "dedup/content_duplicates.h"

#include <algorithm>
#include <map>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "core/parallel_for.h"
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

struct FileIdentityHash {
  std::size_t operator()(const std::pair<std::uint64_t, std::uint64_t>& id) const {
    return std::hash<std::uint64_t>()(id.first * 0x9e3779b97f4a7c15ULL ^ id.second);
  }
};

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

std::size_t default_hash_threads() {
  const std::size_t cores = std::thread::hardware_concurrency();
  return std::clamp<std::size_t>(cores, 1, 8);
}

ContentDuplicateReport group_content_duplicates(fs::FileSystem& file_system, const std::vector<db::MediaFileRow>& rows,
                                                std::size_t threads) {
  ContentDuplicateReport report;
  report.files_scanned = rows.size();

  OrderedGroups<std::int64_t> by_size;
  for (std::size_t row = 0; row < rows.size(); ++row) {
    if (rows[row].size_bytes >= 0) by_size.add(rows[row].size_bytes, row);
  }

  // Every row that shares its recorded size, size group after size group.
  std::vector<std::size_t> sieved;
  for (const auto& [size, members] : by_size.groups()) {
    if (members.size() >= 2) sieved.insert(sieved.end(), members.begin(), members.end());
  }
  std::vector<std::optional<PartialDigest>> partials(sieved.size());
  parallel_for(sieved.size(), threads,
               [&](std::size_t i) { partials[i] = partial_digest(file_system, rows[sieved[i]].path); });

  // Within each size group: one entry per file (the first path that reached
  // it), grouped by partial digest; groups of one drop out.
  std::vector<std::vector<std::size_t>> partial_groups;
  std::size_t next = 0;
  for (const auto& [size, members] : by_size.groups()) {
    if (members.size() < 2) continue;
    std::unordered_set<std::pair<std::uint64_t, std::uint64_t>, FileIdentityHash> seen;
    OrderedGroups<Md5Digest, DigestHash> by_partial;
    for (const std::size_t row : members) {
      const std::optional<PartialDigest>& partial = partials[next++];
      if (!partial) continue;
      if (!seen.emplace(partial->device, partial->inode).second) continue;
      by_partial.add(partial->digest, row);
    }
    for (const auto& [digest, same] : by_partial.groups()) {
      if (same.size() >= 2) partial_groups.push_back(same);
    }
  }

  std::vector<std::size_t> to_read;
  for (const std::vector<std::size_t>& group : partial_groups)
    to_read.insert(to_read.end(), group.begin(), group.end());
  std::vector<std::optional<Md5Digest>> fulls(to_read.size());
  parallel_for(to_read.size(), threads,
               [&](std::size_t i) { fulls[i] = full_digest(file_system, rows[to_read[i]].path); });

  next = 0;
  for (const std::vector<std::size_t>& group : partial_groups) {
    OrderedGroups<Md5Digest, DigestHash> by_full;
    for (const std::size_t row : group) {
      const std::optional<Md5Digest>& full = fulls[next++];
      if (full) by_full.add(*full, row);
    }
    for (const auto& [digest, same] : by_full.groups()) {
      if (same.size() >= 2) report.groups.push_back(make_group(digest, same, rows));
    }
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
