#include "organize/reorg/reorg_planning.h"

#include <array>
#include <cstddef>
#include <cstring>
#include <functional>
#include <map>
#include <memory_resource>
#include <optional>
#include <utility>

#include "core/text/unicode.h"
#include "db/profile_db.h"
#include "organize/folder_spelling.h"
#include "organize/karaoke_pairs.h"
#include "organize/organize_paths.h"

namespace velmaris::organize {
namespace {

struct ContentCategory {
  std::string_view folder;
  std::string_view description;
};

// Indexed by Target; phases are made in kPhaseOrder.
enum Target : std::size_t { kVjStreet, kPromoPacks, kKaraoke2, kMusicVideos, kAudioMusic, kTargetCount };

constexpr std::array<ContentCategory, kTargetCount> kCategories{{
    {"VJ Street", "DJ service videos (Clean/Dirty/Extended edits)"},
    {"Promo Packs", "Promo subscription content (Promo Only, Hits HD, etc.)"},
    {"Karaoke 2", "Karaoke videos found outside main karaoke folder"},
    {"Music Videos", "All music videos not tagged as DJ service or promo"},
    {"Audio Music", "Audio-only music files (MP3, FLAC, WAV, etc.)"},
}};

constexpr std::array<Target, kTargetCount> kPhaseOrder{kVjStreet, kKaraoke2, kPromoPacks, kMusicVideos, kAudioMusic};

std::optional<Target> target_of(std::string_view media_type, const std::optional<std::string_view>& content_tag) {
  if (content_tag == "dj_service") return kVjStreet;
  if (content_tag == "promo_pack") return kPromoPacks;
  if (content_tag == "karaoke_video") return kKaraoke2;
  if (media_type == "music_video" && !content_tag) return kMusicVideos;
  if (media_type == "audio") return kAudioMusic;
  return std::nullopt;
}

struct FolderPlan {
  std::vector<PlannedMove> moves;
  std::uint64_t total_bytes = 0;
};

// The name registers of the five folders in one open-addressing table: each
// name planned into a folder, with the size of its first file. A name costs
// a copy into an arena and no allocation of its own.
class NameRegister {
 public:
  NameRegister() : slots_(kInitialSlots) {}

  // The size first registered for `name` in `folder`; registers `size` and
  // answers none when the name is new there.
  std::optional<std::uint64_t> first_size(Target folder, std::string_view name, std::uint64_t size) {
    const std::size_t hash = std::hash<std::string_view>{}(name) ^ (folder * 0x9E3779B97F4A7C15ull);
    for (std::size_t i = hash & (slots_.size() - 1);; i = (i + 1) & (slots_.size() - 1)) {
      const Slot& slot = slots_[i];
      if (slot.entry == 0) break;
      const Entry& entry = entries_[slot.entry - 1];
      if (slot.hash == hash && entry.folder == folder && entry.name == name) return entry.size;
    }
    entries_.push_back(Entry{keep(name), size, folder});
    if (entries_.size() * 4 > slots_.size() * 3) grow();
    place(hash, entries_.size());
    return std::nullopt;
  }

 private:
  static constexpr std::size_t kInitialSlots = 1024;  // a power of two

  struct Entry {
    std::string_view name;  // in names_
    std::uint64_t size = 0;
    Target folder = kVjStreet;
  };
  struct Slot {
    std::size_t hash = 0;
    std::size_t entry = 0;  // index + 1 into entries_; 0 when free
  };

  void place(std::size_t hash, std::size_t entry) {
    std::size_t i = hash & (slots_.size() - 1);
    while (slots_[i].entry != 0) i = (i + 1) & (slots_.size() - 1);
    slots_[i] = Slot{hash, entry};
  }

  // Doubles the table (the entry being added is placed by the caller).
  void grow() {
    std::vector<Slot> old = std::exchange(slots_, std::vector<Slot>(slots_.size() * 2));
    for (const Slot& slot : old) {
      if (slot.entry != 0) place(slot.hash, slot.entry);
    }
  }

  // A copy of `name` that lives as long as the register.
  std::string_view keep(std::string_view name) {
    if (name.empty()) return {};
    void* bytes = names_.allocate(name.size(), 1);
    std::memcpy(bytes, name.data(), name.size());
    return {static_cast<const char*>(bytes), name.size()};
  }

  std::vector<Slot> slots_;
  std::vector<Entry> entries_;
  std::pmr::monotonic_buffer_resource names_;
};

// What a top-level folder decides for every file below it.
struct TopFolder {
  std::string lower;  // lower-cased
  bool excluded = false;
};

// Plans the files one by one, in row order, and makes the plan at the end.
// Holds only what the plan needs: a file that is passed over or already in
// its folder costs no copy.
class Planner {
 public:
  Planner(fs::FileSystem& file_system, std::string_view drive_path, const std::vector<std::string>& excluded_folders,
          KaraokePairs pairs)
      : drive_path_(drive_path), pairs_(std::move(pairs)) {
    excluded_.reserve(excluded_folders.size());
    for (const std::string& entry : excluded_folders) excluded_.push_back(text::to_lower(entry));
    for (std::size_t i = 0; i < kTargetCount; ++i) {
      lower_targets_[i] = text::to_lower(kCategories[i].folder);
      destinations_[i] =
          existing_folder_spelling(file_system, std::string(drive_path) + "/" + std::string(kCategories[i].folder));
    }
  }

  // `path` is the stored path, moved into the plan when the file is planned.
  // A half of an MP3+G pair is karaoke, whatever its own type: no category
  // takes it, so the pair stays together where it is.
  template <class Path>
  void add(std::string_view filename, Path&& path, std::string_view extension, std::uint64_t size,
           std::optional<Target> target) {
    if (!target || pairs_.is_half(path, filename, extension)) return;
    const TopFolder& top = top_folder(top_level_folder(path, drive_path_));
    if (top.excluded) return;
    if (top.lower == lower_targets_[*target]) {
      ++already_organized_;
      return;
    }
    FolderPlan& folder = folders_[*target];
    const CollisionAction action = register_name(*target, filename, size);
    const bool collision = action != CollisionAction::kNone;
    if (collision) ++collisions_;
    folder.total_bytes += size;
    folder.moves.push_back(PlannedMove{std::string(std::forward<Path>(path)), destinations_[*target],
                                       std::string(filename), size, collision, action});
  }

  ReorgPlan finish(std::string_view drive_name, std::string_view scan_id,
                   const std::vector<std::string>& excluded_folders) {
    ReorgPlan plan;
    plan.drive_name = drive_name;
    plan.drive_path = drive_path_;
    plan.scan_id = scan_id;
    plan.excluded_folders = excluded_folders;
    for (Target target : kPhaseOrder) {
      FolderPlan& folder = folders_[target];
      if (folder.moves.empty()) continue;
      const ContentCategory& category = kCategories[target];
      const std::uint64_t count = folder.moves.size();
      plan.summary.target_folders.push_back(
          TargetFolder{std::string(category.folder), std::string(category.description), count, folder.total_bytes});
      plan.summary.total_files_to_move += count;
      plan.summary.total_bytes_to_move += folder.total_bytes;
      plan.phases.push_back(ReorgPhase{"Consolidate " + std::string(category.folder), std::string(category.description),
                                       std::move(folder.moves), count, folder.total_bytes});
    }
    plan.summary.files_already_organized = already_organized_;
    plan.summary.collision_count = collisions_;
    return plan;
  }

 private:
  // Top-level folders repeat over many files: each is lower-cased and tested
  // against the excluded entries once.
  const TopFolder& top_folder(std::string_view name) {
    auto found = top_folders_.find(name);
    if (found != top_folders_.end()) return found->second;
    TopFolder top{text::to_lower(name)};
    for (const std::string& entry : excluded_) {
      if (top.lower.find(entry) != std::string::npos) {
        top.excluded = true;
        break;
      }
    }
    return top_folders_.emplace(std::string(name), std::move(top)).first->second;
  }

  CollisionAction register_name(Target folder, std::string_view name, std::uint64_t size) {
    const std::optional<std::uint64_t> first = names_.first_size(folder, name, size);
    if (!first) return CollisionAction::kNone;
    return *first == size ? CollisionAction::kSkipDuplicate : CollisionAction::kKeepBoth;
  }

  std::string drive_path_;
  KaraokePairs pairs_;
  std::vector<std::string> excluded_;
  std::array<std::string, kTargetCount> lower_targets_;
  std::array<std::string, kTargetCount> destinations_;
  std::array<FolderPlan, kTargetCount> folders_;
  std::map<std::string, TopFolder, std::less<>> top_folders_;
  NameRegister names_;
  std::uint64_t already_organized_ = 0;
  std::uint64_t collisions_ = 0;
};

}  // namespace

ReorgPlan plan_reorganisation(fs::FileSystem& file_system, std::span<db::MediaFileRow> files,
                              std::string_view drive_name, std::string_view drive_path, std::string_view scan_id,
                              const std::vector<std::string>& excluded_folders) {
  KaraokePairs pairs;
  for (const db::MediaFileRow& file : files) pairs.add_graphics(file.path, file.filename, file.extension);
  if (pairs.has_graphics()) {
    for (const db::MediaFileRow& file : files) pairs.add_audio(file.path, file.filename, file.extension);
  }
  Planner planner(file_system, drive_path, excluded_folders, std::move(pairs));
  for (db::MediaFileRow& file : files) {
    if (file.size_bytes < 0) continue;
    planner.add(file.filename, std::move(file.path), file.extension, static_cast<std::uint64_t>(file.size_bytes),
                target_of(file.media_type, file.content_tag));
  }
  return planner.finish(drive_name, scan_id, excluded_folders);
}

Result<ReorgPlan> generate_reorg_plan(fs::FileSystem& file_system, std::string_view scan_id,
                                      std::string_view drive_name, const std::vector<std::string>& excluded_folders) {
  Result<db::Connection> database = db::open_profile_db(drive_name);
  if (!database) return Err(database.error());
  Result<db::Statement> scan = database->prepare("SELECT drive_path FROM scans WHERE id = ?1");
  if (!scan) return Err("Scan not found: {}", scan.error());
  if (Status bound = scan->bind_text(1, scan_id); !bound) return Err("Scan not found: {}", bound.error());
  if (Status found = scan->step_to_row(); !found) return Err("Scan not found: {}", found.error());
  Result<std::string> drive_path = scan->text(0);
  if (!drive_path) return Err("Scan not found: {}", drive_path.error());

  // No ORDER BY: the rows come in the order the scan inserted them, which
  // decides which file of a name keeps it. Each row is planned as it is read:
  // the plan is the same as from a list read first, and a failing step still
  // fails the whole command.
  Result<db::Statement> files = database->prepare(
      "SELECT filename, path, extension, size_bytes, media_type, content_tag"
      " FROM media_files WHERE scan_id = ?1 AND is_corrupt = 0");
  if (!files) return Err("Query error: {}", files.error());
  if (Status bound = files->bind_text(1, scan_id); !bound) return Err("Query error: {}", bound.error());
  Result<KaraokePairs> pairs = read_karaoke_pairs(*database, scan_id);
  if (!pairs) return Err(std::move(pairs.error()));
  Planner planner(file_system, *drive_path, excluded_folders, std::move(*pairs));
  while (true) {
    Result<bool> row = files->step();
    if (!row) return Err("Query error: {}", row.error());
    if (!*row) break;
    // A row that cannot be read, or with a negative size, is passed over.
    Result<db::MediaFileRowView> file = db::read_media_file_row_view(*files);
    if (!file || file->size_bytes < 0) continue;
    planner.add(file->filename, file->path, file->extension, static_cast<std::uint64_t>(file->size_bytes),
                target_of(file->media_type, file->content_tag));
  }
  return planner.finish(drive_name, scan_id, excluded_folders);
}

}  // namespace velmaris::organize
