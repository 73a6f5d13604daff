/*
 * Tests is_same_or_inside, which decides whether a path, existing or not yet made, is a folder or
 * lies inside it once links and ".." are resolved. Also tests resolve_existing_part and
 * split_existing_part, which walk a path to its deepest existing part and report the rest, giving
 * none where that cannot be told. Relative paths are checked by changing the working folder and
 * restoring it afterwards.
 */
#include "core/fs/path_containment.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>

#include "core/fs/posix_file_system.h"
#include "support/temp_folder.h"

namespace velmaris::fs {
namespace {

using std::filesystem::path;

TEST(PathContainmentTest, InsideOrTheSameAfterResolvingLinks) {
  testing::TempFolder temp;
  const path source = temp / "small";
  std::filesystem::create_directories(source / "Sub");
  std::filesystem::create_directories(temp / "other");
  std::filesystem::create_symlink(source, temp / "link-to-source");
  // A link inside the source that leads out to a sibling folder.
  std::filesystem::create_symlink(temp / "other", source / "Sub" / "out");

  struct Case {
    path candidate;
    bool inside;
  };
  // small-copy begins with the same text as small but is not inside it; ".." is applied to the
  // real folders, so Sub/../x is inside while small/../other is not; a path holding a NUL byte is
  // never inside.
  const Case cases[] = {
      {source, true},
      {source / "", true},
      {source / "backup", true},  // not there yet
      {source / "Sub" / "new" / "deeper", true},
      {source / "Sub" / ".." / "x", true},
      {temp / "link-to-source" / "backup", true},
      {temp / "other" / ".." / "small" / "b", true},
      {temp / "small-copy", false},  // a neighbour whose name begins alike
      {temp / "small" / ".." / "other", false},
      {source / "Sub" / "out" / "backup", false},  // a link leading out of it
      {temp.path(), false},
      {path(), false},
      {path(source.string() + std::string(1, '\0') + "x"), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.candidate);
    EXPECT_EQ(is_same_or_inside(c.candidate, source), c.inside);
  }
  EXPECT_TRUE(is_same_or_inside(source / "Sub", temp / "link-to-source"));
  // An empty folder path contains nothing, not even the source.
  EXPECT_FALSE(is_same_or_inside(source, path()));

  // Relative paths are taken from the working folder.
  const path saved = std::filesystem::current_path();
  std::filesystem::current_path(temp.path());
  EXPECT_TRUE(is_same_or_inside("small/backup", source));
  EXPECT_TRUE(is_same_or_inside(source / "x", "link-to-source"));
  // The working folder belongs to the whole process, so it is restored for the tests that follow.
  std::filesystem::current_path(saved);
}

// What a path that may not exist yet is reached through, and when that
// cannot be told.
TEST(PathContainmentTest, ResolveExistingPartStopsAtTheDeepestFolderThatExists) {
  testing::TempFolder temp;
  std::filesystem::create_directories(temp / "drive" / "Music");
  testing::write_test_file(temp / "drive" / "a.mp3", "a");
  std::filesystem::create_directories(temp / "elsewhere");
  std::filesystem::create_directory_symlink(temp / "elsewhere", temp / "drive" / "out");
  std::filesystem::create_symlink("loop", temp / "drive" / "loop");
  // Expected results are fully resolved paths, so they are built from the canonical form of the
  // temporary folder.
  const path real = std::filesystem::canonical(temp.path());

  struct Case {
    path file;
    std::optional<path> reached;
    path missing;  // what split_existing_part leaves below `reached`
  };
  // A regular file can be the deepest existing part, as in a.mp3/x. Once ".." follows a missing
  // name, where it leads depends on what gets created, so the result is none; a link that points
  // to itself also gives none.
  const Case cases[] = {
      {temp / "drive" / "Music", real / "drive" / "Music", ""},
      {temp / "drive" / "Music" / "new" / "deeper/", real / "drive" / "Music", "new/deeper"},
      {temp / "drive" / "out" / "new", real / "elsewhere", "new"},
      {temp / "drive" / "Music" / ".." / "out" / "new", real / "elsewhere", "new"},
      {temp / "drive" / "new" / "." / "x", real / "drive", "new/./x"},
      {temp / "drive" / "a.mp3" / "x", real / "drive" / "a.mp3", "x"},
      // Cannot be told: where ".." leads once "new" is made, or a loop.
      {temp / "drive" / "new" / ".." / "out" / "x", std::nullopt, ""},
      {temp / "drive" / "new" / "../", std::nullopt, ""},
      {temp / "drive" / "a.mp3" / "..", std::nullopt, ""},
      {temp / "drive" / "loop" / "x", std::nullopt, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    auto reached = resolve_existing_part(PosixFileSystem::instance(), c.file);
    EXPECT_EQ(reached ? std::optional<path>(*reached) : std::nullopt, c.reached);
    auto split = split_existing_part(PosixFileSystem::instance(), c.file);
    // split_existing_part succeeds exactly where resolve_existing_part does.
    ASSERT_EQ(split.has_value(), c.reached.has_value());
    if (split) {
      EXPECT_EQ(split->resolved, *c.reached);
      EXPECT_EQ(split->missing, c.missing);
    }
  }
  const path saved = std::filesystem::current_path();
  std::filesystem::current_path(temp / "drive");
  // An empty path stands for the working folder.
  EXPECT_EQ(resolve_existing_part(PosixFileSystem::instance(), "").value_or(path()), real / "drive");
  EXPECT_EQ(resolve_existing_part(PosixFileSystem::instance(), "new/x").value_or(path()), real / "drive");
  std::filesystem::current_path(saved);
}

}  // namespace
}  // namespace velmaris::fs
