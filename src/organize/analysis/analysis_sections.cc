/*
 * Derives the organize analysis sections from a scan's rows: junk folders and files to clean up,
 * folders holding only junk names, media whose top-level folder doesn't fit its type, and
 * DJ-service edits of one song spread over several folders. Each function walks the rows in scan
 * order and returns owning records, capping listed items while totals still count every file.
 * cleanup_targets totals each junk root with SortedPaths; scattered_content uses KaraokePairs so a
 * karaoke pair's halves are reported together.
 */
#include "organize/analysis/analysis_sections.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "core/text/ascii_case.h"
#include "core/text/unicode.h"
#include "core/text/white_space.h"
#include "organize/karaoke_pairs.h"
#include "organize/organize_paths.h"
#include "scanner/walker/classification.h"

namespace velmaris::organize {
namespace {

// Caps on how many entries each section lists.
constexpr std::size_t kListedJunkFiles = 50;
constexpr std::size_t kListedScatteredFiles = 100;
constexpr std::size_t kListedSplitSets = 100;

// dj_edit_of tries these in array order and stops at the first one present anywhere in the name,
// so array order, not position in the name, decides the variant.
constexpr std::array<std::string_view, 13> kVariantTags = {
    "(clean)",      "(dirty)",    "(extended)",   "(instrumental)", "(acapella)",    "(remix)",   "(edit)",
    "(radio edit)", "(club mix)", "(quick edit)", "(intro edit)",   "(intro outro)", "(acap out)"};

struct JunkFolderCategory {
  std::string_view category;
  std::string_view description;
  std::vector<std::string_view> patterns;
};

std::uint64_t size_of(const FileRow& file) { return static_cast<std::uint64_t>(file.size_bytes); }

// Paths sorted once, with prefix sums of the sizes, so that the paths that
// begin with a text are one contiguous range found by binary search.
class SortedPaths {
 public:
  // Entries keep views of the rows' paths, so the rows must outlive this object. sums_ gets a
  // leading zero: sizes 5, 7, 3 give 0, 5, 12, 15.
  explicit SortedPaths(const std::vector<const FileRow*>& files) {
    entries_.reserve(files.size());
    for (const FileRow* file : files) entries_.emplace_back(file->path, size_of(*file));
    std::sort(entries_.begin(), entries_.end());
    sums_.resize(entries_.size() + 1);
    for (std::size_t i = 0; i < entries_.size(); ++i) sums_[i + 1] = sums_[i] + entries_[i].second;
  }

  // The number and summed size of the paths that begin with `prefix`.
  std::pair<std::uint64_t, std::uint64_t> below(std::string_view prefix) const {
    // Every path starting with prefix sorts at or after it and those paths are contiguous, so
    // lower_bound gives the start and partition_point the end. Paths /d/$RECYCLE.BIN/a (5),
    // /d/$RECYCLE.BIN/b (7), /d/x (3) and that root give [0, 2): 2 files, sums_[2] - sums_[0] = 12
    // bytes.
    auto first = std::lower_bound(entries_.begin(), entries_.end(), prefix,
                                  [](const auto& entry, std::string_view key) { return entry.first < key; });
    auto last = std::partition_point(first, entries_.end(),
                                     [prefix](const auto& entry) { return entry.first.starts_with(prefix); });
    const auto from = static_cast<std::size_t>(first - entries_.begin());
    const auto to = static_cast<std::size_t>(last - entries_.begin());
    return {to - from, sums_[to] - sums_[from]};
  }

 private:
  std::vector<std::pair<std::string_view, std::uint64_t>> entries_;
  std::vector<std::uint64_t> sums_;  // sums_[i]: the sizes of entries_[0, i), wrapping like every size sum
};

// The extension of a row's file name, as the scan stores it.
std::string extension_of(const FileRow& file) { return scanner::extension_of(file.filename); }

// A cheap first look: whether the name ends in ".cdg", ASCII case ignored
// (no other letter lower-cases to c, d or g).
bool may_be_graphics(const FileRow& file) {
  const std::string_view name = file.filename;
  return name.size() > 4 && text::equals_ignoring_ascii_case(name.substr(name.size() - 4), ".cdg");
}

ScatteredFile scattered_file(const FileRow& file, std::string_view folder) {
  return ScatteredFile{std::string(file.path), std::string(file.filename), std::string(file.media_type), size_of(file),
                       std::string(folder)};
}

}  // namespace

// A file matches when it equals the path or lies below it as a directory; the '/' test keeps
// /d/trash from holding /d/trash2/db. Indexing at path.size() stays in range because a file that
// starts with path and isn't equal to it is longer.
bool holds_any_of(std::string_view path, std::span<const std::string> files) {
  return std::ranges::any_of(files, [path](std::string_view file) {
    return file == path || (file.starts_with(path) && file[path.size()] == '/');
  });
}

// Folder categories come first, one item per distinct junk root, then the name-based file
// categories; a category with nothing found yields no target.
std::vector<CleanupTarget> cleanup_targets(const ScanFiles& files, std::span<const std::string> virtualdj_databases) {
  const std::array<JunkFolderCategory, 2> folder_categories = {{
      {"Windows Artifacts", "$RECYCLE.BIN, System Volume Information", {"$RECYCLE.BIN", "System Volume Information"}},
      {"macOS System Files", ".Trashes, .Spotlight-V100, .fseventsd", {".Trashes", ".Spotlight-V100", ".fseventsd"}},
  }};
  // Whether a junk root is, or holds, one of the databases; each root is
  // looked up once.
  std::unordered_map<std::string_view, bool> keeps_database;
  const auto holds_database = [&](std::string_view root) {
    if (virtualdj_databases.empty()) return false;
    auto [at, added] = keeps_database.try_emplace(root, false);
    if (added) at->second = holds_any_of(root, virtualdj_databases);
    return at->second;
  };
  std::vector<CleanupTarget> targets;
  for (const JunkFolderCategory& category : folder_categories) {
    CleanupTarget target{std::string(category.category), std::string(category.description), {}, 0, 0};
    std::unordered_set<std::string_view> roots;
    // Every root holds one of the category's names, so every path that
    // begins with a root holds it too: the files below the roots are among
    // these.
    std::vector<const FileRow*> matched;
    for (const FileRow& file : files.rows) {
      bool matches = false;
      for (std::string_view pattern : category.patterns) {
        if (file.path.find(pattern) == std::string::npos) continue;
        const std::string_view root = junk_root(file.path, pattern);
        // A root that is or holds one of the given databases is never offered for cleanup.
        if (holds_database(root)) continue;
        matches = true;
        ++target.total_files;
        target.total_bytes += size_of(file);
        // Items keep the order their roots were first met; their counts are filled in after the
        // pass.
        if (roots.insert(root).second) target.items.push_back(CleanupItem{std::string(root), 0, 0});
      }
      if (matches) matched.push_back(&file);
    }
    if (target.items.empty()) continue;
    const SortedPaths sorted(matched);
    // Each root's count and size cover the matched files whose path begins with it, found by
    // binary search instead of a pass over all rows per root.
    for (CleanupItem& item : target.items) std::tie(item.file_count, item.size_bytes) = sorted.below(item.path);
    targets.push_back(std::move(target));
  }

  CleanupTarget windows_junk{"Windows Junk Files", "desktop.ini, Thumbs.db scattered across folders", {}, 0, 0};
  CleanupTarget downloads{"Incomplete Downloads", ".crdownload files (Chrome incomplete downloads)", {}, 0, 0};
  CleanupTarget finder{"macOS .DS_Store Files", "Finder metadata files scattered across all folders", {}, 0, 0};
  for (const FileRow& file : files.rows) {
    if (text::equals_ignoring_ascii_case(file.filename, "desktop.ini") ||
        text::equals_ignoring_ascii_case(file.filename, "thumbs.db")) {
      // Only the first 50 are listed: 53 such files give 50 items plus "... and 3 more", with
      // total 53.
      if (windows_junk.total_files < kListedJunkFiles) {
        windows_junk.items.push_back(CleanupItem{std::string(file.path), 1, size_of(file)});
      }
      ++windows_junk.total_files;
      windows_junk.total_bytes += size_of(file);
    }
    // The name test is case-sensitive; the row's flag catches the rest. Every download is listed,
    // without a cap.
    if (file.filename.ends_with(".crdownload") || file.crdownload_extension) {
      downloads.items.push_back(CleanupItem{std::string(file.path), 1, size_of(file)});
      ++downloads.total_files;
      downloads.total_bytes += size_of(file);
    }
    if (file.filename == ".DS_Store") {
      ++finder.total_files;
      finder.total_bytes += size_of(file);
    }
  }
  if (windows_junk.total_files > kListedJunkFiles) {
    windows_junk.items.push_back(
        CleanupItem{fmt::format("... and {} more", windows_junk.total_files - kListedJunkFiles), 0, 0});
  }
  // .DS_Store files are not listed one by one: a single item names the drive and carries their
  // totals.
  if (finder.total_files > 0) {
    finder.items.push_back(
        CleanupItem{fmt::format("{} (across all folders)", files.drive_path), finder.total_files, finder.total_bytes});
  }
  // After the folder categories come Windows junk files, incomplete downloads and .DS_Store, in
  // that order; empty ones are dropped.
  for (CleanupTarget* target : {&windows_junk, &downloads, &finder}) {
    if (!target->items.empty()) targets.push_back(std::move(*target));
  }
  return targets;
}

std::vector<EmptyFolder> empty_folders(const std::vector<FolderStat>& folders) {
  std::vector<EmptyFolder> empty;
  for (const FolderStat& folder : folders) {
    // A folder qualifies only when only_junk_names is set and it holds at most 3 files.
    if (!folder.only_junk_names || folder.file_count >= 4) continue;
    // Clamped into uint32 range, so a negative depth becomes 0.
    const auto depth = static_cast<std::uint32_t>(std::clamp<std::int64_t>(folder.depth, 0, UINT32_MAX));
    empty.push_back(EmptyFolder{folder.path, depth});
  }
  // Sorted by the byte order of path, so the result doesn't depend on input order.
  std::sort(empty.begin(), empty.end(), [](const EmptyFolder& a, const EmptyFolder& b) { return a.path < b.path; });
  return empty;
}

std::vector<ScatteredGroup> scattered_content(const ScanFiles& files) {
  ScatteredGroup videos{"Video Files Outside Video Folders",
                        "MP4/MPG/AVI/MKV files not in music videos, country, or VJ folders",
                        {"music videos", "country", "vj street", "vjstreet", "top 40"},
                        {},
                        0};
  ScatteredGroup karaoke{"Karaoke Files Outside Karaoke Folder",
                         "ZIP/CDG karaoke files found outside main karaoke/ directory",
                         {"karaoke/"},
                         {},
                         0};
  ScatteredGroup audio{"Audio Files in Odd Locations",
                       "MP3/WMA/M4A files in desktop dumps, downloads, or unsorted folders",
                       {"music", "audio", "mp3"},
                       {},
                       0};
  // Matched as substrings of the lower-cased top-level folder, so "Top 40 Hits" is a video home.
  constexpr std::array<std::string_view, 5> kVideoHomes = {"music videos", "country", "vj street", "vjstreet",
                                                           "top 40"};
  constexpr std::array<std::string_view, 4> kOddAudioPlaces = {"desktop", "thunderbird", "downloads", "assorted"};
  auto contains_any = [](std::string_view text, const auto& words) {
    return std::any_of(words.begin(), words.end(),
                       [text](std::string_view word) { return text.find(word) != std::string_view::npos; });
  };
  // Listing stops at 100 files per group, but total_files counts every one.
  auto add = [](ScatteredGroup& group, const FileRow& file, std::string_view folder) {
    if (group.scattered_files.size() < kListedScatteredFiles)
      group.scattered_files.push_back(scattered_file(file, folder));
    ++group.total_files;
  };

  // The halves of MP3+G pairs (karaoke_pairs.h), by track in row order: a
  // track is karaoke as a whole. It is listed, all its halves together or
  // none of them, with the karaoke files where its first .cdg comes, and its
  // audio is never listed as audio: moving the listed files never parts a
  // pair.
  KaraokePairs pairs;
  // Only .cdg-like names are registered first; audio is looked at only when some graphics exist,
  // so a drive without them skips both pair passes.
  for (const FileRow& file : files.rows) {
    if (may_be_graphics(file)) pairs.add_graphics(file.path, file.filename, extension_of(file));
  }
  std::unordered_map<std::string, std::vector<const FileRow*>> tracks;
  if (pairs.has_graphics()) {
    for (const FileRow& file : files.rows) pairs.add_audio(file.path, file.filename, extension_of(file));
    for (const FileRow& file : files.rows) {
      if (pairs.is_half(file.path, file.filename, extension_of(file))) {
        // Each track key collects all its halves in row order, so add_track can list them
        // together.
        tracks[track_key(file.path, file.filename)].push_back(&file);
      }
    }
  }
  // A track is listed only if all its halves fit under the cap: with 99 files listed, a two-half
  // track is left out but still adds 2 to the total. Erasing it makes a later .cdg of the same
  // track add nothing.
  auto add_track = [&karaoke, &tracks](const FileRow& file, std::string_view folder) {
    const auto track = tracks.find(track_key(file.path, file.filename));
    if (track == tracks.end()) return;  // listed with an earlier .cdg of its name
    const std::vector<const FileRow*>& halves = track->second;
    if (karaoke.scattered_files.size() + halves.size() <= kListedScatteredFiles) {
      for (const FileRow* half : halves) karaoke.scattered_files.push_back(scattered_file(*half, folder));
    }
    karaoke.total_files += halves.size();
    tracks.erase(track);
  };

  // Few distinct top-level folders: lower-case each once.
  std::unordered_map<std::string_view, std::string> lowered;
  for (const FileRow& file : files.rows) {
    const bool is_video = file.media_type == "music_video";
    const bool is_karaoke = file.media_type == "karaoke";
    const bool is_audio = file.media_type == "audio";
    if (!is_video && !is_karaoke && !is_audio) continue;
    const std::string_view folder = top_level_folder(file.path, files.drive_path);
    if (folder.empty()) continue;
    auto found = lowered.find(folder);
    if (found == lowered.end()) found = lowered.emplace(folder, text::to_lower(folder)).first;
    const std::string& lower = found->second;
    // A pair half is known only when graphics exist; otherwise every file counts as kNone.
    const PairHalf half = pairs.has_graphics() && pairs.is_half(file.path, file.filename, extension_of(file))
                              ? pair_half_of(extension_of(file))
                              : PairHalf::kNone;
    if (is_video && !contains_any(lower, kVideoHomes)) add(videos, file, folder);
    if (is_karaoke && lower.find("karaoke") == std::string::npos) {
      // A .cdg half brings its whole track along; every other karaoke file is listed alone.
      if (half == PairHalf::kGraphics) {
        add_track(file, folder);
      } else {
        add(karaoke, file, folder);
      }
    }
    // Audio that is half of a pair never appears among odd-place audio.
    if (is_audio && half == PairHalf::kNone && contains_any(lower, kOddAudioPlaces)) add(audio, file, folder);
  }
  std::vector<ScatteredGroup> groups;
  // Groups come in the order video, karaoke, audio; a group with no files is dropped.
  for (ScatteredGroup* group : {&videos, &karaoke, &audio}) {
    if (group->total_files > 0) groups.push_back(std::move(*group));
  }
  return groups;
}

DjEdit dj_edit_of(std::string_view filename) {
  const std::string lower = text::to_lower(filename);
  DjEdit edit;
  edit.base = lower;
  edit.variant = "unknown";
  // For "Song (Remix) (Clean).mp3" the lower-cased name holds "(clean)", tried before "(remix)",
  // so the base is "song (remix)" and the variant "clean".
  for (std::string_view tag : kVariantTags) {
    const std::size_t at = lower.find(tag);
    if (at == std::string::npos) continue;
    edit.base = text::trim_white_space(std::string_view(lower).substr(0, at));
    std::string_view variant = tag;
    while (!variant.empty() && (variant.front() == '(' || variant.front() == ')')) variant.remove_prefix(1);
    while (!variant.empty() && (variant.back() == '(' || variant.back() == ')')) variant.remove_suffix(1);
    edit.variant = variant;
    break;
  }
  // Without a tag the base still holds the extension, which this strips: "song.mp3" gives base
  // "song" and variant "unknown".
  if (const std::size_t dot = edit.base.rfind('.'); dot != std::string::npos) edit.base.resize(dot);
  return edit;
}

std::vector<SplitDjSet> split_dj_sets(const ScanFiles& files) {
  struct Member {
    const FileRow* file;
    std::string variant;
  };
  std::unordered_map<std::string, std::vector<Member>> by_base;
  // Pointers to map keys stay valid as the map grows, so order records each base's first
  // appearance in the rows.
  std::vector<const std::string*> order;
  for (const FileRow& file : files.rows) {
    if (file.content_tag != "dj_service") continue;
    DjEdit edit = dj_edit_of(file.filename);
    // A name such as "(clean).mp3" leaves an empty base and is skipped.
    if (edit.base.empty()) continue;
    auto [entry, added] = by_base.try_emplace(std::move(edit.base));
    if (added) order.push_back(&entry->first);
    entry->second.push_back(Member{&file, std::move(edit.variant)});
  }

  std::vector<SplitDjSet> sets;
  for (const std::string* base : order) {
    const std::vector<Member>& members = by_base.find(*base)->second;
    if (members.size() < 2) continue;
    std::unordered_set<std::string_view> parents;
    for (const Member& member : members) {
      if (std::optional<std::string_view> parent = parent_folder(member.file->path)) parents.insert(*parent);
    }
    // Two or more files are not enough: they must sit in at least two distinct parent folders.
    if (parents.size() < 2) continue;
    SplitDjSet set;
    set.base_song = *base;
    set.folder_count = parents.size();
    for (const Member& member : members) {
      std::string folder;
      if (std::optional<std::string_view> parent = parent_folder(member.file->path)) {
        std::optional<std::string_view> relative = relative_folder(*parent, files.drive_path);
        // The folder is shown relative to the drive when possible, else as the full parent; it
        // stays empty for a path with no parent.
        folder = relative ? *relative : *parent;
      }
      set.files.push_back(SplitDjFile{std::string(member.file->filename), std::string(member.file->path),
                                      std::move(folder), member.variant});
    }
    sets.push_back(std::move(set));
  }
  // The stable sort keeps first-appearance order among sets spread over equally many folders, and
  // the cut keeps the 100 most spread.
  std::stable_sort(sets.begin(), sets.end(),
                   [](const SplitDjSet& a, const SplitDjSet& b) { return a.folder_count > b.folder_count; });
  if (sets.size() > kListedSplitSets) sets.resize(kListedSplitSets);
  return sets;
}

}  // namespace velmaris::organize
