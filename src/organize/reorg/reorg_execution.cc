#include "organize/reorg/reorg_execution.h"

#include <optional>
#include <string>
#include <utility>

#include "core/fs/move_file.h"
#include "core/fs/temporary_files.h"
#include "core/text/utf8_lossy.h"
#include "organize/drive_bounds.h"

namespace velmaris::organize {
namespace {

// "{stem}_alt{.ext}" of the source's own name.
std::string alternative_name(const fs::path& source) {
  std::string name = text::utf8_lossy(source.stem().string()) + "_alt";
  if (source.has_extension()) name += text::utf8_lossy(source.extension().string());
  return name;
}

}  // namespace

ReorgSimulation simulate_reorg(const ReorgPlan& plan) {
  ReorgSimulation simulation;
  simulation.total_moves = plan.summary.total_files_to_move;
  simulation.total_bytes = plan.summary.total_bytes_to_move;
  for (const ReorgPhase& phase : plan.phases) {
    PhaseSummary summary{phase.name, phase.file_count, 0, phase.total_bytes};
    for (const PlannedMove& move : phase.moves) {
      if (move.collision) ++summary.collisions;
      if (move.collision_action == CollisionAction::kSkipDuplicate) ++simulation.skip_duplicates;
      if (move.collision_action == CollisionAction::kKeepBoth) ++simulation.keep_both;
    }
    simulation.collisions += summary.collisions;
    simulation.phase_summaries.push_back(std::move(summary));
  }
  return simulation;
}

Result<PhaseResult> execute_reorg_phase(fs::FileSystem& file_system, const ReorgPlan& plan, std::size_t phase_index) {
  if (phase_index >= plan.phases.size()) return Err("Phase index {} out of range", phase_index);
  const ReorgPhase& phase = plan.phases[phase_index];
  const fs::LeftoverSweep sweep;
  PhaseResult result;
  result.phase_name = phase.name;
  auto fail = [&result](std::string message) {
    ++result.failed;
    result.errors.push_back(std::move(message));
  };
  // The destination folder last made sure of. A phase's moves share one
  // folder, so it is created (or found) once, not once per move.
  std::optional<std::string> ready_folder;
  // Steps 3 to 6 of one move: the folder (made with its parents when
  // `make_folder`), the target name, the move that never replaces.
  auto move_into = [&](const PlannedMove& move, const fs::path& source, const fs::path& folder,
                       bool make_folder) -> Status {
    if (make_folder) {
      ready_folder.reset();
      if (auto created = file_system.create_folders(folder); !created) {
        return Err("Cannot create " + move.destination_folder + ": " + created.error().text);
      }
      ready_folder = move.destination_folder;
    }
    fs::path target = folder / move.filename;
    if (move.collision_action == CollisionAction::kKeepBoth && file_system.lstat(target)) {
      target = folder / alternative_name(source);
    }
    if (Status moved = fs::move_file(file_system, source, target); !moved) {
      return Err(move.filename + ": " + moved.error());
    }
    return Ok();
  };
  const DriveBounds bounds(file_system, plan.drive_path);
  for (const PlannedMove& move : phase.moves) {
    // A plan comes back from the page and may have been edited: each move is
    // checked before anything, its folder included, is touched.
    Status usable = check_plain_name(move.filename);
    if (usable) usable = bounds.check(move.source_path);
    if (usable) usable = bounds.check((fs::path(move.destination_folder) / move.filename).native());
    if (!usable) {
      fail(std::move(usable.error()));
      continue;
    }
    const fs::path source(move.source_path);
    // One look for a plain file; a link is missing when it leads nowhere.
    const auto kind = file_system.lstat(source);
    if (!kind || (kind->type == fs::FileType::kSymlink && !file_system.stat(source))) {
      fail("Source missing: " + move.filename);
      continue;
    }
    if (move.collision_action == CollisionAction::kSkipDuplicate) {
      ++result.skipped;
      continue;
    }
    // A source that is not a plain file (a link, a folder the plan names)
    // may change what the folders found inside so far lead to once moved.
    const bool plain_file = kind->type == fs::FileType::kRegular;
    const fs::path folder(move.destination_folder);
    const bool folder_assumed = ready_folder == move.destination_folder;
    Status moved = move_into(move, source, folder, !folder_assumed);
    // A failed move leaves everything as it was: when the folder taken for
    // granted is gone, it is made again and the move made as if for the
    // first time.
    if (!moved && folder_assumed) {
      auto status = file_system.stat(folder);
      if (!status || status->type != fs::FileType::kFolder) moved = move_into(move, source, folder, true);
    }
    if (!moved) {
      fail(std::move(moved.error()));
      continue;
    }
    if (!plain_file) bounds.forget();
    ++result.moved;
    result.bytes_moved += move.size_bytes;
  }
  return result;
}

}  // namespace velmaris::organize
