#pragma once

// Acting on a reorganisation plan that the page hands back: totalling it
// without touching a file, and carrying out one phase.

#include <cstddef>

#include "core/fs/file_system.h"
#include "core/result.h"
#include "organize/reorg/reorg_records.h"

namespace velmaris::organize {

// simulate_reorg: counts collisions and the two collision actions from the
// moves; copies every other figure from the plan as received. Touches nothing.
ReorgSimulation simulate_reorg(const ReorgPlan& plan);

// execute_reorg_phase: carries out the moves of phase `phase_index`, in plan
// order, each ending as moved, skipped or failed:
//   - a move whose `filename` is not one path component fails with "Not a
//     plain name: {filename}", and one whose source or target
//     (destination_folder/filename) does not pass DriveBounds::check of the
//     plan's `drive_path` with "Outside the drive: {path}", before anything
//     is touched (checked first of all);
//   - a source that stat cannot reach fails with "Source missing: {filename}"
//     (checked first, so a missing "skip_duplicate" file fails);
//   - "skip_duplicate" leaves the file in place (skipped);
//   - the destination folder is created with its parents; failing that,
//     "Cannot create {folder}: {os text}";
//   - the target is folder/filename; a "keep_both" move whose name is taken
//     goes to "{source stem}_alt{.ext}" instead;
//   - the move is move_file's: nothing at the target is ever replaced, a copy
//     happens only across devices, and a source that cannot be removed after
//     its copy fails the move with the copy removed. Any failure reads
//     "{filename}: {os text}" ("{filename}: File exists (os error 17)" for a
//     taken target that has no free name by the rule above).
// `bytes_moved` adds the plan's size of each moved file. Only the phase's
// name and moves are used. Fails only with "Phase index {} out of range",
// before anything is touched.
Result<PhaseResult> execute_reorg_phase(fs::FileSystem& file_system, const ReorgPlan& plan, std::size_t phase_index);

}  // namespace velmaris::organize
