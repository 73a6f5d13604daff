#include "core/fs/fault_injecting_file_system.h"

#include <fcntl.h>

#include <cerrno>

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
  file_system.fail_nth(FsOp::kUnlink, 2, EACCES);

  ASSERT_OK(file_system.unlink(temp / "a"));
  auto second = file_system.unlink(temp / "b");
  ASSERT_FALSE(second);
  EXPECT_EQ(second.error().text, "Permission denied (os error 13)");
  EXPECT_EQ(read_test_file(temp / "b"), "B");
  ASSERT_OK(file_system.unlink(temp / "b"));

  const auto calls = file_system.calls();
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[1].first, temp / "b");
  EXPECT_EQ(calls[1].injected_error, EACCES);
  EXPECT_EQ(calls[2].injected_error, 0);
  EXPECT_EQ(file_system.count(FsOp::kUnlink), 3);
}

TEST(FaultInjectingFileSystemTest, FailsByPathAndAlways) {
  TempFolder temp;
  write_test_file(temp / "a", "A");
  FaultInjectingFileSystem file_system;
  file_system.fail_path(FsOp::kLstat, temp / "a", EIO);
  file_system.fail_always(FsOp::kReadFile, ENOSPC);

  EXPECT_EQ(file_system.lstat(temp / "a").error_code(), EIO);
  ASSERT_OK(file_system.lstat(temp.path()));
  EXPECT_EQ(file_system.read_file(temp / "a").error_code(), ENOSPC);
  EXPECT_EQ(file_system.read_file(temp / "a").error_code(), ENOSPC);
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
  EXPECT_EQ(file_system.count(FsOp::kWrite), 4);
  EXPECT_EQ(file_system.calls().back().first, temp / "out");
}

}  // namespace
}  // namespace velmaris::fs
