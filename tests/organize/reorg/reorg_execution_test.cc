/*
 * Takes a plan made from stored scan rows through a dry-run simulation and then phase-by-phase
 * execution against a real drive folder, checking counts, error strings and the tree left on disk.
 * Each test first calls plan_of, which stores the files in the "Gig" database and points the scan
 * at drive_, so every planned path lies under that folder. Planning and execution both go through
 * a FaultInjectingFileSystem. Tests can therefore make a chosen operation on a chosen path fail
 * with an errno, or run a hook before it, and then compare tree_snapshot of the drive with the
 * expected map.
 */
#include "organize/reorg/reorg_execution.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "core/fs/fault_injecting_file_system.h"
#include "core/json/codec.h"
#include "dedup/dedup_test_fixture.h"
#include "organize/reorg/reorg_planning.h"
#include "support/assert_ok.h"
#include "support/temp_folder.h"

namespace velmaris::organize {
namespace {

using dedup::StoredFile;
using fs::FaultInjectingFileSystem;
using fs::FsOp;
using Tree = std::map<std::string, std::string>;
using velmaris::testing::tree_snapshot;

class ReorgExecutionTest : public dedup::DedupTest {
 protected:
  // The row's size is the byte count of the content, so the sizes in the plan match the file that
  // make_file puts under the drive. The default type "audio" with no tag plans the file into Audio
  // Music.
  StoredFile file(const std::string& relative, const std::string& bytes, const std::string& type = "audio",
                  std::optional<std::string> tag = {}) {
    StoredFile stored{make_file(relative, bytes), bytes.size()};
    stored.media_type = type;
    stored.content_tag = std::move(tag);
    return stored;
  }

  ReorgPlan plan_of(const std::vector<StoredFile>& files) {
    store_files("Gig", "s1", files);
    // The scan's drive_path has to name drive_ before planning, because the plan's paths and its
    // drive check come from the scan.
    exec_on("Gig", "UPDATE scans SET drive_path = '" + drive_.string() + "'");
    Result<ReorgPlan> plan = generate_reorg_plan(file_system_, "s1", "Gig", {});
    // A failed plan records a test failure but still returns an empty plan, so the calling test
    // keeps running and fails on its own checks.
    EXPECT_TRUE(plan.has_value());
    return plan ? *plan : ReorgPlan{};
  }

  // The same instance serves planning and execution, so faults and hooks set by a test reach every
  // file operation of both.
  FaultInjectingFileSystem file_system_;
};

TEST_F(ReorgExecutionTest, DryRunThenEveryPhaseMovesWithoutReplacingAnything) {
  // Audio Music/taken.mp3 is already in place and is not registered as a name in the target
  // folder. So d/taken.mp3 plans with collision none, and only execution meets the clash.
  const ReorgPlan plan = plan_of({
      file("a/song.mp3", "first"),
      file("b/song.mp3", "first"),       // same size: skip_duplicate, stays
      file("c/song.mp3", "longer one"),  // keep_both: song_alt.mp3
      file("d/taken.mp3", "new"),        // "none", but the name is taken in the folder
      file("Audio Music/taken.mp3", "old"),
      file("v/clip.mp4", "video", "music_video", "dj_service"),
  });
  // Totals traced: five moves, being every file but the one already in Audio Music. The bytes are
  // 5+5+10+3 for audio plus 5 for the clip, giving 28. The two collisions are b's skip_duplicate
  // and c's keep_both.
  ReorgSimulation simulation = simulate_reorg(plan);
  EXPECT_EQ(json::write_compact(simulation),
            R"({"total_moves":5,"collisions":2,"skip_duplicates":1,"keep_both":1,"total_bytes":28,)"
            R"("phase_summaries":[{"name":"Consolidate VJ Street","moves":1,"collisions":0,"bytes":5},)"
            R"({"name":"Consolidate Audio Music","moves":4,"collisions":2,"bytes":23}]})");
  // Six folders plus six files make twelve entries, exactly what was written before the
  // simulation.
  EXPECT_EQ(tree_snapshot(drive_).size(), 12u);  // the dry run touched nothing

  Result<PhaseResult> vj = execute_reorg_phase(file_system_, plan, 0);
  ASSERT_OK(vj);
  EXPECT_EQ(json::write_compact(*vj),
            R"({"phase_name":"Consolidate VJ Street","moved":1,"skipped":0,"failed":0,"errors":[],"bytes_moved":5})");
  // a/song.mp3 and c/song.mp3, the latter as song_alt.mp3, move for 5+10=15 bytes, and b/song.mp3
  // is skipped. taken.mp3 fails with EEXIST because the rename never replaces, so the old file
  // stays.
  Result<PhaseResult> audio = execute_reorg_phase(file_system_, plan, 1);
  ASSERT_OK(audio);
  EXPECT_EQ(audio->moved, 2u);
  EXPECT_EQ(audio->skipped, 1u);
  EXPECT_EQ(audio->errors, std::vector<std::string>{"taken.mp3: File exists (os error 17)"});
  EXPECT_EQ(audio->bytes_moved, 15u);
  // Source folders emptied by the moves are left in place.
  EXPECT_EQ(tree_snapshot(drive_), (Tree{{"Audio Music", "folder"},
                                         {"Audio Music/song.mp3", "file:first"},
                                         {"Audio Music/song_alt.mp3", "file:longer one"},
                                         {"Audio Music/taken.mp3", "file:old"},
                                         {"VJ Street", "folder"},
                                         {"VJ Street/clip.mp4", "file:video"},
                                         {"a", "folder"},
                                         {"b", "folder"},
                                         {"b/song.mp3", "file:first"},
                                         {"c", "folder"},
                                         {"d", "folder"},
                                         {"d/taken.mp3", "file:new"},
                                         {"v", "folder"}}));

  // Run again: what moved is gone from its source.
  Result<PhaseResult> again = execute_reorg_phase(file_system_, plan, 1);
  ASSERT_OK(again);
  // Both song moves now report their missing source, the skip still counts, and the taken.mp3
  // clash repeats.
  EXPECT_EQ(again->errors, (std::vector<std::string>{"Source missing: song.mp3", "Source missing: song.mp3",
                                                     "taken.mp3: File exists (os error 17)"}));
  EXPECT_EQ(again->skipped, 1u);
  // The plan holds only phases 0 and 1.
  EXPECT_ERR(execute_reorg_phase(file_system_, plan, 2), "Phase index 2 out of range");
}

TEST_F(ReorgExecutionTest, ACopyAcrossDevicesEndsMovedOrFailsWithTheSourceKept) {
  const ReorgPlan plan = plan_of({file("a/one.mp3", "1111"), file("b/two.mp3", "22"), file("c/three.mp3", "3")});
  for (const char* source : {"a/one.mp3", "b/two.mp3", "c/three.mp3"}) {
    // EXDEV on every no-replace rename forces the copy-then-remove path for all three moves.
    file_system_.fail_path(FsOp::kRenameNoReplace, drive_ / source, EXDEV);
  }
  // The second file's source cannot be removed after its copy.
  file_system_.fail_path(FsOp::kUnlink, drive_ / "b/two.mp3", EACCES);
  Result<PhaseResult> result = execute_reorg_phase(file_system_, plan, 0);
  ASSERT_OK(result);
  // one.mp3 and three.mp3 count as moved, 4+1=5 bytes. The copy of two.mp3 is taken back when its
  // source cannot be unlinked.
  EXPECT_EQ(result->moved, 2u);
  EXPECT_EQ(result->errors, std::vector<std::string>{"two.mp3: Permission denied (os error 13)"});
  EXPECT_EQ(result->bytes_moved, 5u);
  const Tree tree = tree_snapshot(drive_);
  EXPECT_EQ(tree.at("Audio Music/one.mp3"), "file:1111");
  EXPECT_EQ(tree.at("b/two.mp3"), "file:22");
  EXPECT_FALSE(tree.contains("Audio Music/two.mp3"));  // never in two places
  EXPECT_FALSE(tree.contains("a/one.mp3"));
  // The four folders a, b, c and Audio Music, plus the moved one.mp3 and three.mp3 and the kept
  // b/two.mp3.
  EXPECT_EQ(tree.size(), 7u);  // no temporary copy left behind
}

TEST_F(ReorgExecutionTest, AFolderRemovedDuringThePhaseIsMadeAgain) {
  const ReorgPlan plan = plan_of({file("a/one.mp3", "1"), file("a/two.mp3", "22"), file("a/three.mp3", "333")});
  // Another process takes the target folder away, with what it holds,
  // before the second move.
  int renames = 0;
  // The hook runs before each no-replace rename. On the second one it moves the target folder
  // aside together with one.mp3, so that rename finds no Audio Music folder.
  file_system_.before(FsOp::kRenameNoReplace, [&](const fs::path&, const fs::path&) {
    if (++renames == 2) std::filesystem::rename(drive_ / "Audio Music", drive_ / "Taken away");
  });
  Result<PhaseResult> result = execute_reorg_phase(file_system_, plan, 0);
  ASSERT_OK(result);
  // All three count as moved with no error, so the executor made the folder again for two.mp3 and
  // three.mp3.
  EXPECT_EQ(result->moved, 3u);
  EXPECT_TRUE(result->errors.empty());
  EXPECT_EQ(tree_snapshot(drive_), (Tree{{"Audio Music", "folder"},
                                         {"Audio Music/three.mp3", "file:333"},
                                         {"Audio Music/two.mp3", "file:22"},
                                         {"Taken away", "folder"},
                                         {"Taken away/one.mp3", "file:1"},
                                         {"a", "folder"}}));
}

TEST_F(ReorgExecutionTest, AFolderThatCannotBeCreatedFailsEachMove) {
  const ReorgPlan plan = plan_of({file("a/one.mp3", "1"), file("a/two.mp3", "2")});
  // A plain file where the target folder should be makes folder creation fail with ENOTDIR.
  velmaris::testing::write_test_file(drive_ / "Audio Music", "a file in the way");
  Result<PhaseResult> result = execute_reorg_phase(file_system_, plan, 0);
  ASSERT_OK(result);
  // The failure is counted for each move rather than stopping the phase, and the phase still
  // returns a result.
  EXPECT_EQ(result->failed, 2u);
  EXPECT_EQ(result->errors.at(0),
            "Cannot create " + (drive_ / "Audio Music").string() + ": Not a directory (os error 20)");
}

TEST_F(ReorgExecutionTest, AHandEditedPlanMovesNothingOutsideItsDrive) {
  // Eight files give one Audio Music phase with eight moves in file order. Each of moves[1] to
  // moves[7] is broken in one way, while moves[0] stays valid.
  ReorgPlan plan =
      plan_of({file("a/one.mp3", "1"), file("a/two.mp3", "2"), file("a/three.mp3", "3"), file("a/four.mp3", "4"),
               file("a/five.mp3", "5"), file("a/six.mp3", "6"), file("a/seven.mp3", "7"), file("a/eight.mp3", "8")});
  const std::filesystem::path outside = home_ / "Outside";
  velmaris::testing::write_test_file(outside / "secret.mp3", "secret");
  // A symlink inside the drive leading to a folder outside it, so comparing path text alone would
  // let moves[4] through.
  std::filesystem::create_directory_symlink(outside, drive_ / "link_out");
  const std::string drive = drive_.string();
  ASSERT_EQ(plan.phases.size(), 1u);
  std::vector<PlannedMove>& moves = plan.phases[0].moves;
  ASSERT_EQ(moves.size(), 8u);
  // Sources are broken three ways: an absolute path outside, a path that leaves through .., and
  // the drive root itself in moves[6].
  moves[1].source_path = (outside / "secret.mp3").string();
  moves[2].source_path = drive + "/../Outside/secret.mp3";
  // Destinations are broken three ways: outside directly, through the symlink, and through ...
  // Their errors name the destination joined with the filename.
  moves[3].destination_folder = outside.string();
  moves[4].destination_folder = drive + "/link_out/Music";
  // A filename that is not a single plain name gets its own message, not an outside-the-drive one.
  moves[5].filename = "../../six.mp3";
  moves[6].source_path = drive;
  moves[7].destination_folder = drive + "/../Outside";
  const Tree outside_before = tree_snapshot(outside);

  Result<PhaseResult> result = execute_reorg_phase(file_system_, plan, 0);
  ASSERT_OK(result);
  EXPECT_EQ(result->moved, 1u);
  EXPECT_EQ(result->failed, 7u);
  // Errors come in move order, one for each refused move.
  EXPECT_EQ(result->errors, (std::vector<std::string>{
                                "Outside the drive: " + (outside / "secret.mp3").string(),
                                "Outside the drive: " + drive + "/../Outside/secret.mp3",
                                "Outside the drive: " + (outside / "four.mp3").string(),
                                "Outside the drive: " + drive + "/link_out/Music/five.mp3",
                                "Not a plain name: ../../six.mp3",
                                "Outside the drive: " + drive,
                                "Outside the drive: " + drive + "/../Outside/eight.mp3",
                            }));
  EXPECT_EQ(tree_snapshot(outside), outside_before) << "nothing made, moved or removed outside the drive";
  const Tree tree = tree_snapshot(drive_);
  EXPECT_EQ(tree.at("Audio Music/one.mp3"), "file:1");
  // Files whose moves were refused stay where they were.
  for (const char* kept : {"a/two.mp3", "a/three.mp3", "a/four.mp3", "a/five.mp3", "a/six.mp3", "a/seven.mp3"}) {
    EXPECT_TRUE(tree.contains(kept)) << kept;
  }
}

TEST_F(ReorgExecutionTest, APlannedFolderJoinsTheDrivesOwnSpellingOfIt) {
  // The drive already holds a lower-case "music videos" folder, and the planned Music Videos
  // folder matches it regardless of case.
  const ReorgPlan plan =
      plan_of({file("music videos/A - B.mp4", "ab", "music_video"), file("Misc/C - D.mp4", "cd", "music_video")});
  ASSERT_EQ(plan.phases.size(), 1u);
  ASSERT_EQ(plan.phases[0].moves.size(), 1u);
  // The destination takes the drive's existing spelling rather than the planned one.
  EXPECT_EQ(plan.phases[0].moves[0].destination_folder, (drive_ / "music videos").string());
  // A - B.mp4 already lies in that folder, so it counts as organized and only the file from Misc
  // moves.
  EXPECT_EQ(plan.summary.files_already_organized, 1u);
  ASSERT_OK(execute_reorg_phase(file_system_, plan, 0));
  // No second folder with different case is created.
  EXPECT_EQ(tree_snapshot(drive_), (Tree{{"Misc", "folder"},
                                         {"music videos", "folder"},
                                         {"music videos/A - B.mp4", "file:ab"},
                                         {"music videos/C - D.mp4", "file:cd"}}));
}

}  // namespace
}  // namespace velmaris::organize
