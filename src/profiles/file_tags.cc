/*
 * Keeps the tag store as one JSON object read into a sorted std::map and written back whole. Plain
 * reads go through read_json_store_or_empty with last-wins duplicate keys, so they never fail.
 * set_file_tags instead reads the raw bytes itself under the store lock, so it can refuse to
 * overwrite a store it cannot read or parse; it then edits one entry and saves through
 * save_file_tags. The search and listing functions load a fresh copy on each call and turn map
 * entries into FileTags records.
 */
#include "profiles/file_tags.h"

#include <mutex>
#include <optional>
#include <system_error>
#include <utility>

#include "core/data_dir.h"
#include "core/json/codec.h"
#include "core/json_store.h"
#include "core/store_file.h"
#include "core/store_lock.h"
#include "core/text/unicode.h"

namespace velmaris::profiles {
namespace {

// A later occurrence of a path replaces the earlier one.
constexpr json::DuplicateKeys kRepeatedPaths = json::DuplicateKeys::kLastWins;

FileTags to_record(const TagMap::value_type& entry) { return FileTags{entry.first, entry.second}; }

}  // namespace

std::filesystem::path file_tags_folder() { return data_dir() / "tags"; }

std::filesystem::path file_tags_path() {
  const std::filesystem::path folder = file_tags_folder();
  std::error_code ignored;
  // The error is dropped so the path is still returned; a folder that could not be made shows up
  // as the write error of the save that follows.
  std::filesystem::create_directories(folder, ignored);
  return folder / "file_tags.json";
}

TagMap load_file_tags(fs::FileSystem& file_system, const std::filesystem::path& store) {
  return read_json_store_or_empty<TagMap>(file_system, store, kRepeatedPaths);
}

Status save_file_tags(fs::FileSystem& file_system, const std::filesystem::path& store, const TagMap& tags) {
  Status written = write_store_file_atomic(file_system, store, json::write_pretty(tags));
  if (!written) return Err("Write error: {}", written.error());
  return Ok();
}

Status set_file_tags(fs::FileSystem& file_system, const std::filesystem::path& store, const std::string& file_path,
                     std::vector<std::string> tags) {
  // The lock is held until return, across read, edit and save, so two concurrent calls cannot both
  // start from the old content and lose one change.
  std::unique_lock<std::mutex> lock = lock_store(store);
  Result<std::optional<std::string>> bytes = read_store_file(file_system, store);
  if (!bytes) return Err("Read error: {}", bytes.error());
  TagMap stored;
  // A missing store is an empty optional and starts from an empty map, so the first call creates
  // the file; a store that exists but fails to parse returns before anything is written.
  if (bytes->has_value()) {
    Result<TagMap> parsed = json::read_text<TagMap>(**bytes, kRepeatedPaths);
    if (!parsed) return Err("JSON error: {}", parsed.error());
    stored = std::move(*parsed);
  }
  // Erasing keeps the rule that a path is stored only with a non-empty list; erasing an absent
  // path does nothing.
  if (tags.empty()) {
    stored.erase(file_path);
  } else {
    stored.insert_or_assign(file_path, std::move(tags));
  }
  return save_file_tags(file_system, store, stored);
}

std::vector<std::string> get_file_tags(fs::FileSystem& file_system, const std::filesystem::path& store,
                                       const std::string& file_path) {
  TagMap stored = load_file_tags(file_system, store);
  auto entry = stored.find(file_path);
  if (entry == stored.end()) return {};
  return std::move(entry->second);
}

std::vector<FileTags> search_by_tag(fs::FileSystem& file_system, const std::filesystem::path& store,
                                    std::string_view tag) {
  // Both sides are lower-cased on every call, so the query "PLIC" finds the tag "Explicit"; the
  // break adds an entry at most once even when several of its tags match.
  const std::string wanted = text::to_lower(tag);
  std::vector<FileTags> found;
  for (const auto& entry : load_file_tags(file_system, store)) {
    for (const std::string& stored_tag : entry.second) {
      if (text::to_lower(stored_tag).find(wanted) != std::string::npos) {
        found.push_back(to_record(entry));
        break;
      }
    }
  }
  return found;
}

std::vector<FileTags> get_all_tags(fs::FileSystem& file_system, const std::filesystem::path& store) {
  std::vector<FileTags> all;
  for (const auto& entry : load_file_tags(file_system, store)) all.push_back(to_record(entry));
  return all;
}

}  // namespace velmaris::profiles
