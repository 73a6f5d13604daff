/*
 * Checks the test file system that wraps real calls. It logs each call with its first path and any
 * injected error, and fails chosen calls by count, by path or always, without touching the disk.
 * It caps read and write sizes to force short transfers, and runs registered actions before a call
 * even when that call then fails. The helpers write_all and read_fully_at are checked to loop
 * until such short transfers are complete.
 */
#include "core/fs/fault_injecting_file_system.h"

#include <fcntl.h>

#include <cerrno>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/assert_ok.h"
#include "support/temp_folder.h"

namespace velmaris::fs {
namespace {

using testing::read_test_file;
using testing::TempFolder;
using testing::write_test_file;

TEST(FaultInjectingFileSystemTest, FailsOnlyTheChosenCallAndLeavesTheDiskAlone) {
  TempFolder temp;
  write_test_file(temp / "a", "A");
  write_test_file(temp / "b", "B");
  FaultInjectingFileSystem file_system;
  // The second unlink is counted from one across all unlink calls; the third call, a retry of b,
  // runs normally.
  file_system.fail_nth(FsOp::kUnlink, 2, EACCES);

  ASSERT_OK(file_system.unlink(temp / "a"));
  auto second = file_system.unlink(temp / "b");
  ASSERT_FALSE(second);
  EXPECT_EQ(second.error().text, "Permission denied (os error 13)");
  // The injected failure left b on disk, so the retry can still remove it.
  EXPECT_EQ(read_test_file(temp / "b"), "B");
  ASSERT_OK(file_system.unlink(temp / "b"));

  const auto calls = file_system.calls();
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[1].first, temp / "b");
  EXPECT_EQ(calls[1].injected_error, EACCES);
  EXPECT_EQ(calls[2].injected_error, 0);
  // The count includes the injected failure, giving three unlinks.
  EXPECT_EQ(file_system.count(FsOp::kUnlink), 3);
}

TEST(FaultInjectingFileSystemTest, FailsByPathAndAlways) {
  TempFolder temp;
  write_test_file(temp / "a", "A");
  FaultInjectingFileSystem file_system;
  file_system.fail_path(FsOp::kLstat, temp / "a", EIO);
  file_system.fail_always(FsOp::kReadFile, ENOSPC);

  EXPECT_EQ(file_system.lstat(temp / "a").error_code(), EIO);
  // fail_path matches only lstat of that exact path, so lstat of the folder succeeds.
  ASSERT_OK(file_system.lstat(temp.path()));
  EXPECT_EQ(file_system.read_file(temp / "a").error_code(), ENOSPC);
  EXPECT_EQ(file_system.read_file(temp / "a").error_code(), ENOSPC);
  // clear_failures drops both the path rule and the always rule.
  file_system.clear_failures();
  ASSERT_OK(file_system.read_file(temp / "a"));
}

TEST(FaultInjectingFileSystemTest, ShortWritesStillWriteEverythingThroughWriteAll) {
  TempFolder temp;
  FaultInjectingFileSystem file_system;
  file_system.set_max_write_size(3);
  auto file = file_system.open(temp / "out", O_WRONLY | O_CREAT | O_EXCL, 0644);
  ASSERT_OK(file);
  ASSERT_OK(write_all(file_system, *file, "0123456789"));
  file->reset();

  EXPECT_EQ(read_test_file(temp / "out"), "0123456789");
  // With writes capped at 3 bytes, 10 bytes take 3+3+3+1, which is four write calls.
  EXPECT_EQ(file_system.count(FsOp::kWrite), 4);
  EXPECT_EQ(file_system.calls().back().first, temp / "out");
}

TEST(FaultInjectingFileSystemTest, ShortReadsStillReadEverythingThroughReadFullyAt) {
  TempFolder temp;
  write_test_file(temp / "in", "0123456789");
  FaultInjectingFileSystem file_system;
  file_system.set_max_read_size(3);
  auto file = file_system.open(temp / "in", O_RDONLY);
  ASSERT_OK(file);

  std::string buffer(8, '\0');
  auto count = read_fully_at(file_system, *file, buffer, 1);
  ASSERT_OK(count);
  EXPECT_EQ(buffer.substr(0, *count), "12345678");
  // Reading 8 bytes from offset 1 with reads capped at 3 takes 3+3+2, which is three reads.
  EXPECT_EQ(file_system.count(FsOp::kReadAt), 3);

  // Past the end: what there is, then nothing.
  count = read_fully_at(file_system, *file, buffer, 7);
  ASSERT_OK(count);
  // From offset 7 only 3 bytes remain, so the count is 3 rather than the buffer's 8.
  EXPECT_EQ(buffer.substr(0, *count), "789");
  count = read_fully_at(file_system, *file, buffer, 10);
  ASSERT_OK(count);
  // Offset 10 is the file's size, so nothing is read and the count is 0 without an error.
  EXPECT_EQ(*count, 0u);
}

TEST(FaultInjectingFileSystemTest, RunsActionsBeforeEachCallEvenAnInjectedFailure) {
  TempFolder temp;
  FaultInjectingFileSystem file_system;
  std::vector<std::string> seen;
  file_system.before(FsOp::kRenameNoReplace, [&](const path& from, const path& to) {
    seen.push_back(from.filename().string() + ">" + to.filename().string());
    write_test_file(to, "made by the action");
  });
  file_system.fail_nth(FsOp::kRenameNoReplace, 2, EXDEV);
  write_test_file(temp / "a", "a");

  // The action creates b first, so the rename without replacing finds b taken and returns EEXIST;
  // the action still runs before the second call, whose injected EXDEV wins.
  EXPECT_EQ(file_system.rename_no_replace(temp / "a", temp / "b").error_code(), EEXIST);
  EXPECT_EQ(file_system.rename_no_replace(temp / "a", temp / "c").error_code(), EXDEV);
  EXPECT_EQ(seen, (std::vector<std::string>{"a>b", "a>c"}));
  // Neither failed rename moved the source.
  EXPECT_EQ(read_test_file(temp / "a"), "a");
}

}  // namespace
}  // namespace velmaris::fs
