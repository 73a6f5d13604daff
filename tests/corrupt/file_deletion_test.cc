/*
 * Tests delete_file_with_result and delete_corrupt_files on a temporary folder through
 * FaultInjectingFileSystem. The fixture builds a plain file, a symlink with a kept target, a
 * dangling symlink, an empty folder and a file whose unlink fails with EACCES. Each single-path
 * case compares a snapshot of the folder after the call with the snapshot before it minus the
 * names expected to go.
 */
#include "corrupt/file_deletion.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "core/fs/fault_injecting_file_system.h"
#include "support/assert_ok.h"
#include "support/temp_folder.h"

namespace velmaris::corrupt {
namespace {

using testing::tree_snapshot;
using testing::write_test_file;

class FileDeletionTest : public ::testing::Test {
 protected:
  // Runs again for each test, so files deleted in one test exist anew in the next.
  FileDeletionTest() {
    write_test_file(temp_ / "track.mp3", "x");
    write_test_file(temp_ / "target.mp3", "kept");
    std::filesystem::create_symlink("target.mp3", temp_ / "link.mp3");
    std::filesystem::create_symlink("nowhere.mp3", temp_ / "dangling.mp3");
    std::filesystem::create_directory(temp_ / "Empty Folder");
    write_test_file(temp_ / "locked.mp3", "x");
    // Only the unlink of this path is made to fail, with EACCES, so the refusal comes from the
    // file system layer.
    file_system_.fail_path(fs::FsOp::kUnlink, temp_ / "locked.mp3", EACCES);
  }

  std::string at(const char* name) const { return (temp_ / name).string(); }

  testing::TempFolder temp_;
  fs::FaultInjectingFileSystem file_system_;
};

TEST_F(FileDeletionTest, RemovesOnlyTheNameGivenAndNeverAFolder) {
  struct Case {
    const char* name;
    const char* outcome;  // the message, or the error with a leading '!'
    std::vector<const char*> gone;
  };
  // Deleting link.mp3 removes only the link, and target.mp3 stays. A dangling link counts as not
  // found and stays. A folder is refused as not a regular file. The failed unlink returns an error
  // instead of a FileActionResult.
  const Case cases[] = {
      {"track.mp3", "Deleted: ", {"track.mp3"}},
      {"link.mp3", "Deleted: ", {"link.mp3"}},  // the target stays
      {"missing.mp3", "File not found: ", {}},
      {"dangling.mp3", "File not found: ", {}},
      {"Empty Folder", "Not a regular file: ", {}},
      {"locked.mp3", "!Failed to delete file: Permission denied (os error 13)", {}},
  };
  for (const Case& test_case : cases) {
    SCOPED_TRACE(test_case.name);
    auto expected_tree = tree_snapshot(temp_.path());
    // The expected tree is the current one minus only the names this case may delete.
    for (const char* gone : test_case.gone) expected_tree.erase(gone);
    const std::string path = at(test_case.name);

    Result<FileActionResult> deleted = delete_file_with_result(file_system_, path);
    const std::string_view outcome = test_case.outcome;
    if (outcome.starts_with('!')) {
      EXPECT_ERR(deleted, outcome.substr(1));
    } else {
      ASSERT_OK(deleted);
      // Only "Deleted: " counts as success; the message is the prefix followed by the full path,
      // and the path is echoed back.
      EXPECT_EQ(*deleted, (FileActionResult{outcome == "Deleted: ", std::string(outcome) + path, path}));
    }
    EXPECT_EQ(tree_snapshot(temp_.path()), expected_tree);
  }
}

TEST_F(FileDeletionTest, ABatchReportsEachPathInOrder) {
  EXPECT_TRUE(delete_corrupt_files(file_system_, {}).empty());
  // An empty list gives no results. In a batch, each path gives one entry in input order. The
  // failed unlink becomes a false entry carrying its error message, and the paths after it are
  // still handled.
  EXPECT_EQ(delete_corrupt_files(file_system_, {at("missing.mp3"), at("track.mp3"), at("locked.mp3")}),
            (std::vector<FileActionResult>{
                {false, "File not found: " + at("missing.mp3"), at("missing.mp3")},
                {true, "Deleted: " + at("track.mp3"), at("track.mp3")},
                {false, "Failed to delete file: Permission denied (os error 13)", at("locked.mp3")},
            }));
}

}  // namespace
}  // namespace velmaris::corrupt
