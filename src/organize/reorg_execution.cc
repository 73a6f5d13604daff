/*
 * Totals a received plan without touching any file, and carries out one of its phases.
 * execute_reorg_phase takes each move in order through a fixed sequence: source check, duplicate
 * skip, folder creation, target choice, then move_file. Every move ends as moved, skipped or
 * failed, and only a bad phase index fails the whole call.
 */
#include "organize/reorg_execution.h"

#include <string>

#include "core/fs/move_file.h"
#include "core/text/utf8_lossy.h"

namespace velmaris::organize {
namespace {

// "{stem}_alt{.ext}" of the source's own name.
std::string alternative_name(const fs::path& source) {
  // Built from the source path, not the planned filename: "/d/x/Song.mp4" gives "Song_alt.mp4",
  // and "README" gives "README_alt".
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
      // The flag and the two actions are counted separately from each received move, so the
      // figures need not agree for an edited plan.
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
  PhaseResult result;
  result.phase_name = phase.name;
  auto fail = [&result](std::string message) {
    ++result.failed;
    result.errors.push_back(std::move(message));
  };
  for (const PlannedMove& move : phase.moves) {
    const fs::path source(move.source_path);
    // Checked before the action, so a missing "skip_duplicate" source counts as failed, not
    // skipped.
    if (!file_system.stat(source)) {
      fail("Source missing: " + move.filename);
      continue;
    }
    if (move.collision_action == CollisionAction::kSkipDuplicate) {
      ++result.skipped;
      continue;
    }
    const fs::path folder(move.destination_folder);
    if (auto created = file_system.create_folders(folder); !created) {
      fail("Cannot create " + move.destination_folder + ": " + created.error().text);
      continue;
    }
    fs::path target = folder / move.filename;
    // lstat is used, so even a dangling link at the target counts as taken; only one alternative
    // name is tried.
    if (move.collision_action == CollisionAction::kKeepBoth && file_system.lstat(target)) {
      target = folder / alternative_name(source);
    }
    if (Status moved = fs::move_file(file_system, source, target); !moved) {
      fail(move.filename + ": " + moved.error());
      continue;
    }
    ++result.moved;
    // This is the plan's size, not a size read from the disk.
    result.bytes_moved += move.size_bytes;
  }
  return result;
}

}  // namespace velmaris::organize
