#pragma once

// The records of a reorganisation plan and of what acting on it reports. A
// plan is made by generate_reorg_plan, kept only by the page, and handed back
// whole to simulate_reorg and execute_reorg_phase. Reading a plan back is
// strict: every field of every nested record is required, a field given twice
// fails with "duplicate field `x`", and no value is defaulted or repaired.

#include <cstdint>
#include <string>
#include <vector>

#include "core/json/record.h"

namespace velmaris {

// What execution does about a name that an earlier move of the plan already
// brings into the same folder. Read also as {"keep_both": null}.
enum class CollisionAction { kNone, kSkipDuplicate, kKeepBoth };
VELMARIS_ENUM_NAMED(CollisionAction, (kNone, "none"), (kSkipDuplicate, "skip_duplicate"), (kKeepBoth, "keep_both"));

struct PlannedMove {
  std::string source_path;
  std::string destination_folder;
  std::string filename;
  std::uint64_t size_bytes = 0;
  bool collision = false;
  CollisionAction collision_action = CollisionAction::kNone;
};
VELMARIS_RECORD(PlannedMove, source_path, destination_folder, filename, size_bytes, collision, collision_action);
VELMARIS_REJECT_REPEATED_FIELDS(PlannedMove);

struct ReorgPhase {
  std::string name;  // "Consolidate {folder}"
  std::string description;
  std::vector<PlannedMove> moves;
  std::uint64_t file_count = 0;
  std::uint64_t total_bytes = 0;
};
VELMARIS_RECORD(ReorgPhase, name, description, moves, file_count, total_bytes);
VELMARIS_REJECT_REPEATED_FIELDS(ReorgPhase);

struct TargetFolder {
  std::string name;
  std::string description;
  std::uint64_t file_count = 0;
  std::uint64_t total_bytes = 0;
};
VELMARIS_RECORD(TargetFolder, name, description, file_count, total_bytes);
VELMARIS_REJECT_REPEATED_FIELDS(TargetFolder);

struct ReorgSummary {
  std::uint64_t total_files_to_move = 0;
  std::uint64_t total_bytes_to_move = 0;
  std::uint64_t total_phases = 0;  // always 0 in a generated plan
  std::vector<TargetFolder> target_folders;
  std::uint64_t files_already_organized = 0;
  std::uint64_t collision_count = 0;
};
VELMARIS_RECORD(ReorgSummary, total_files_to_move, total_bytes_to_move, total_phases, target_folders,
                files_already_organized, collision_count);
VELMARIS_REJECT_REPEATED_FIELDS(ReorgSummary);

struct ReorgPlan {
  std::string drive_name;
  std::string drive_path;
  std::string scan_id;
  std::vector<ReorgPhase> phases;
  ReorgSummary summary;
  std::vector<std::string> excluded_folders;  // as the caller gave them
};
VELMARIS_RECORD(ReorgPlan, drive_name, drive_path, scan_id, phases, summary, excluded_folders);
VELMARIS_REJECT_REPEATED_FIELDS(ReorgPlan);

struct PhaseSummary {
  std::string name;
  std::uint64_t moves = 0;  // the phase's file_count as received
  std::uint64_t collisions = 0;
  std::uint64_t bytes = 0;  // the phase's total_bytes as received
};
VELMARIS_RECORD(PhaseSummary, name, moves, collisions, bytes);

struct ReorgSimulation {
  std::uint64_t total_moves = 0;  // the summary's total_files_to_move as received
  std::uint64_t collisions = 0;
  std::uint64_t skip_duplicates = 0;
  std::uint64_t keep_both = 0;
  std::uint64_t total_bytes = 0;  // the summary's total_bytes_to_move as received
  std::vector<PhaseSummary> phase_summaries;
};
VELMARIS_RECORD(ReorgSimulation, total_moves, collisions, skip_duplicates, keep_both, total_bytes, phase_summaries);

struct PhaseResult {
  std::string phase_name;
  std::uint64_t moved = 0;
  std::uint64_t skipped = 0;
  std::uint64_t failed = 0;
  std::vector<std::string> errors;  // one per failed move, in move order
  std::uint64_t bytes_moved = 0;    // the plan's sizes of the moved files
};
VELMARIS_RECORD(PhaseResult, phase_name, moved, skipped, failed, errors, bytes_moved);

}  // namespace velmaris
