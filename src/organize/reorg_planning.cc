/*
 * Decides which files of a scan move into five consolidated folders at the drive's top level, and
 * groups those moves into phases. generate_reorg_plan reads the scan's drive path and its
 * non-corrupt rows, then hands them to plan_reorganisation. That function classifies each row,
 * drops rows under an excluded top-level folder, counts rows already in their target folder, and
 * marks name collisions per folder. It then emits one phase per receiving folder in kPhaseOrder.
 * Row order matters, because the first row of a name in a folder decides the action for later
 * ones.
 */
#include "organize/reorg_planning.h"

#include <array>
#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <unordered_map>
#include <utility>

#include "core/text/unicode.h"
#include "db/profile_db.h"
#include "dedup/scan_rows.h"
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

// First match wins, so a tagged file never reaches the media-type tests. A music video carrying
// any other tag gets no target and is not planned.
std::optional<Target> target_of(const db::MediaFileRow& file) {
  if (file.content_tag == "dj_service") return kVjStreet;
  if (file.content_tag == "promo_pack") return kPromoPacks;
  if (file.content_tag == "karaoke_video") return kKaraoke2;
  if (file.media_type == "music_video" && !file.content_tag) return kMusicVideos;
  if (file.media_type == "audio") return kAudioMusic;
  return std::nullopt;
}

struct FolderPlan {
  // Keys view the rows' filenames, which stay in the span (only paths are moved out), so they
  // remain valid for the whole loop.
  std::unordered_map<std::string_view, std::uint64_t> first_sizes;  // name -> size of its first file
  std::vector<PlannedMove> moves;
  std::uint64_t total_bytes = 0;
};

// The first file of a name keeps its size. A second 10-byte "a.mp4" after a 10-byte one gets
// "skip_duplicate"; after a 12-byte one it gets "keep_both". Names compare byte for byte, so names
// differing only in case do not collide.
CollisionAction register_name(FolderPlan& folder, std::string_view name, std::uint64_t size) {
  auto [it, inserted] = folder.first_sizes.try_emplace(name, size);
  if (inserted) return CollisionAction::kNone;
  return it->second == size ? CollisionAction::kSkipDuplicate : CollisionAction::kKeepBoth;
}

// Rows read here never reach the uint64 cast in plan_reorganisation with a negative size.
Result<db::MediaFileRow> read_planned_row(const db::Statement& row) {
  Result<db::MediaFileRow> file = db::read_media_file_row(row);
  if (file && file->size_bytes < 0) return Err("negative size");
  return file;
}

}  // namespace

ReorgPlan plan_reorganisation(std::span<db::MediaFileRow> files, std::string_view drive_name,
                              std::string_view drive_path, std::string_view scan_id,
                              const std::vector<std::string>& excluded_folders) {
  // Exclusion is a case-insensitive substring test on the top-level folder: the entry "old"
  // excludes both "Old Music" and "Golden".
  std::vector<std::string> excluded;
  excluded.reserve(excluded_folders.size());
  for (const std::string& entry : excluded_folders) excluded.push_back(text::to_lower(entry));

  std::array<std::string, kTargetCount> lower_targets;
  std::array<std::string, kTargetCount> destinations;
  for (std::size_t i = 0; i < kTargetCount; ++i) {
    lower_targets[i] = text::to_lower(kCategories[i].folder);
    // Spelled exactly as the category name, joined to drive_path with "/".
    destinations[i] = std::string(drive_path) + "/" + std::string(kCategories[i].folder);
  }

  std::array<FolderPlan, kTargetCount> folders;
  std::uint64_t already_organized = 0;
  std::uint64_t collisions = 0;
  // Top-level folders repeat over many files: lower-case each once.
  // Keyed by copies: the rows' paths move into the plan.
  std::map<std::string, std::string, std::less<>> lowered;
  for (db::MediaFileRow& file : files) {
    // Exclusion is tested before the target, so an excluded file is neither planned nor counted as
    // already organised.
    const std::string_view top = top_level_folder(file.path, drive_path);
    auto found = lowered.find(top);
    if (found == lowered.end()) found = lowered.emplace(std::string(top), text::to_lower(top)).first;
    const std::string& lower_top = found->second;

    bool is_excluded = false;
    for (const std::string& entry : excluded) {
      if (lower_top.find(entry) != std::string::npos) {
        is_excluded = true;
        break;
      }
    }
    if (is_excluded) continue;
    const std::optional<Target> target = target_of(file);
    if (!target) continue;
    // Counts only when the top-level folder equals the target's name ignoring case, for example a
    // music video under "music videos".
    if (lower_top == lower_targets[*target]) {
      ++already_organized;
      continue;
    }
    FolderPlan& folder = folders[*target];
    const auto size = static_cast<std::uint64_t>(file.size_bytes);
    const CollisionAction action = register_name(folder, file.filename, size);
    const bool collision = action != CollisionAction::kNone;
    if (collision) ++collisions;
    folder.total_bytes += size;
    // The path is moved into the plan, so the span's rows lose their paths. The filename is copied
    // because the collision map still views it.
    folder.moves.push_back(
        PlannedMove{std::move(file.path), destinations[*target], file.filename, size, collision, action});
  }

  ReorgPlan plan;
  plan.drive_name = drive_name;
  plan.drive_path = drive_path;
  plan.scan_id = scan_id;
  plan.excluded_folders = excluded_folders;
  for (Target target : kPhaseOrder) {
    FolderPlan& folder = folders[target];
    if (folder.moves.empty()) continue;
    const ContentCategory& category = kCategories[target];
    // The count is taken before folder.moves is moved into the phase, so file_count matches the
    // moves.
    const std::uint64_t count = folder.moves.size();
    plan.summary.target_folders.push_back(
        TargetFolder{std::string(category.folder), std::string(category.description), count, folder.total_bytes});
    plan.summary.total_files_to_move += count;
    plan.summary.total_bytes_to_move += folder.total_bytes;
    plan.phases.push_back(ReorgPhase{"Consolidate " + std::string(category.folder), std::string(category.description),
                                     std::move(folder.moves), count, folder.total_bytes});
  }
  // summary.total_phases is left at zero.
  plan.summary.files_already_organized = already_organized;
  plan.summary.collision_count = collisions;
  return plan;
}

Result<ReorgPlan> generate_reorg_plan(std::string_view scan_id, std::string_view drive_name,
                                      const std::vector<std::string>& excluded_folders) {
  std::string drive_path;
  Result<std::vector<db::MediaFileRow>> files;
  {
    // The connection exists only inside this block, so it goes out of scope before planning
    // starts. Any failure here returns before a single row is planned.
    Result<db::Connection> database = db::open_profile_db(drive_name);
    if (!database) return Err(database.error());
    Result<db::Statement> scan = database->prepare("SELECT drive_path FROM scans WHERE id = ?1");
    if (!scan) return Err("Scan not found: {}", scan.error());
    if (Status bound = scan->bind_text(1, scan_id); !bound) return Err("Scan not found: {}", bound.error());
    if (Status found = scan->step_to_row(); !found) return Err("Scan not found: {}", found.error());
    Result<std::string> path = scan->text(0);
    if (!path) return Err("Scan not found: {}", path.error());
    drive_path = std::move(*path);

    // No ORDER BY: the rows come in the order the scan inserted them, which
    // decides which file of a name keeps it.
    files = dedup::read_scan_rows(*database,
                                  "SELECT filename, path, extension, size_bytes, media_type, content_tag"
                                  " FROM media_files WHERE scan_id = ?1 AND is_corrupt = 0",
                                  scan_id, &read_planned_row, "Query error");
  }
  // A failed read of the rows fails the whole plan.
  if (!files) return Err(files.error());
  return plan_reorganisation(*files, drive_name, drive_path, scan_id, excluded_folders);
}

}  // namespace velmaris::organize
