/*
 * Checks how free names are chosen. duplicate_name inserts _dup, or _dupN for attempt N above 1,
 * before the extension. place_under_free_name tries attempt after attempt, passes over a name that
 * is taken, even by a dangling link or by another process between its check and the rename, and
 * stops at any other error.
 */
#include "core/fs/free_name.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "core/fs/fault_injecting_file_system.h"
#include "core/fs/rename_without_replacing.h"
#include "support/assert_ok.h"
#include "support/temp_folder.h"

namespace velmaris::fs {
namespace {

using testing::read_test_file;
using testing::TempFolder;
using testing::write_test_file;

TEST(DuplicateNameTest, SplitsAtTheLastDotThatIsNotTheFirstByte) {
  // The extension starts at the last dot unless that dot is the first byte, so .hidden and .. have
  // none and ..hidden splits at its second dot. A name without a dot gets the suffix at its end,
  // and attempt 0 returns the name unchanged.
  const struct {
    const char* name;
    std::uint64_t attempt;
    const char* expected;
  } cases[] = {
      {"song.mp3", 0, "song.mp3"},
      {"song.mp3", 1, "song_dup.mp3"},
      {"song.mp3", 2, "song_dup2.mp3"},
      {"song.mp3", 13, "song_dup13.mp3"},
      {"a.tar.gz", 1, "a.tar_dup.gz"},
      {"notes", 1, "notes_dup"},
      {"notes", 3, "notes_dup3"},
      {".hidden", 1, ".hidden_dup"},
      {"..hidden", 1, "._dup.hidden"},
      {"song.", 1, "song_dup."},
      {"..", 1, ".._dup"},
      {"", 1, "_dup"},
      {"Caf\xc3\xa9 \xe2\x80\x94 Live.MP3", 2, "Caf\xc3\xa9 \xe2\x80\x94 Live_dup2.MP3"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " #" + std::to_string(c.attempt));
    EXPECT_EQ(duplicate_name(c.name, c.attempt), c.expected);
  }
}

class PlaceUnderFreeNameTest : public ::testing::Test {
 protected:
  // Places by renaming `source` without replacing anything.
  FsResult<path> place(const path& source) {
    // Each candidate path is handed to the placing function; here a rename that never replaces
    // reports a taken name as a failure, which moves the search on.
    return place_under_free_name(file_system_, temp_.path(), "song.mp3", [&](const path& target) {
      return rename_without_replacing(file_system_, source, target);
    });
  }

  TempFolder temp_;
  FaultInjectingFileSystem file_system_;
};

TEST_F(PlaceUnderFreeNameTest, PassesOverEveryTakenNameADanglingLinkToo) {
  write_test_file(temp_ / "song.mp3", "first");
  write_test_file(temp_ / "song_dup.mp3", "second");
  // The dangling link counts as taken, though nothing exists where it points.
  std::filesystem::create_symlink("gone", temp_ / "song_dup2.mp3");
  write_test_file(temp_ / "in" / "song.mp3", "new");

  auto placed = place(temp_ / "in" / "song.mp3");
  ASSERT_OK(placed);
  EXPECT_EQ(*placed, temp_ / "song_dup3.mp3");
  EXPECT_EQ(read_test_file(temp_ / "song_dup3.mp3"), "new");
  EXPECT_EQ(read_test_file(temp_ / "song.mp3"), "first");
  EXPECT_EQ(read_test_file(temp_ / "song_dup.mp3"), "second");
  EXPECT_EQ(std::filesystem::read_symlink(temp_ / "song_dup2.mp3"), "gone");
}

TEST_F(PlaceUnderFreeNameTest, ANameTakenAfterTheTestMovesOnToTheNext) {
  write_test_file(temp_ / "in" / "song.mp3", "new");
  // Another process creates each of the first two names just before the rename.
  int raced = 0;
  file_system_.before(FsOp::kRenameNoReplace, [&](const path&, const path& to) {
    // raced counts the calls; the first two candidates, song.mp3 and song_dup.mp3, are created
    // just before their rename, so the third, song_dup2.mp3, receives the file.
    if (raced++ < 2) write_test_file(to, "the other process's file");
  });

  auto placed = place(temp_ / "in" / "song.mp3");
  ASSERT_OK(placed);
  EXPECT_EQ(*placed, temp_ / "song_dup2.mp3");
  EXPECT_EQ(read_test_file(temp_ / "song.mp3"), "the other process's file");
  EXPECT_EQ(read_test_file(temp_ / "song_dup.mp3"), "the other process's file");
  EXPECT_EQ(read_test_file(temp_ / "song_dup2.mp3"), "new");
}

TEST_F(PlaceUnderFreeNameTest, AnyOtherFailureEndsTheSearch) {
  write_test_file(temp_ / "in" / "song.mp3", "new");
  file_system_.fail_always(FsOp::kRenameNoReplace, EXDEV);
  auto placed = place(temp_ / "in" / "song.mp3");
  ASSERT_FALSE(placed.has_value());
  EXPECT_EQ(placed.error_code(), EXDEV);
  // Exactly one attempt: EXDEV is not a taken name, so no further candidate is tried and the
  // source stays where it was.
  EXPECT_EQ(file_system_.count(FsOp::kRenameNoReplace), 1);
  EXPECT_EQ(read_test_file(temp_ / "in" / "song.mp3"), "new");
}

}  // namespace
}  // namespace velmaris::fs
