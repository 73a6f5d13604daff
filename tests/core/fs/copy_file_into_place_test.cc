/*
 * Checks copy_file_replacing and copy_file_under_free_name against the real file system and a
 * fault-injecting one. A copy reproduces the source's bytes and exact permission bits whatever the
 * umask, replaces only a regular file or nothing, and follows links to regular files. It falls
 * back from the kernel range copy to a read/write loop when the kernel refuses. A failure at any
 * stage leaves the target folder as before, with no temporary file, and the free-name variant
 * picks a _dup name instead of replacing anything.
 */
#include "core/fs/copy_file_into_place.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "core/fs/fault_injecting_file_system.h"
#include "core/fs/posix_file_system.h"
#include "support/assert_ok.h"
#include "support/temp_folder.h"

namespace velmaris::fs {
namespace {

using testing::read_test_file;
using testing::TempFolder;
using testing::tree_snapshot;
using testing::write_test_file;

// Bigger than the read/write loop's buffer.
std::string big_content() {
  std::string bytes(3 * 1024 * 1024 + 17, '\0');
  // i * 7 % 251 gives a varying byte pattern, 0, 7, 14 and so on, with a period of 251, so a
  // misordered or repeated chunk changes the content.
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7 % 251);
  return bytes;
}

// Returns the permission bits of the path itself, since lstat does not follow a link; if lstat
// fails, the zero-initialized info yields 0.
std::uint32_t permissions_of(const path& file) {
  struct stat info {};
  ::lstat(file.c_str(), &info);
  return info.st_mode & 07777;
}

class CopyIntoPlaceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(temp_ / "to");
    write_test_file(source(), "new bytes");
    // 0751 is an unusual mode, so a copy that applied default or umask-filtered permissions would
    // show a different value.
    std::filesystem::permissions(source(), std::filesystem::perms(0751));
  }
  path source() const { return temp_ / "from" / "song.mp3"; }
  path target() const { return temp_ / "to" / "song.mp3"; }
  // What the target folder holds (temporary names would show here).
  std::map<std::string, std::string> target_folder() const { return tree_snapshot(temp_ / "to"); }

  TempFolder temp_;
};

TEST_F(CopyIntoPlaceTest, CopiesBytesAndExactPermissionsWhateverTheUmask) {
  // Under umask 077 a new file would lose its group and other bits, so finding 0751 on the target
  // shows the umask does not shape the result.
  const mode_t saved = ::umask(077);
  auto copied = copy_file_replacing(PosixFileSystem::instance(), source(), target());
  ::umask(saved);
  ASSERT_OK(copied);
  // 9 is the length of "new bytes", returned as the count of bytes copied.
  EXPECT_EQ(*copied, 9u);
  EXPECT_EQ(read_test_file(target()), "new bytes");
  EXPECT_EQ(permissions_of(target()), 0751u);
  EXPECT_EQ(target_folder().size(), 1u);
}

TEST_F(CopyIntoPlaceTest, ReplacesOnlyARegularFileAtTheTarget) {
  struct Case {
    const char* name;
    std::function<void(const path&)> make;
    int error;  // 0: replaced
    const char* left;
  };
  // A folder gives EISDIR; a link to a file and a FIFO give EEXIST and stay in place. A nullptr in
  // left means the link's snapshot text is not checked, and the link's target is checked after the
  // loop.
  const std::vector<Case> cases = {
      {"regular file", [](const path& p) { write_test_file(p, "old"); }, 0, "file:new bytes"},
      {"folder", [](const path& p) { std::filesystem::create_directory(p); }, EISDIR, "folder"},
      {"link to a file",
       [this](const path& p) {
         write_test_file(temp_ / "elsewhere", "keep me");
         std::filesystem::create_symlink(temp_ / "elsewhere", p);
       },
       EEXIST, nullptr},
      {"FIFO", [](const path& p) { ::mkfifo(p.c_str(), 0644); }, EEXIST, "other"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The target folder is recreated for each case, so what one case made cannot affect the next.
    std::filesystem::remove_all(temp_ / "to");
    std::filesystem::create_directories(temp_ / "to");
    c.make(target());
    auto copied = copy_file_replacing(PosixFileSystem::instance(), source(), target());
    if (c.error == 0) {
      ASSERT_OK(copied);
    } else {
      ASSERT_FALSE(copied);
      EXPECT_EQ(copied.error_code(), c.error);
    }
    const auto left = target_folder();
    ASSERT_EQ(left.size(), 1u);  // no temporary name stays behind
    if (c.left != nullptr) {
      EXPECT_EQ(left.begin()->second, c.left);
    }
  }
  EXPECT_EQ(read_test_file(temp_ / "elsewhere"), "keep me");
}

TEST_F(CopyIntoPlaceTest, FollowsLinksToFilesAndRefusesWhatIsNotARegularFile) {
  const path fifo = temp_ / "from" / "pipe";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  std::filesystem::create_symlink(fifo, temp_ / "from" / "link-to-pipe");
  std::filesystem::create_symlink(source(), temp_ / "from" / "link-to-song");
  std::filesystem::create_symlink("/dev/zero", temp_ / "from" / "link-to-zero");

  struct Case {
    const char* name;
    int error;
  };
  // Pipes, a link to a pipe and a link to /dev/zero give EINVAL because the resolved source is not
  // a regular file. The link to the song is followed and its bytes are copied, and a missing
  // source gives ENOENT.
  for (const Case& c : std::vector<Case>{{"pipe", EINVAL},
                                         {"link-to-pipe", EINVAL},
                                         {"link-to-zero", EINVAL},
                                         {"link-to-song", 0},
                                         {"missing", ENOENT}}) {
    SCOPED_TRACE(c.name);
    auto copied = copy_file_replacing(PosixFileSystem::instance(), temp_ / "from" / c.name, temp_ / "to" / c.name);
    if (c.error == 0) {
      ASSERT_OK(copied);
      EXPECT_EQ(tree_snapshot(temp_ / "to")[c.name], "file:new bytes");
    } else {
      ASSERT_FALSE(copied);
      EXPECT_EQ(copied.error_code(), c.error);
      // symlink_status makes even a dangling link under the target name count as something left
      // behind.
      EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(temp_ / "to" / c.name)));
    }
  }
  // The error text is the system message followed by the os error number.
  EXPECT_EQ(copy_file_replacing(PosixFileSystem::instance(), temp_ / "from" / "pipe", target()).error().text,
            "Invalid argument (os error 22)");
}

TEST_F(CopyIntoPlaceTest, FallsBackToReadingWhenTheKernelRefusesToCopy) {
  const std::string bytes = big_content();
  write_test_file(source(), bytes);
  // Each of these errors on the first range-copy call must send the copy into the read/write loop,
  // which then has to produce the whole content.
  for (int error : {EXDEV, EINVAL, ENOSYS, EOPNOTSUPP}) {
    SCOPED_TRACE(error);
    // A fresh file system per error, since fail_nth counts calls over the file system's whole
    // life.
    FaultInjectingFileSystem file_system;
    file_system.fail_nth(FsOp::kCopyRange, 1, error);
    auto copied = copy_file_replacing(file_system, source(), target());
    ASSERT_OK(copied);
    EXPECT_EQ(*copied, bytes.size());
    EXPECT_EQ(read_test_file(target()), bytes);
    // More than one write shows the loop ran, in chunks, for content larger than its buffer.
    EXPECT_GT(file_system.count(FsOp::kWrite), 1);
  }
}

TEST_F(CopyIntoPlaceTest, ACopyCutShortLeavesNoFileUnderTheRealName) {
  const std::string bytes = big_content();
  write_test_file(source(), bytes);
  struct Case {
    const char* name;
    std::function<void(FaultInjectingFileSystem&)> inject;
  };
  // Each fault stops the copy at a different stage: during the range copy, during the loop, while
  // setting permissions, and at the final rename.
  const std::vector<Case> cases = {
      {"kernel copy fails after its first chunk",
       [](FaultInjectingFileSystem& f) { f.fail_nth(FsOp::kCopyRange, 2, ENOSPC); }},
      {"second write of the loop fails",
       [](FaultInjectingFileSystem& f) {
         // EXDEV on the first range copy forces the loop, whose second write then fails.
         f.fail_nth(FsOp::kCopyRange, 1, EXDEV);
         f.fail_nth(FsOp::kWrite, 2, ENOSPC);
       }},
      {"permissions cannot be set", [](FaultInjectingFileSystem& f) { f.fail_nth(FsOp::kSetPermissions, 1, EPERM); }},
      {"rename fails", [](FaultInjectingFileSystem& f) { f.fail_nth(FsOp::kRename, 1, ENOSPC); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // An old target must survive as it was, and with no old target the folder must stay empty, so
    // the temporary copy is gone after every failure.
    for (bool old_file : {false, true}) {
      std::filesystem::remove_all(temp_ / "to");
      std::filesystem::create_directories(temp_ / "to");
      if (old_file) write_test_file(target(), "old");
      FaultInjectingFileSystem file_system;
      c.inject(file_system);
      auto copied = copy_file_replacing(file_system, source(), target());
      EXPECT_FALSE(copied);
      if (old_file) {
        EXPECT_EQ(target_folder(), (std::map<std::string, std::string>{{"song.mp3", "file:old"}}));
      } else {
        EXPECT_TRUE(target_folder().empty());
      }
    }
  }
}

TEST_F(CopyIntoPlaceTest, UnderAFreeNameNeverReplacesAnything) {
  FaultInjectingFileSystem file_system;
  write_test_file(temp_ / "to" / "song.mp3", "user's own");
  auto first = copy_file_under_free_name(file_system, source(), temp_ / "to", "song.mp3");
  ASSERT_OK(first);
  EXPECT_EQ(first->target, temp_ / "to" / "song_dup.mp3");
  EXPECT_EQ(first->bytes, 9u);
  auto second = copy_file_under_free_name(file_system, source(), temp_ / "to", "song.mp3");
  ASSERT_OK(second);
  EXPECT_EQ(second->target, temp_ / "to" / "song_dup2.mp3");
  // Passing LIST.txt as the reserved name skips it although it is free, so attempt 1 gives
  // LIST_dup.txt; the taken song.mp3 likewise led to song_dup.mp3 and then song_dup2.mp3.
  auto reserved = copy_file_under_free_name(file_system, source(), temp_ / "to", "LIST.txt", "LIST.txt");
  ASSERT_OK(reserved);
  EXPECT_EQ(reserved->target, temp_ / "to" / "LIST_dup.txt");
  EXPECT_EQ(target_folder(), (std::map<std::string, std::string>{{"song.mp3", "file:user's own"},
                                                                 {"song_dup.mp3", "file:new bytes"},
                                                                 {"song_dup2.mp3", "file:new bytes"},
                                                                 {"LIST_dup.txt", "file:new bytes"}}));
  EXPECT_EQ(file_system.count(FsOp::kRename), 0);  // placed only by renames that never replace
}

}  // namespace
}  // namespace velmaris::fs
