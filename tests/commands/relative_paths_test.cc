// Every command that writes, moves, deletes or makes a folder refuses a
// relative path for it before doing anything: nothing is made, moved or
// removed in the working folder it would otherwise be taken from.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>

#include "commands/command_test_fixture.h"
#include "support/assert_ok.h"
#include "support/temp_folder.h"

namespace velmaris::commands {
namespace {

using testing::tree_snapshot;
using testing::write_test_file;

// SetUp writes, under work_, the files each relative argument would name if resolved from the
// current directory, then makes work_ the current directory; TearDown puts it back. source_ holds
// an absolute source file for calls that mix absolute and relative paths.
class RelativePathsTest : public CommandTest {
 protected:
  void SetUp() override {
    CommandTest::SetUp();
    // What each relative argument names, should it be taken from here.
    write_test_file(work_ / "%" / "junk.tmp", "junk");
    write_test_file(work_ / "%" / "Old" / "old.mp3", "old");
    write_test_file(work_ / "%" / "loose.mp3", "loose");
    write_test_file(work_ / "rel.mp3", "corrupt");
    write_test_file(work_ / "rel-flat" / "sub" / "x.mp3", "x");
    write_test_file(work_ / "rel-meta" / "._x.mp3", "fork");
    std::filesystem::create_directories(work_ / "rel-empty");
    write_test_file(source_ / "a.mp3", "abc");
    std::filesystem::create_directories(home_ / "empty");
    // The current directory belongs to the whole process, so it is saved here and restored in
    // TearDown.
    saved_ = std::filesystem::current_path();
    std::filesystem::current_path(work_);
  }
  void TearDown() override {
    // Restored before the base teardown, so the process leaves the test with the current directory
    // it had before SetUp.
    std::filesystem::current_path(saved_);
    CommandTest::TearDown();
  }

  // Wraps a path in quotes to form a JSON string, without escaping it.
  static std::string text(const std::filesystem::path& path) { return "\"" + path.string() + "\""; }

  // The names below `root`, links not followed.
  static std::set<std::string> names_below(const std::filesystem::path& root) {
    // Relative names in a set, so two walks of an unchanged tree compare equal whatever order the
    // iterator yields.
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
      names.insert(entry.path().lexically_relative(root).string());
    }
    return names;
  }

  const std::filesystem::path work_ = home_ / "work";
  const std::filesystem::path source_ = home_ / "source";
  std::filesystem::path saved_;
};

TEST_F(RelativePathsTest, AreRefusedBeforeAnythingIsDone) {
  const std::string source = text(source_);
  const std::string file = text(source_ / "a.mp3");
  // A loose-file record for %/loose.mp3, a file SetUp created in work_.
  const std::string loose = R"({"filename":"loose.mp3","path":"%/loose.mp3","size_bytes":5,"extension":"mp3",)"
                            R"("suggested_folder":"Audio"})";
  // A plan whose drive_path and move paths are relative, so execute_reorg_phase must refuse it on
  // "%".
  const std::string plan =
      R"({"drive_name":"D","drive_path":"%","scan_id":"s","phases":[{"name":"p","description":"d","moves":[)"
      R"({"source_path":"%/loose.mp3","destination_folder":"%/Audio","filename":"loose.mp3","size_bytes":5,)"
      R"("collision":false,"collision_action":"none"}],"file_count":1,"total_bytes":5}],"summary":)"
      R"({"total_files_to_move":1,"total_bytes_to_move":5,"total_phases":0,"target_folders":[],)"
      R"("files_already_organized":0,"collision_count":0},"excluded_folders":[]})";
  // Several cases put an absolute path before the relative one, for example a valid first move in
  // bulk_move_files or home_/empty in delete_empty_folders. The refusal must name the later path,
  // and the earlier one must be left untouched.
  const struct {
    const char* command;
    std::string args;
    const char* refused;  // the path the rejection names
  } cases[] = {
      {"clone_drive", R"({"source":)" + source + R"(,"destination":"rel-clone","skipExisting":false})", "rel-clone"},
      {"merge_drives", R"({"sources":[)" + source + R"(],"destination":"rel-merge","skipDuplicates":false})",
       "rel-merge"},
      {"sync_start", R"({"source":)" + source + R"(,"destination":"rel-sync"})", "rel-sync"},
      {"build_sync_package",
       R"({"sourceScanId":"s","sourceDriveName":"A","sourceDrivePath":"/","targetScanId":"t",)"
       R"("targetDriveName":"B","outputPath":"rel-pkg"})",
       "rel-pkg"},
      // No default folder for a package: the empty path names none.
      {"build_sync_package",
       R"({"sourceScanId":"s","sourceDriveName":"A","sourceDrivePath":"/","targetScanId":"t",)"
       R"("targetDriveName":"B","outputPath":""})",
       ""},
      {"generate_songbook",
       R"({"scanId":"s","driveName":"D","companyName":"","phone":"","website":"","outputPath":"rel-book.html"})",
       "rel-book.html"},
      {"export_drive_profile", R"({"scanId":"s","driveName":"D","outputPath":"rel-profile.json"})", "rel-profile.json"},
      {"fix_virtualdj_paths", R"({"drivePath":"%","pathMappings":[]})", "%"},
      {"run_drive_speed_test", R"({"drivePath":"."})", "."},
      {"run_wizard_scan", R"({"drivePath":"%","includeSpeedTest":true})", "%"},
      {"wizard_remove_junk", R"({"drivePath":"%","paths":["%/junk.tmp"]})", "%"},
      {"wizard_delete_folders", R"({"drivePath":"%","paths":["%/Old"]})", "%"},
      {"wizard_move_loose_files", R"({"drivePath":"%","files":[)" + loose + "]}", "%"},
      {"wizard_merge_similar", R"({"drivePath":"%","folderPaths":["%/Old"],"targetName":"New"})", "%"},
      {"wizard_rename_folder", R"({"drivePath":"%","oldPath":"%/Old","newName":"New"})", "%"},
      {"wizard_undo_last", R"({"drivePath":"%"})", "%"},
      {"apply_folder_template", R"({"scanId":"s","driveName":"D","drivePath":"%","templateId":"by_artist"})", "%"},
      {"execute_reorg_phase", R"({"plan":)" + plan + R"(,"phaseIndex":0})", "%"},
      {"bulk_move_files", R"({"moves":[{"source_path":"%/loose.mp3","destination_folder":)" + text(home_) + "}]}",
       "%/loose.mp3"},
      {"bulk_move_files",
       R"({"moves":[{"source_path":)" + file + R"(,"destination_folder":)" + text(home_) + R"(},{"source_path":)" +
           file + R"(,"destination_folder":"rel-moved"}]})",
       "rel-moved"},
      {"move_scattered_files", R"({"moves":[{"source_path":)" + file + R"(,"destination_folder":"rel-moved"}]})",
       "rel-moved"},
      {"move_duplicate_files", R"({"moves":[[)" + file + R"(,"rel-dupes"]]})", "rel-dupes"},
      {"move_duplicate_files", R"({"moves":[["rel.mp3",)" + text(home_ / "dupes") + "]]}", "rel.mp3"},
      {"flatten_folder", R"({"folderPath":"rel-flat"})", "rel-flat"},
      {"clean_metadata_files", R"({"drivePath":"rel-meta"})", "rel-meta"},
      {"delete_empty_folders", R"({"paths":[)" + text(home_ / "empty") + R"(,"rel-empty"]})", "rel-empty"},
      {"delete_corrupt_file", R"({"filePath":"rel.mp3"})", "rel.mp3"},
      {"delete_corrupt_files", R"({"filePaths":[)" + file + R"(,"rel.mp3"]})", "rel.mp3"},
      {"quarantine_file", R"({"filePath":"rel.mp3"})", "rel.mp3"},
      {"quarantine_files", R"({"filePaths":[)" + file + R"(,"rel.mp3"]})", "rel.mp3"},
      {"restore_quarantined_file", R"({"quarantinePath":"rel.mp3"})", "rel.mp3"},
  };
  // Taken once to check the end state of work_ after every case has run.
  const auto work_before = tree_snapshot(work_);
  const std::set<std::string> home_before = names_below(home_);
  for (const auto& test_case : cases) {
    SCOPED_TRACE(test_case.command + (" " + test_case.args));
    // Taken per case, so a change can be traced to the call that made it.
    const std::set<std::string> before = names_below(home_);
    const Result<std::string> answer = call(test_case.command, test_case.args);
    // A success becomes "answered ..." text, which can never equal the expected refusal, so any
    // case that runs fails here.
    EXPECT_EQ(answer ? "answered " + *answer : answer.error(),
              std::string("Not an absolute path: ") + test_case.refused);
    // Nothing made, moved or removed, in the working folder or elsewhere
    // (not even for the absolute paths of a refused call), and no store of
    // the data folder written.
    EXPECT_EQ(names_below(home_), before);
  }
  // work_ is compared as a whole snapshot; the loop above only compares names under home_.
  EXPECT_EQ(tree_snapshot(work_), work_before);
  EXPECT_EQ(names_below(home_), home_before);
}

}  // namespace
}  // namespace velmaris::commands
