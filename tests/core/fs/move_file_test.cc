/*
 * Tests move_file against a FaultInjectingFileSystem that records every call and fails the calls a
 * test picks, so each route a move can take is forced in turn: a rename that refuses to replace, a
 * hard link then unlink when that rename's flag is refused, an lstat then plain rename when links
 * are refused too, and a copy across devices. Each case checks the target, the source, and that no
 * temporary name is left in the target folder. Each test gets a fresh fixture with one source file
 * and an empty target folder. The last test uses the real POSIX file system where a second
 * writable device exists.
 */
#include "core/fs/move_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/fs/fault_injecting_file_system.h"
#include "core/fs/posix_file_system.h"
#include "core/fs/temporary_name.h"
#include "support/assert_ok.h"
#include "support/temp_folder.h"

namespace velmaris::fs {
namespace {

using testing::read_test_file;
using testing::TempFolder;
using testing::tree_snapshot;
using testing::write_test_file;

using Snapshot = std::map<std::string, std::string>;

// Bigger than the copy buffer, so a cross-device copy takes several writes.
std::string big_content() {
  // The extra 17 bytes keep the size off any power-of-two boundary, so the last chunk of a copy is
  // a partial one.
  std::string bytes(3 * 1024 * 1024 + 17, '\0');
  // Since 7 and 251 share no factor, the pattern repeats only every 251 bytes, so a chunk written
  // twice or at the wrong offset changes the content.
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7 % 251);
  return bytes;
}

// Whether the failure chosen by a test was really injected (the case reached
// the step it names).
bool was_injected(const FaultInjectingFileSystem& file_system, FsOp op, int error) {
  // A fault set for a step that the move never reaches leaves no call with that error, and a case
  // would then pass without proving anything.
  for (const FsCall& call : file_system.calls()) {
    if (call.op == op && call.injected_error == error) return true;
  }
  return false;
}

class MoveFileTest : public ::testing::Test {
 protected:
  // Source and target differ only in their folder, so each move relocates the file without
  // renaming it.
  path source_file() const { return temp_ / "from" / "song.mp3"; }
  path target_file() const { return temp_ / "to" / "song.mp3"; }

  void SetUp() override {
    // Tests that need other content overwrite this file.
    write_test_file(source_file(), "the only copy");
    // Only the target's folder is made; the target itself is absent unless a test writes it.
    std::filesystem::create_directories(temp_ / "to");
  }

  // A small library: nested folders, an empty folder, a big file and a symlink
  // that points outside the tree (must be copied as a link, not followed).
  path make_tree() {
    const path root = temp_ / "from" / "Library";
    write_test_file(root / "Karaoke" / "a.cdg", "cdg bytes");
    write_test_file(root / "Karaoke" / "a.mp3", "mp3 bytes");
    write_test_file(root / "Video" / "Deep" / "clip.mp4", big_content());
    std::filesystem::create_directories(root / "Empty");
    write_test_file(temp_ / "outside.txt", "outside");
    // Counted from Library/Video, three levels up is temp_, so the link resolves to outside.txt,
    // which lies outside the tree.
    std::filesystem::create_symlink("../../../outside.txt", root / "Video" / "link.txt");
    return root;
  }

  // Names in the target folder that look like our temporaries.
  std::vector<std::string> temporaries_in(const path& folder) const {
    std::vector<std::string> found;
    // Only the top level is listed; a temporary nested deeper is not reported.
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
      if (is_temporary_name(entry.path().filename())) found.push_back(entry.path().string());
    }
    return found;
  }

  TempFolder temp_;
  // Records every call for the count and order checks; it fails nothing until a test sets a fault.
  FaultInjectingFileSystem file_system_;
};

TEST_F(MoveFileTest, MovesAFileAFolderAndASymlinkWithinOneFileSystem) {
  // With no fault set, the first rename without replacing succeeds.
  ASSERT_OK(move_file(file_system_, source_file(), target_file()));
  EXPECT_EQ(read_test_file(target_file()), "the only copy");
  EXPECT_FALSE(std::filesystem::exists(source_file()));

  const path tree = make_tree();
  const Snapshot before = tree_snapshot(tree);
  ASSERT_OK(move_file(file_system_, tree, temp_ / "to" / "Library"));
  EXPECT_EQ(tree_snapshot(temp_ / "to" / "Library"), before);
  EXPECT_FALSE(std::filesystem::exists(tree));

  // A dangling link must still move, so the move has to carry the link itself rather than what it
  // points to.
  std::filesystem::create_symlink("nowhere", temp_ / "from" / "link");
  ASSERT_OK(move_file(file_system_, temp_ / "from" / "link", temp_ / "to" / "link"));
  EXPECT_EQ(std::filesystem::read_symlink(temp_ / "to" / "link"), "nowhere");
}

TEST_F(MoveFileTest, FailsForAMissingSourceOrTargetFolder) {
  EXPECT_ERR(move_file(file_system_, temp_ / "from" / "missing", target_file()),
             "No such file or directory (os error 2)");
  // The target's parent folder is missing, and the source must stay in place.
  EXPECT_ERR(move_file(file_system_, source_file(), temp_ / "nowhere" / "song.mp3"),
             "No such file or directory (os error 2)");
  EXPECT_EQ(read_test_file(source_file()), "the only copy");
}

// Every route a move can take must refuse an existing target and leave both
// files exactly as they were.
TEST_F(MoveFileTest, NeverReplacesAnExistingTargetOnAnyRoute) {
  const struct {
    const char* route;
    std::vector<std::pair<FsOp, int>> failures;  // injected on the first call
  } cases[] = {
      {"rename without replacing", {}},
      {"flag refused (EINVAL): link", {{FsOp::kRenameNoReplace, EINVAL}}},
      {"flag refused (ENOSYS): link", {{FsOp::kRenameNoReplace, ENOSYS}}},
      {"flag refused, no hard links: lstat and rename",
       {{FsOp::kRenameNoReplace, EINVAL}, {FsOp::kLink, EPERM}}},
      {"across devices: copy", {{FsOp::kRenameNoReplace, EXDEV}}},
  };
  // The last case fails both the no-replace rename and the link, which is what pushes the move
  // onto the lstat-and-rename route.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.route);
    // Written again each round because the round ends by removing it.
    write_test_file(target_file(), "someone else's file");
    // A fresh file system per case, so faults and call logs from an earlier route do not carry
    // over.
    FaultInjectingFileSystem file_system;
    for (const auto& [op, error] : c.failures) file_system.fail_nth(op, 1, error);

    EXPECT_ERR(move_file(file_system, source_file(), target_file()), "File exists (os error 17)");
    EXPECT_EQ(read_test_file(source_file()), "the only copy");
    EXPECT_EQ(read_test_file(target_file()), "someone else's file");
    EXPECT_TRUE(temporaries_in(temp_ / "to").empty());
    std::filesystem::remove(target_file());
  }
}

TEST_F(MoveFileTest, FlagRefusedMovesARegularFileByLinkThenUnlink) {
  // EINVAL on the first no-replace rename stands for a file system that refuses the flag.
  file_system_.fail_nth(FsOp::kRenameNoReplace, 1, EINVAL);
  ASSERT_OK(move_file(file_system_, source_file(), target_file()));
  EXPECT_EQ(read_test_file(target_file()), "the only copy");
  EXPECT_FALSE(std::filesystem::exists(source_file()));
  // One link and no plain rename: a regular file takes the link-then-unlink route, and the link
  // itself refuses an existing name.
  EXPECT_EQ(file_system_.count(FsOp::kLink), 1);
  EXPECT_EQ(file_system_.count(FsOp::kRename), 0);
}

TEST_F(MoveFileTest, FlagRefusedUndoesTheLinkWhenTheSourceCannotBeUnlinked) {
  file_system_.fail_nth(FsOp::kRenameNoReplace, 1, EINVAL);
  // Only the source's unlink fails, so removing the new link at the target still works.
  file_system_.fail_path(FsOp::kUnlink, source_file(), EACCES);
  EXPECT_ERR(move_file(file_system_, source_file(), target_file()),
             "Permission denied (os error 13)");
  EXPECT_EQ(read_test_file(source_file()), "the only copy");
  // The link made at the target is taken away again, leaving the file with its single original
  // name.
  EXPECT_FALSE(std::filesystem::exists(target_file()));
}

TEST_F(MoveFileTest, FlagRefusedMovesAFolderByCheckThenRename) {
  const path tree = make_tree();
  const Snapshot before = tree_snapshot(tree);
  file_system_.fail_nth(FsOp::kRenameNoReplace, 1, ENOSYS);
  ASSERT_OK(move_file(file_system_, tree, temp_ / "to" / "Library"));
  EXPECT_EQ(tree_snapshot(temp_ / "to" / "Library"), before);
  EXPECT_FALSE(std::filesystem::exists(tree));
  // No link is attempted for a folder; a single plain rename moves it.
  EXPECT_EQ(file_system_.count(FsOp::kLink), 0);
  EXPECT_EQ(file_system_.count(FsOp::kRename), 1);
}

TEST_F(MoveFileTest, AcrossDevicesCopiesDurablyKeepingModeAndTimesThenRemovesTheSource) {
  const std::string content = big_content();
  write_test_file(source_file(), content);
  // Mode 0640 and two distinct times with nanoseconds, so the copy must carry each over exactly.
  ASSERT_EQ(::chmod(source_file().c_str(), 0640), 0);
  const timespec times[2] = {{1'600'000'000, 5}, {1'500'000'000, 123'456'789}};
  ASSERT_EQ(::utimensat(AT_FDCWD, source_file().c_str(), times, 0), 0);
  // EXDEV on the first rename sends the move onto the copy route.
  file_system_.fail_nth(FsOp::kRenameNoReplace, 1, EXDEV);

  ASSERT_OK(move_file(file_system_, source_file(), target_file()));
  EXPECT_EQ(read_test_file(target_file()), content);
  EXPECT_FALSE(std::filesystem::exists(source_file()));
  EXPECT_TRUE(temporaries_in(temp_ / "to").empty());
  struct stat info;
  ASSERT_EQ(::stat(target_file().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0640u);
  // times[1] is the modification time, and only that one is checked.
  EXPECT_EQ(info.st_mtim.tv_sec, 1'500'000'000);
  EXPECT_EQ(info.st_mtim.tv_nsec, 123'456'789);

  // The copy was fsynced under its temporary name, then the folder after the
  // rename into place, and only then was the source removed.
  std::vector<FsOp> order;
  for (const FsCall& call : file_system_.calls()) {
    if (call.op == FsOp::kSync) {
      // Every file fsync is of the temporary name, never of the final one.
      EXPECT_TRUE(is_temporary_name(call.first.filename())) << call.first;
      order.push_back(call.op);
    }
    // The injected EXDEV call is skipped; only the successful rename into place counts.
    if (call.op == FsOp::kRenameNoReplace && call.injected_error == 0) order.push_back(call.op);
    // Syncs of other folders are ignored.
    if (call.op == FsOp::kSyncFolder && call.first == temp_ / "to") order.push_back(call.op);
    if (call.op == FsOp::kUnlink && call.first == source_file()) order.push_back(call.op);
  }
  EXPECT_EQ(order, (std::vector<FsOp>{FsOp::kSync, FsOp::kRenameNoReplace, FsOp::kSyncFolder,
                                      FsOp::kUnlink}));
}

// A failure at any step of a cross-device file move leaves the source whole
// and neither a temporary nor a (partial) target behind.
TEST_F(MoveFileTest, AcrossDevicesAFailureAtAnyStepLeavesTheSourceWholeAndNoCopy) {
  // Nth counts per operation: open 1 is the source and open 2 the copy; read 2 and write 3 fall in
  // the middle of the big file; rename 2 is the rename into place, because rename 1 is the
  // injected EXDEV.
  const std::string content = big_content();
  const struct {
    const char* step;
    FsOp op;
    int nth;
    int error;
    const char* text;
  } cases[] = {
      {"open the source", FsOp::kOpen, 1, EACCES, "Permission denied (os error 13)"},
      {"create the copy", FsOp::kOpen, 2, ENOSPC, "No space left on device (os error 28)"},
      {"read", FsOp::kRead, 2, EIO, "Input/output error (os error 5)"},
      {"first write", FsOp::kWrite, 1, ENOSPC, "No space left on device (os error 28)"},
      {"write during the copy", FsOp::kWrite, 3, ENOSPC, "No space left on device (os error 28)"},
      {"set the times", FsOp::kSetTimes, 1, EPERM, "Operation not permitted (os error 1)"},
      {"fsync the copy", FsOp::kSync, 1, EIO, "Input/output error (os error 5)"},
      {"rename into place", FsOp::kRenameNoReplace, 2, EACCES, "Permission denied (os error 13)"},
      {"fsync the folder", FsOp::kSyncFolder, 1, EIO, "Input/output error (os error 5)"},
      {"remove the source", FsOp::kUnlink, 1, EACCES, "Permission denied (os error 13)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.step);
    write_test_file(source_file(), content);
    FaultInjectingFileSystem file_system;
    // The EXDEV fault comes first, so every case goes down the copy route before its own fault
    // hits.
    file_system.fail_nth(FsOp::kRenameNoReplace, 1, EXDEV);
    file_system.fail_nth(c.op, c.nth, c.error);

    // Even when only the source's removal fails, the placed copy is taken away again, leaving the
    // source as the only copy.
    EXPECT_ERR(move_file(file_system, source_file(), target_file()), c.text);
    EXPECT_TRUE(was_injected(file_system, c.op, c.error));
    // EXPECT_TRUE keeps a mismatch from printing both multi-megabyte strings.
    EXPECT_TRUE(read_test_file(source_file()) == content);
    // symlink_status, so a dangling link left at the target also counts as left behind.
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(target_file())));
    EXPECT_TRUE(temporaries_in(temp_ / "to").empty());
  }
}

TEST_F(MoveFileTest, AcrossDevicesMovesAFolderTreeWithoutFollowingSymlinks) {
  const path tree = make_tree();
  const Snapshot before = tree_snapshot(tree);
  file_system_.fail_nth(FsOp::kRenameNoReplace, 1, EXDEV);

  ASSERT_OK(move_file(file_system_, tree, temp_ / "to" / "Library"));
  EXPECT_EQ(tree_snapshot(temp_ / "to" / "Library"), before);
  EXPECT_FALSE(std::filesystem::exists(tree));
  // The file the symlink points to is neither moved nor changed.
  EXPECT_EQ(read_test_file(temp_ / "outside.txt"), "outside");
  EXPECT_TRUE(temporaries_in(temp_ / "to").empty());
}

TEST_F(MoveFileTest, AcrossDevicesAFolderFailureLeavesTheSourceTreeWholeAndNoCopy) {
  const struct {
    const char* step;
    FsOp op;
    int nth;
    int error;
  } cases[] = {
      {"create the top folder", FsOp::kCreateFolder, 1, EACCES},
      {"create a nested folder", FsOp::kCreateFolder, 3, ENOSPC},
      {"list a folder", FsOp::kListFolder, 2, EIO},
      {"lstat an entry", FsOp::kLstat, 4, EIO},
      {"write the big file", FsOp::kWrite, 2, ENOSPC},
      {"fsync a file", FsOp::kSync, 2, EIO},
      {"copy the symlink", FsOp::kSymlink, 1, ENOSPC},
      {"fsync a folder", FsOp::kSyncFolder, 2, EIO},
      {"rename into place", FsOp::kRenameNoReplace, 2, EACCES},
      {"fsync the target's folder", FsOp::kSyncFolder, 6, EIO},
  };
  // Built once, since every case must leave it exactly as it was.
  const path tree = make_tree();
  const Snapshot before = tree_snapshot(tree);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.step);
    FaultInjectingFileSystem file_system;
    file_system.fail_nth(FsOp::kRenameNoReplace, 1, EXDEV);
    file_system.fail_nth(c.op, c.nth, c.error);

    // Only failure is checked here, not the error text.
    EXPECT_FALSE(move_file(file_system, tree, temp_ / "to" / "Library"));
    EXPECT_TRUE(was_injected(file_system, c.op, c.error));
    EXPECT_EQ(tree_snapshot(tree), before);
    EXPECT_FALSE(std::filesystem::exists(temp_ / "to" / "Library"));
    EXPECT_TRUE(temporaries_in(temp_ / "to").empty());
  }
}

TEST_F(MoveFileTest, AcrossDevicesAFolderWhoseSourceCannotBeRemovedKeepsEveryFile) {
  const path tree = make_tree();
  const Snapshot before = tree_snapshot(tree);
  file_system_.fail_nth(FsOp::kRenameNoReplace, 1, EXDEV);
  // The first unlink succeeds, so the source tree is already partly removed when the failure
  // comes.
  file_system_.fail_nth(FsOp::kUnlink, 2, EACCES);

  EXPECT_ERR(move_file(file_system_, tree, temp_ / "to" / "Library"),
             "Permission denied (os error 13)");
  // The copy is complete; whatever could not be removed is still in the source.
  EXPECT_EQ(tree_snapshot(temp_ / "to" / "Library"), before);
  // Whatever is left in the source matches its earlier snapshot, so nothing is half-removed;
  // entries may be missing, but an entry not in `before` makes at() throw and fails the test.
  for (const auto& [relative, description] : tree_snapshot(tree)) {
    EXPECT_EQ(before.at(relative), description) << relative;
  }
}

TEST_F(MoveFileTest, AcrossDevicesRefusesWhatCannotBeCopied) {
  ASSERT_EQ(::mkfifo((temp_ / "from" / "pipe").c_str(), 0600), 0);
  // Every rename attempt is refused, so the only way left would be a copy, and a FIFO cannot be
  // copied.
  file_system_.fail_always(FsOp::kRenameNoReplace, EXDEV);
  EXPECT_ERR(move_file(file_system_, temp_ / "from" / "pipe", temp_ / "to" / "pipe"),
             "Invalid cross-device link (os error 18)");
  EXPECT_FALSE(std::filesystem::exists(temp_ / "to" / "pipe"));
  EXPECT_TRUE(std::filesystem::is_fifo(temp_ / "from" / "pipe"));
}

// The real thing, where the machine has a second file system at hand.
TEST_F(MoveFileTest, MovesAcrossRealDevices) {
  const path other_device = "/dev/shm";
  struct stat here, there;
  if (::stat(other_device.c_str(), &there) != 0 || ::stat(temp_.path().c_str(), &here) != 0 ||
      here.st_dev == there.st_dev || ::access(other_device.c_str(), W_OK) != 0) {
    GTEST_SKIP() << "no second writable file system";
  }
  TempFolder unused;  // keeps names unique per run
  const path target_root = other_device / unused.path().filename();
  std::filesystem::create_directory(target_root);
  PosixFileSystem& file_system = PosixFileSystem::instance();

  ASSERT_OK(move_file(file_system, source_file(), target_root / "song.mp3"));
  EXPECT_EQ(read_test_file(target_root / "song.mp3"), "the only copy");
  EXPECT_FALSE(std::filesystem::exists(source_file()));

  const path tree = make_tree();
  const Snapshot before = tree_snapshot(tree);
  ASSERT_OK(move_file(file_system, tree, target_root / "Library"));
  EXPECT_EQ(tree_snapshot(target_root / "Library"), before);
  EXPECT_FALSE(std::filesystem::exists(tree));
  EXPECT_TRUE(temporaries_in(target_root).empty());
  // target_root lies outside any TempFolder, so it is removed by hand.
  std::filesystem::remove_all(target_root);
}

}  // namespace
}  // namespace velmaris::fs
