/*
 * Lists the regular files below a source and below its clone as relative paths, then compares the
 * two lists. list_relative_files handles a root that is a file or a folder; for a folder it calls
 * walk, which recurses, filters names with left_out and appends each kept path to a PathList. A
 * PathList keeps all paths in one text buffer, indexed by spans. compare_listings sorts and
 * de-duplicates both lists, then merges them in one pass, counting matches and keeping up to
 * kValidationPathsKept missing and extra paths. validate_clone checks that both roots exist, runs
 * the two listings and the comparison, and times the whole call.
 */
#include "sync/clone_validation.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <numeric>
#include <utility>

#include "core/fs/temporary_name.h"
#include "core/text/utf8_lossy.h"

namespace velmaris::sync {
namespace {

using fs::path;

bool left_out(std::string_view name) {
  static constexpr std::array<std::string_view, 5> kSystemNames = {".DS_Store", "Thumbs.db", ".Trashes",
                                                                   ".Spotlight-V100", ".fseventsd"};
  if (name.size() >= 2 && name.starts_with("._")) return true;
  if (fs::is_temporary_file_name(name)) return true;  // a copy's leftover, never the user's file
  return std::find(kSystemNames.begin(), kSystemNames.end(), name) != kSystemNames.end();
}

// Invalid UTF-8 is replaced rather than dropped, so the file still counts. Two different invalid
// names may then read alike; sort_unique later folds them into one path.
void add_text(PathList& list, std::string_view relative) {
  if (text::is_valid_utf8(relative)) {
    list.add(relative);
  } else {
    list.add(text::utf8_lossy(relative));
  }
}

// `relative` holds the folder's relative path on entry and again on return.
void walk(fs::FileSystem& file_system, const path& folder, std::string& relative, PathList& list) {
  auto entries = fs::list_typed_entries(file_system, folder);
  if (!entries) return;
  // Each entry's name is appended to relative and cut back to kept afterwards, so one string
  // serves the whole recursion.
  const std::size_t kept = relative.size();
  for (const fs::FolderEntry& entry : *entries) {
    // Only folders and regular files pass here; any other entry type, links included, is dropped
    // without being followed.
    if (entry.type != fs::FileType::kFolder && entry.type != fs::FileType::kRegular) continue;
    // A temporary folder of ours holds a killed move's half-made copy.
    if (entry.type == fs::FileType::kFolder && fs::is_temporary_file_name(entry.name)) continue;
    if (!relative.empty()) relative += '/';
    relative += entry.name;
    if (entry.type == fs::FileType::kFolder) {
      walk(file_system, folder / entry.name, relative, list);
    } else if (!left_out(entry.name)) {
      add_text(list, relative);
    }
    relative.resize(kept);
  }
}

// Keeps at most kValidationPathsKept of the paths.
void keep(std::vector<std::string>& kept, std::string_view relative) {
  if (kept.size() < kValidationPathsKept) kept.emplace_back(relative);
}

}  // namespace

void PathList::add(std::string_view relative_path) {
  // The span is taken before the append, so its offset is where this path begins in text_. An
  // empty path gives a zero-length span.
  spans_.push_back(Span{text_.size(), static_cast<std::uint32_t>(relative_path.size())});
  text_.append(relative_path);
}

void PathList::sort_unique() {
  const std::string_view text = text_;
  auto view = [text](const Span& span) { return text.substr(span.offset, span.length); };
  // Only the spans move; text_ stays as written, and the paths compare bytewise as string_views.
  std::sort(spans_.begin(), spans_.end(), [&](const Span& a, const Span& b) { return view(a) < view(b); });
  spans_.erase(
      std::unique(spans_.begin(), spans_.end(), [&](const Span& a, const Span& b) { return view(a) == view(b); }),
      spans_.end());
  spans_.shrink_to_fit();
}

PathList list_relative_files(fs::FileSystem& file_system, const path& root) {
  PathList list;
  auto status = file_system.stat(root);
  if (!status) return list;
  if (status->type == fs::FileType::kRegular) {
    const path name = root.has_filename() ? root.filename() : root;
    if (!left_out(name.native())) list.add("");
    return list;
  }
  std::string relative;
  if (status->type == fs::FileType::kFolder) walk(file_system, root, relative, list);
  return list;
}

void compare_listings(PathList source, PathList clone, CloneValidation& result) {
  // Both counts are taken before sort_unique, so paths that read alike after UTF-8 replacement
  // still count separately on each side.
  result.source_file_count = source.size();
  source.sort_unique();
  result.clone_file_count = clone.size();
  clone.sort_unique();

  // Both sorted and without repeats: one pass finds the matches and either
  // side's own paths.
  std::size_t s = 0;
  std::size_t c = 0;
  std::uint64_t distinct = 0;
  // Example: source {a, b} and clone {b, c} give a as missing, b as matching and c as extra, so
  // distinct ends at 3.
  while (s < source.size() || c < clone.size()) {
    ++distinct;
    if (c == clone.size() || (s < source.size() && source[s] < clone[c])) {
      keep(result.missing_from_clone, source[s++]);
    } else if (s == source.size() || clone[c] < source[s]) {
      keep(result.extra_on_clone, clone[c++]);
    } else {
      ++result.matching_files;
      ++s;
      ++c;
    }
  }
  // With 2 matches among 3 distinct paths: 2/3 × 10000 = 6666.67, which rounds to 6667, and ÷ 100
  // gives 66.67.
  result.match_percentage =
      distinct == 0
          ? 100.0
          : std::round(static_cast<double>(result.matching_files) / static_cast<double>(distinct) * 10000.0) / 100.0;
  result.is_identical = result.matching_files == distinct;
}

Result<CloneValidation> validate_clone(fs::FileSystem& file_system, std::string_view source_path,
                                       std::string_view clone_path) {
  // The measured time covers the two existence checks as well as both walks.
  const auto start = std::chrono::steady_clock::now();
  if (!file_system.stat(path(source_path))) return Err("Source path does not exist");
  if (!file_system.stat(path(clone_path))) return Err("Clone path does not exist");

  CloneValidation result;
  result.source_path = std::string(source_path);
  result.clone_path = std::string(clone_path);
  PathList source = list_relative_files(file_system, path(source_path));
  PathList clone = list_relative_files(file_system, path(clone_path));
  compare_listings(std::move(source), std::move(clone), result);
  result.validation_time_ms = static_cast<std::uint64_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count());
  return result;
}

}  // namespace velmaris::sync
