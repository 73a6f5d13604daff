#include "core/fs/temporary_files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <latch>
#include <map>
#include <optional>
#include <string>
#include <thread>

#include "core/fs/copy_file_into_place.h"
#include "core/fs/fault_injecting_file_system.h"
#include "core/fs/posix_file_system.h"
#include "core/fs/rename_without_replacing.h"
#include "core/fs/temporary_name.h"
#include "support/assert_ok.h"
#include "support/child_process.h"
#include "support/temp_folder.h"

namespace velmaris::fs {
namespace {

using testing::TempFolder;
using testing::tree_snapshot;
using testing::write_test_file;
using Snapshot = std::map<std::string, std::string>;

constexpr const char* kSuffix = ".velmaris-tmp-0123456789abcdef";

TEST(TemporaryNameTest, OnlyTheExactFormOfOurTemporaryNames) {
  struct Case {
    std::string name;
    bool ours;
  };
  const Case cases[] = {
      {std::string(".a.mp3") + kSuffix, true},
      {std::string(".schedule.json") + kSuffix, true},
      {std::string(".x") + kSuffix, true},
      {".a.mp3.velmaris-tmp-XYZ", false},
      {".a.mp3.velmaris-tmp-0123456789ABCDEF", false},
      {".a.mp3.velmaris-tmp-0123456789abcde", false},
      {".a.mp3.velmaris-tmp-0123456789abcdef0", false},
      {std::string(".a.mp3") + kSuffix + ".part", false},
      {std::string("a.mp3") + kSuffix, false},
      {std::string("a") + kSuffix, false},
      {kSuffix, false},  // no name at all
      {".a.mp3.velmaris-tmp", false},
      {".a.mp3", false},
      {"", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(is_temporary_name(c.name), c.ours);
    EXPECT_EQ(is_temporary_name(path("/some/folder") / c.name), c.ours);
  }
  for (const std::string& name : {std::string("song.mp3"), std::string("schedule.json"), std::string(250, 'x')}) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(is_temporary_name(temporary_sibling(path("/f") / name)));
    // A download's name is hidden beside its target too, but never ours.
    const path download = download_sibling(path("/f") / name);
    EXPECT_EQ(download.parent_path(), path("/f"));
    EXPECT_TRUE(download.filename().string().starts_with("."));
    EXPECT_FALSE(is_temporary_name(download)) << download;
  }
}

TEST(TemporaryNameTest, APathPassesThroughOursWhereAnyComponentIsOurs) {
  const std::pair<std::string, bool> cases[] = {
      {"/m/.Live.velmaris-tmp-0123456789abcdef/1.mp3", true},
      {"/m/.Live.velmaris-tmp-0123456789abcdef", true},
      {".a.mp3.velmaris-tmp-0123456789abcdef", true},
      {"Pop/.b.velmaris-tmp-0123456789abcdef/Deep/2.mp3", true},
      {"/m/.Live.velmaris-tmp-XYZ/1.mp3", false},
      {"/m/Live.velmaris-tmp-0123456789abcdef/1.mp3", false},
      {"/m/.Live.velmaris-tmp-0123456789abcdef.mp3/1.mp3", false},
      {"/m/Live/1.mp3", false},
      {"", false},
  };
  for (const auto& [text, ours] : cases) {
    SCOPED_TRACE(text);
    EXPECT_EQ(passes_through_temporary_name(text), ours);
  }
}

// Runs `work` in a child process with a mount namespace of its own (and a
// user namespace where the test is not run as root), so that its mounts are
// seen by nothing else and go with it; returns what `work` returned, or
// "skip: …" where such namespaces are refused.
std::string in_mount_namespace(const std::function<std::string()>& work) {
  const uid_t uid = ::getuid();
  const gid_t gid = ::getgid();
  const testing::ChildOutcome outcome = testing::run_in_child([&](int out) {
    const auto write_id_map = [](const char* file, const std::string& text) {
      std::ofstream map(file);
      map << text;
      map.close();
      return !map.fail();
    };
    std::string report;
    if (uid == 0 ? ::unshare(CLONE_NEWNS) != 0 : ::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) {
      report = std::string("skip: unshare: ") + std::strerror(errno);
    } else if (uid != 0 && (!write_id_map("/proc/self/setgroups", "deny") ||
                            !write_id_map("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") ||
                            !write_id_map("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1"))) {
      report = "skip: id maps";
    } else if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
      report = std::string("skip: private mounts: ") + std::strerror(errno);
    } else {
      report = work();
    }
    testing::write_all_to(out, report);
    return 0;
  });
  if (outcome.status == -1 || !WIFEXITED(outcome.status) || WEXITSTATUS(outcome.status) != 0) {
    return "child failed: " + outcome.output;
  }
  return outcome.output;
}

class LeftoversTest : public ::testing::Test {
 protected:
  path folder() const { return temp_ / "folder"; }
  path leftover(const std::string& name) const { return folder() / ("." + name + kSuffix); }
  TempFolder temp_;
};

// What a killed copy or move leaves is removed, a folder with everything in
// it; everything that only resembles it, and a temporary file or folder
// still being written, stays.
TEST_F(LeftoversTest, RemovesOnlyUnlockedFilesAndFoldersOfOurExactForm) {
  write_test_file(leftover("a.mp3"), std::string(5000, 'a'));
  write_test_file(leftover("schedule.json"), "");
  write_test_file(leftover("Album") / "Disc 1" / "1.mp3", "half an album");
  std::filesystem::create_directories(leftover("Empty"));
  write_test_file(folder() / ".a.mp3.velmaris-tmp-XYZ", "wrong suffix");
  write_test_file(folder() / (std::string("a") + kSuffix), "no leading dot");
  write_test_file(folder() / ".Album.velmaris-tmp-XYZ" / "1.mp3", "the user's folder");
  write_test_file(folder() / "a.mp3", "the user's song");
  write_test_file(temp_ / "elsewhere.mp3", "a link's target");
  std::filesystem::create_symlink(temp_ / "elsewhere.mp3", leftover("link"));
  std::filesystem::create_directories(temp_ / "Outside");
  std::filesystem::create_directory_symlink(temp_ / "Outside", leftover("folder link"));
  ASSERT_EQ(::mkfifo(leftover("pipe").c_str(), 0644), 0);
  write_test_file(folder() / "Sub" / (".deep.mp3" + std::string(kSuffix)), "below the folder");

  auto writing = create_temporary_beside(PosixFileSystem::instance(), folder() / "b.mp3", 0644);
  ASSERT_OK(writing);
  auto moving = create_temporary_folder_beside(PosixFileSystem::instance(), folder() / "Live", 0755);
  ASSERT_OK(moving);
  write_test_file(moving->name / "1.mp3", "a move on its way");
  const Snapshot before = tree_snapshot(folder());

  EXPECT_EQ(remove_temporary_leftovers(PosixFileSystem::instance(), folder()), 4u);
  Snapshot expected = before;
  const std::string album = leftover("Album").filename();
  for (const std::string& gone :
       {leftover("a.mp3").filename().string(), leftover("schedule.json").filename().string(), album, album + "/Disc 1",
        album + "/Disc 1/1.mp3", leftover("Empty").filename().string()}) {
    ASSERT_EQ(expected.erase(gone), 1u) << gone;
  }
  EXPECT_EQ(tree_snapshot(folder()), expected);
  EXPECT_EQ(testing::read_test_file(temp_ / "elsewhere.mp3"), "a link's target");
  EXPECT_TRUE(std::filesystem::is_directory(temp_ / "Outside"));

  // Once their writers are done with them (killed), they are leftovers too.
  writing->file.reset();
  writing->hold.release();
  moving->lock.reset();
  moving->hold.release();
  EXPECT_EQ(remove_temporary_leftovers(PosixFileSystem::instance(), folder()), 2u);
  EXPECT_FALSE(std::filesystem::exists(writing->name));
  EXPECT_FALSE(std::filesystem::exists(moving->name));
  EXPECT_EQ(remove_temporary_leftovers(PosixFileSystem::instance(), temp_ / "missing"), 0u);
}

TEST_F(LeftoversTest, AFileSystemWithoutLocksKeepsEverything) {
  write_test_file(leftover("a.mp3"), "a");
  FaultInjectingFileSystem file_system;
  file_system.fail_always(FsOp::kTryLock, ENOLCK);
  EXPECT_EQ(remove_temporary_leftovers(file_system, folder()), 0u);
  EXPECT_TRUE(std::filesystem::exists(leftover("a.mp3")));

  // Its writers go on unlocked.
  auto created = create_temporary_beside(file_system, folder() / "b.mp3", 0644);
  ASSERT_OK(created);
  EXPECT_TRUE(std::filesystem::exists(created->name));
}

// A sweep that takes a new temporary file's or folder's lock between its
// creation and its maker's lock removes it; the maker then takes another
// name, which it holds: a sweep leaves that one.
TEST_F(LeftoversTest, ATemporaryLostToASweepIsMadeAgainUnderAnotherName) {
  struct Case {
    const char* name;
    std::function<FsResult<path>(FileSystem&, File& held)> make;
    FsOp creation;  // the call that creates it
    const char* kind;
  };
  const Case cases[] = {
      {"a file",
       [&](FileSystem& file_system, File& held) -> FsResult<path> {
         auto created = create_temporary_beside(file_system, folder() / "b.mp3", 0644);
         if (!created) return std::unexpected(created.error());
         held = std::move(created->file);
         return created->name;
       },
       FsOp::kOpen, "file:"},
      {"a folder",
       [&](FileSystem& file_system, File& held) -> FsResult<path> {
         auto created = create_temporary_folder_beside(file_system, folder() / "Live", 0755);
         if (!created) return std::unexpected(created.error());
         held = std::move(created->lock);
         return created->name;
       },
       FsOp::kCreateFolder, "folder"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(folder());
    std::filesystem::create_directories(folder());
    FaultInjectingFileSystem file_system;
    int sweeps = 0;
    file_system.before(FsOp::kTryLock, [&](const path&, const path&) {
      if (++sweeps == 1) {
        EXPECT_EQ(remove_temporary_leftovers(PosixFileSystem::instance(), folder()), 1u);
      }
    });
    File held;
    auto created = c.make(file_system, held);
    ASSERT_OK(created);
    EXPECT_EQ(file_system.count(c.creation), 2);
    EXPECT_TRUE(is_temporary_name(*created));
    EXPECT_EQ(tree_snapshot(folder()), (Snapshot{{created->filename().string(), c.kind}}));
    // Held by its maker: a sweep leaves it.
    EXPECT_EQ(remove_temporary_leftovers(PosixFileSystem::instance(), folder()), 0u);
    EXPECT_EQ(tree_snapshot(folder()), (Snapshot{{created->filename().string(), c.kind}}));
  }
}

// Where the file system's locks belong to the whole process (NFS, CIFS), a
// sweep is granted the lock of a temporary that another thread of this
// process is still writing: this process's own record keeps it, and a
// leftover goes all the same.
TEST_F(LeftoversTest, UnderPerProcessLocksOurOwnLiveTemporariesStayAndLeftoversGo) {
  write_test_file(leftover("a.mp3"), "killed");
  write_test_file(leftover("Album") / "1.mp3", "killed");
  FaultInjectingFileSystem file_system;
  file_system.emulate_per_process_locks();
  auto writing = create_temporary_beside(file_system, folder() / "b.mp3", 0644);
  ASSERT_OK(writing);
  auto moving = create_temporary_folder_beside(file_system, folder() / "Live", 0755);
  ASSERT_OK(moving);
  write_test_file(moving->name / "1.mp3", "a move on its way");
  auto another_open = file_system.open(writing->name, O_RDONLY);
  ASSERT_OK(another_open);
  ASSERT_OK(file_system.try_lock(*another_open));  // the lock tells nothing here
  another_open->reset();
  const std::string written = writing->name.filename();
  const std::string moved = moving->name.filename();
  const Snapshot live{{written, "file:"}, {moved, "folder"}, {moved + "/1.mp3", "file:a move on its way"}};

  EXPECT_EQ(remove_temporary_leftovers(file_system, folder()), 2u);
  EXPECT_EQ(tree_snapshot(folder()), live);
}

// The moment between a new temporary's creation and its maker's hold: a
// sweep on another thread that was granted its lock (per process) and holds
// it first is about to remove it, so the maker gives that name up and makes
// its file under another, which no sweep removes.
TEST_F(LeftoversTest, UnderPerProcessLocksAMakerGivesUpTheNameASweepOfItsProcessHolds) {
  std::filesystem::create_directories(folder());
  FaultInjectingFileSystem file_system;
  file_system.emulate_per_process_locks();
  static thread_local bool sweeping = false;
  std::atomic<bool> sweep_held = false;
  std::latch sweep_holds(1);
  std::latch maker_done(1);
  std::atomic<std::size_t> removed = 0;
  std::thread sweeper;
  const auto signal_sweep_held = [&] {
    if (!sweep_held.exchange(true)) sweep_holds.count_down();
  };
  // The maker's first lock waits for a sweep that holds its new file.
  std::atomic<int> locks = 0;
  file_system.before(FsOp::kTryLock, [&](const path&, const path&) {
    if (++locks != 1) return;
    sweeper = std::thread([&] {
      sweeping = true;
      removed = remove_temporary_leftovers(file_system, folder());
      signal_sweep_held();  // never left waiting, should the sweep not get that far
    });
    sweep_holds.wait();
  });
  // The sweep, holding it, removes it only once the maker is done.
  file_system.before(FsOp::kUnlink, [&](const path&, const path&) {
    if (!sweeping || sweep_held) return;
    signal_sweep_held();
    maker_done.wait();
  });

  auto created = create_temporary_beside(file_system, folder() / "b.mp3", 0644);
  maker_done.count_down();
  if (sweeper.joinable()) sweeper.join();
  ASSERT_OK(created);
  EXPECT_EQ(removed, 1u);
  EXPECT_EQ(tree_snapshot(folder()), (Snapshot{{created->name.filename().string(), "file:"}}));
}

// A leftover folder goes with what it holds, but nothing else: a link
// inside is removed as a link, never followed. Where the kernel cannot tell
// whether a folder is the root of a mount, that folder is not entered and
// stays, with the folders on the way to it.
TEST_F(LeftoversTest, ALeftoverFolderIsRemovedWithoutFollowingLinksOrEnteringWhatMayBeAMount) {
  const std::string album = leftover("Album").filename();
  write_test_file(temp_ / "Outside" / "song.mp3", "the user's only copy");
  const Snapshot outside = tree_snapshot(temp_ / "Outside");
  struct Case {
    const char* name;
    std::optional<path> untold;  // is_mount_root fails here (ENOTSUP)
    std::size_t removed;
    std::optional<Snapshot> left;  // none: all as it was
  };
  const Case cases[] = {
      {"all of it", std::nullopt, 1, Snapshot{}},
      {"a folder inside that may be a mount", leftover("Album") / "Deep" / "Mount", 0,
       Snapshot{{album, "folder"},
                {album + "/Deep", "folder"},
                {album + "/Deep/Mount", "folder"},
                {album + "/Deep/Mount/x.mp3", "file:x"}}},
      {"the leftover folder itself", leftover("Album"), 0, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(folder());
    write_test_file(leftover("Album") / "1.mp3", "half an album");
    write_test_file(leftover("Album") / "Deep" / "Mount" / "x.mp3", "x");
    std::filesystem::create_directory_symlink(temp_ / "Outside", leftover("Album") / "to outside");
    std::filesystem::create_symlink(temp_ / "Outside" / "song.mp3", leftover("Album") / "Deep" / "to song.mp3");
    const Snapshot before = tree_snapshot(folder());
    FaultInjectingFileSystem file_system;
    if (c.untold) file_system.fail_path(FsOp::kIsMountRoot, *c.untold, ENOTSUP);

    EXPECT_EQ(remove_temporary_leftovers(file_system, folder()), c.removed);
    EXPECT_EQ(tree_snapshot(folder()), c.left.value_or(before));
    EXPECT_EQ(tree_snapshot(temp_ / "Outside"), outside);
  }
}

// A writer that made a temporary file a moment ago takes its lock and then
// checks that its name is still there: the sweep keeps the lock until the
// name is gone, so that writer never finds the name of a file being removed.
TEST_F(LeftoversTest, AFileKeepsTheSweepsLockUntilItsNameIsGone) {
  write_test_file(leftover("a.mp3"), "half a song");
  FaultInjectingFileSystem file_system;
  int lock_taken_by_another = -1;
  file_system.before(FsOp::kUnlink, [&](const path& file, const path&) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    lock_taken_by_another = ::flock(fd, LOCK_EX | LOCK_NB) == 0 ? 1 : 0;
    ::close(fd);
  });

  EXPECT_EQ(remove_temporary_leftovers(file_system, folder()), 1u);
  EXPECT_EQ(lock_taken_by_another, 0);
}

// Another process swaps a folder inside a leftover for a link to the user's
// folder after the sweep has looked at it: what the sweep removes from then
// on is still only what lay inside the leftover when it opened it.
TEST_F(LeftoversTest, AFolderSwappedForALinkDuringTheSweepLeadsNowhereElse) {
  write_test_file(temp_ / "Outside" / "song.mp3", "the user's only copy");
  write_test_file(leftover("Album") / "Disc 1" / "1.mp3", "half an album");
  const Snapshot outside = tree_snapshot(temp_ / "Outside");
  const path disc = leftover("Album") / "Disc 1";
  FaultInjectingFileSystem file_system;
  bool swapped = false;
  // The sweep asks whether the folder is a mount once it has looked at it.
  file_system.before(FsOp::kIsMountRoot, [&](const path& file, const path&) {
    if (file != disc || swapped) return;
    swapped = true;
    std::filesystem::rename(disc, leftover("Album") / "Disc 1 moved");
    std::filesystem::create_directory_symlink(temp_ / "Outside", disc);
  });

  (void)remove_temporary_leftovers(file_system, folder());
  EXPECT_TRUE(swapped);
  EXPECT_EQ(tree_snapshot(temp_ / "Outside"), outside);
}

// The same against the kernel: a child process in a mount namespace of its
// own mounts a small file system and binds a folder of the user's (on the
// same device) inside a leftover folder, next to a link to that folder, and
// sweeps. Skipped where mount namespaces are refused.
TEST_F(LeftoversTest, ALeftoverFolderHoldingMountsLeavesWhatTheyHold) {
  const path bound = temp_ / "Bound";
  write_test_file(bound / "song.mp3", "the user's only copy");
  write_test_file(leftover("Album") / "1.mp3", "half an album");
  std::filesystem::create_directory_symlink(bound, leftover("Album") / "link");
  std::filesystem::create_directories(leftover("Album") / "Deep" / "Bind");
  std::filesystem::create_directories(leftover("Album") / "Memory");
  const Snapshot outside = tree_snapshot(bound);

  const std::string report = in_mount_namespace([&]() -> std::string {
    const path memory = leftover("Album") / "Memory";
    const path bind = leftover("Album") / "Deep" / "Bind";
    if (::mount("velmaris-test", memory.c_str(), "tmpfs", 0, "size=1m") != 0 ||
        ::mount(bound.c_str(), bind.c_str(), nullptr, MS_BIND, nullptr) != 0) {
      return std::string("skip: mount: ") + std::strerror(errno);
    }
    write_test_file(memory / "on the mount.mp3", "another file system's");
    const std::size_t removed = remove_temporary_leftovers(PosixFileSystem::instance(), folder());
    std::string seen = "removed " + std::to_string(removed) + "\n";
    for (const auto& [name, kind] : tree_snapshot(folder())) seen += name + " " + kind + "\n";
    return seen;
  });
  if (report.starts_with("skip: ")) GTEST_SKIP() << report;
  const std::string album = leftover("Album").filename();
  EXPECT_EQ(report, "removed 0\n" + album + " folder\n" + album + "/Deep folder\n" + album + "/Deep/Bind folder\n" +
                        album + "/Deep/Bind/song.mp3 file:the user's only copy\n" + album + "/Memory folder\n" + album +
                        "/Memory/on the mount.mp3 file:another file system's\n");
  EXPECT_EQ(tree_snapshot(bound), outside);
}

// Within a sweep, the first copy or move into a folder removes its
// leftovers and lists it once; without one, nothing is swept.
TEST_F(LeftoversTest, ASweepListsEachFolderItWritesIntoOnce) {
  write_test_file(temp_ / "from" / "a.mp3", "a");
  write_test_file(temp_ / "from" / "b.mp3", "b");
  write_test_file(temp_ / "from" / "c.mp3", "c");
  write_test_file(leftover("old.mp3"), "killed");
  FaultInjectingFileSystem file_system;

  ASSERT_OK(copy_file_replacing(file_system, temp_ / "from" / "a.mp3", folder() / "a.mp3"));
  EXPECT_TRUE(std::filesystem::exists(leftover("old.mp3")));
  EXPECT_EQ(file_system.count(FsOp::kListFolder), 0);
  {
    const LeftoverSweep sweep;
    const LeftoverSweep inner;  // joins the outer one
    ASSERT_OK(copy_file_replacing(file_system, temp_ / "from" / "b.mp3", folder() / "b.mp3"));
    ASSERT_OK(rename_without_replacing(file_system, temp_ / "from" / "c.mp3", folder() / "c.mp3"));
  }
  EXPECT_EQ(file_system.count(FsOp::kListFolder), 1);
  EXPECT_EQ(tree_snapshot(folder()), (Snapshot{{"a.mp3", "file:a"}, {"b.mp3", "file:b"}, {"c.mp3", "file:c"}}));

  // A later sweep meets the folder anew.
  write_test_file(leftover("again.mp3"), "killed");
  {
    const LeftoverSweep sweep;
    ASSERT_OK(rename_without_replacing(file_system, folder() / "c.mp3", folder() / "d.mp3"));
  }
  EXPECT_FALSE(std::filesystem::exists(leftover("again.mp3")));
}

}  // namespace
}  // namespace velmaris::fs
