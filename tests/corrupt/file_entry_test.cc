// Deletion and quarantine act on files only: a folder, FIFO or socket given
// as a corrupt file is refused and left where it is; a link is acted on
// itself, whatever it leads to.

#include "corrupt/file_entry.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "corrupt/file_deletion.h"
#include "corrupt/quarantine.h"
#include "corrupt/quarantine_test_fixture.h"
#include "support/assert_ok.h"

namespace velmaris::corrupt {
namespace {

using fs::FsOp;
using testing::tree_snapshot;
using testing::write_test_file;

// A Unix socket bound at `at`; the name stays after the socket is closed.
void make_socket(const std::filesystem::path& at) {
  // Opens an unbound Unix stream socket; a negative descriptor ends the helper through the
  // assertion before any address is built.
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(fd, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // The strict less-than keeps at least one byte of the zero-initialised sun_path unused, so the
  // copied path is always followed by a terminating zero.
  ASSERT_LT(at.native().size(), sizeof address.sun_path);
  // Copies the path without its terminator; the zero-filled address supplies it.
  std::memcpy(address.sun_path, at.c_str(), at.native().size());
  // Binding is what creates the socket entry in the folder, and it stays there after close, so the
  // test finds a socket at `at`.
  ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  ::close(fd);
}

// Runs one path through either removal so that every case below is checked for both deletion and
// quarantine.
class FileEntryTest : public QuarantineTest {
 protected:
  // A refused entry comes back as an ok Result whose FileActionResult has success false; only
  // failures of the operations themselves are errors.
  Result<FileActionResult> act(bool quarantining, const std::string& path) {
    return quarantining ? quarantine().move_to_quarantine(path) : delete_file_with_result(file_system_, path);
  }
};

TEST_F(FileEntryTest, WhatIsNotAFileIsRefusedAndStaysInPlace) {
  const struct {
    const char* label;
    std::function<void(const std::filesystem::path&)> make;
  } entries[] = {
      {"a folder", [](const std::filesystem::path& at) { write_test_file(at / "inside.mp3", "kept"); }},
      {"an empty folder", [](const std::filesystem::path& at) { std::filesystem::create_directories(at); }},
      {"a FIFO", [](const std::filesystem::path& at) { ASSERT_EQ(::mkfifo(at.c_str(), 0644), 0); }},
      {"a socket", [](const std::filesystem::path& at) { make_socket(at); }},
  };
  for (const bool quarantining : {false, true}) {
    for (const auto& entry : entries) {
      SCOPED_TRACE(std::string(entry.label) + (quarantining ? ", quarantined" : ", deleted"));
      // Rebuilding the library from empty keeps the entry made by the previous case from being at
      // `at` when the next one is made.
      std::filesystem::remove_all(library_);
      std::filesystem::create_directories(library_);
      const std::filesystem::path at = library_ / "Track.mp3";
      entry.make(at);
      // The snapshots are taken after the entry exists, so the later comparisons prove the refusal
      // changed nothing in either folder.
      const auto library_before = tree_snapshot(library_);
      const auto held_before = tree_snapshot(quarantine_folder_);

      Result<FileActionResult> result = act(quarantining, at.string());
      ASSERT_OK(result);
      EXPECT_EQ(*result, (FileActionResult{false, "Not a regular file: " + at.string(), at.string()}));
      EXPECT_EQ(tree_snapshot(library_), library_before);
      EXPECT_EQ(tree_snapshot(quarantine_folder_), held_before);
    }
  }
}

TEST_F(FileEntryTest, ALinkToAFolderIsActedOnItselfAndItsFolderStays) {
  for (const bool quarantining : {false, true}) {
    SCOPED_TRACE(quarantining ? "quarantined" : "deleted");
    std::filesystem::remove_all(library_);
    write_test_file(library_ / "Album" / "inside.mp3", "kept");
    const std::filesystem::path link = library_ / "Album.mp3";
    // The relative target "Album" resolves against the link's own folder, so the link leads to
    // library_/Album.
    std::filesystem::create_directory_symlink("Album", link);

    Result<FileActionResult> result = act(quarantining, link.string());
    ASSERT_OK(result);
    EXPECT_TRUE(result->success) << result->message;
    // symlink_status looks at the link itself; plain exists would follow the link to the folder
    // and report true while the folder stays.
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(link)));
    // The folder the link led to and its file are untouched.
    EXPECT_EQ(tree_snapshot(library_ / "Album"), (std::map<std::string, std::string>{{"inside.mp3", "file:kept"}}));
  }
}

// Each batch returns one result per path in input order, and a refusal does not stop the paths
// after it.
TEST_F(FileEntryTest, ABatchRefusesTheEntriesThatAreNotFilesAndGoesOn) {
  std::filesystem::create_directories(library_);
  ASSERT_EQ(::mkfifo((library_ / "pipe.mp3").c_str(), 0644), 0);
  std::filesystem::create_directories(library_ / "Folder.mp3");
  const std::vector<std::string> paths = {(library_ / "pipe.mp3").string(), library_file("one.mp3"),
                                          (library_ / "Folder.mp3").string(), library_file("two.mp3")};

  const std::vector<FileActionResult> deleted = delete_corrupt_files(file_system_, paths);
  ASSERT_EQ(deleted.size(), 4u);
  EXPECT_EQ(deleted[0], (FileActionResult{false, "Not a regular file: " + paths[0], paths[0]}));
  EXPECT_TRUE(deleted[1].success);
  EXPECT_EQ(deleted[2], (FileActionResult{false, "Not a regular file: " + paths[2], paths[2]}));
  EXPECT_TRUE(deleted[3].success);

  // The deletion pass removed one.mp3 and two.mp3, so they are written again before the quarantine
  // pass; the FIFO and the folder are still there because they were refused.
  library_file("one.mp3");
  library_file("two.mp3");
  const std::vector<FileActionResult> held = quarantine().quarantine_files(paths);
  ASSERT_EQ(held.size(), 4u);
  EXPECT_EQ(held[0], (FileActionResult{false, "Not a regular file: " + paths[0], paths[0]}));
  EXPECT_TRUE(held[1].success);
  EXPECT_EQ(held[2], (FileActionResult{false, "Not a regular file: " + paths[2], paths[2]}));
  EXPECT_TRUE(held[3].success);
  // After both passes only the two refused entries remain; a FIFO shows in the snapshot as
  // "other".
  EXPECT_EQ(tree_snapshot(library_),
            (std::map<std::string, std::string>{{"Folder.mp3", "folder"}, {"pipe.mp3", "other"}}));
}

// A folder put at the path between the look and the rename is put back; the
// quarantine holds nothing and writes no line.
TEST_F(FileEntryTest, AFolderSwappedInBeforeTheRenameGoesBack) {
  const std::string path = library_file("Track.mp3");
  // The hook runs just before each no-replace rename; for this path it swaps the file for a folder
  // after the quarantine has already looked at it.
  file_system_.before(FsOp::kRenameNoReplace, [&](const std::filesystem::path& from, const std::filesystem::path&) {
    // Renames of other paths, such as any later rename made to put the entry back, pass through
    // untouched.
    if (from != path) return;
    std::filesystem::remove(from);
    write_test_file(from / "inside.mp3", "kept");
  });

  Result<FileActionResult> result = quarantine().move_to_quarantine(path);
  ASSERT_OK(result);
  // The swap yields the same refusal as a folder present from the start, so the moved entry is
  // judged again after the rename.
  EXPECT_EQ(*result, (FileActionResult{false, "Not a regular file: " + path, path}));
  EXPECT_EQ(tree_snapshot(library_),
            (std::map<std::string, std::string>{{"Track.mp3", "folder"}, {"Track.mp3/inside.mp3", "file:kept"}}));
  EXPECT_TRUE(tree_snapshot(quarantine_folder_).empty());
}

}  // namespace
}  // namespace velmaris::corrupt
