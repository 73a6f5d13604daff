#include "core/fs/temporary_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <string>

#include "core/fs/copy_file_into_place.h"
#include "core/fs/fault_injecting_file_system.h"
#include "core/fs/posix_file_system.h"
#include "core/fs/rename_without_replacing.h"
#include "core/fs/temporary_name.h"
#include "support/assert_ok.h"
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
  }
}

class LeftoversTest : public ::testing::Test {
 protected:
  path folder() const { return temp_ / "folder"; }
  path leftover(const std::string& name) const { return folder() / ("." + name + kSuffix); }
  TempFolder temp_;
};

// What a killed copy leaves is removed; everything that only resembles it,
// and a temporary file still being written, stays.
TEST_F(LeftoversTest, RemovesOnlyUnlockedRegularFilesOfOurExactForm) {
  write_test_file(leftover("a.mp3"), std::string(5000, 'a'));
  write_test_file(leftover("schedule.json"), "");
  write_test_file(folder() / ".a.mp3.velmaris-tmp-XYZ", "wrong suffix");
  write_test_file(folder() / (std::string("a") + kSuffix), "no leading dot");
  write_test_file(folder() / "a.mp3", "the user's song");
  std::filesystem::create_directories(leftover("Album") / "inside");
  write_test_file(temp_ / "elsewhere.mp3", "a link's target");
  std::filesystem::create_symlink(temp_ / "elsewhere.mp3", leftover("link"));
  ASSERT_EQ(::mkfifo(leftover("pipe").c_str(), 0644), 0);
  write_test_file(folder() / "Sub" / (".deep.mp3" + std::string(kSuffix)), "below the folder");

  auto writing = create_temporary_beside(PosixFileSystem::instance(), folder() / "b.mp3", 0644);
  ASSERT_OK(writing);
  const Snapshot before = tree_snapshot(folder());

  EXPECT_EQ(remove_temporary_leftovers(PosixFileSystem::instance(), folder()), 2u);
  Snapshot expected = before;
  expected.erase(leftover("a.mp3").filename().string());
  expected.erase(leftover("schedule.json").filename().string());
  EXPECT_EQ(tree_snapshot(folder()), expected);
  EXPECT_EQ(testing::read_test_file(temp_ / "elsewhere.mp3"), "a link's target");

  // Once its writer is done with it (killed), it is a leftover too.
  writing->file.reset();
  EXPECT_EQ(remove_temporary_leftovers(PosixFileSystem::instance(), folder()), 1u);
  EXPECT_FALSE(std::filesystem::exists(writing->name));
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

// A sweep that takes a new temporary file's lock between its creation and
// its writer's lock removes it; the writer then takes another name.
TEST_F(LeftoversTest, ATemporaryFileLostToASweepIsMadeAgainUnderAnotherName) {
  std::filesystem::create_directories(folder());
  FaultInjectingFileSystem file_system;
  int sweeps = 0;
  file_system.before(FsOp::kTryLock, [&](const path&, const path&) {
    if (++sweeps == 1) {
      EXPECT_EQ(remove_temporary_leftovers(PosixFileSystem::instance(), folder()), 1u);
    }
  });
  auto created = create_temporary_beside(file_system, folder() / "b.mp3", 0644);
  ASSERT_OK(created);
  EXPECT_EQ(file_system.count(FsOp::kOpen), 2);
  EXPECT_TRUE(is_temporary_name(created->name));
  EXPECT_EQ(tree_snapshot(folder()), (Snapshot{{created->name.filename().string(), "file:"}}));
  // Locked by its writer: a sweep leaves it.
  EXPECT_EQ(remove_temporary_leftovers(PosixFileSystem::instance(), folder()), 0u);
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
