/*
 * Tests the folder cleanup helpers: deleting folders that hold only hidden files, removing "._"
 * metadata files throughout a tree, and listing a folder's regular file names. Each test works
 * under a temporary "drive" folder through a FaultInjectingFileSystem, whose hooks let a test
 * change the disk between the listings an operation makes.
 */
#include "organize/reorg/folder_cleanup.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "core/fs/fault_injecting_file_system.h"
#include "support/assert_ok.h"
#include "support/temp_folder.h"

namespace velmaris::organize {
namespace {

using Tree = std::map<std::string, std::string>;
using velmaris::testing::tree_snapshot;
using velmaris::testing::write_test_file;

class FolderCleanupTest : public ::testing::Test {
 protected:
  std::string at(const std::string& relative) const { return (root_ / relative).string(); }
  velmaris::testing::TempFolder temp_;
  const std::filesystem::path root_ = temp_ / "drive";
  fs::FaultInjectingFileSystem file_system_;
};

TEST_F(FolderCleanupTest, DeletesOnlyFoldersHoldingHiddenFilesAndNothingBehindALink) {
  write_test_file(root_ / "hidden/.DS_Store", "x");
  write_test_file(root_ / "hidden/._cover.jpg", "x");
  std::filesystem::create_directories(root_ / "visible/sub");
  std::filesystem::create_directories(root_ / "hidden-folder/.cache");
  write_test_file(root_ / "target/.DS_Store", "kept behind the link");
  std::filesystem::create_symlink(root_ / "target", root_ / "link");
  write_test_file(root_ / "file.mp3", "x");

  // The paths are handled in order. The first "hidden" is deleted with its two hidden files, so
  // the second is "Not found". "visible" holds a subfolder and is refused. "hidden-folder" holds
  // only the hidden folder .cache, which is not emptied, so the remove fails with error 39. The
  // link and the file are not directories.
  BatchResult result = delete_empty_folders(
      file_system_, {at("hidden"), at("hidden"), at("visible"), at("hidden-folder"), at("link"), at("file.mp3")});
  EXPECT_EQ(result.succeeded, 1u);
  EXPECT_EQ(result.errors,
            (std::vector<std::string>{"Not found: " + at("hidden"), "Not empty (has files): " + at("visible"),
                                      "Failed to remove " + at("hidden-folder") + ": Directory not empty (os error 39)",
                                      "Not a directory: " + at("link"), "Not a directory: " + at("file.mp3")}));
  EXPECT_EQ(tree_snapshot(root_), (Tree{{"file.mp3", "file:x"},
                                        {"hidden-folder", "folder"},
                                        {"hidden-folder/.cache", "folder"},
                                        {"link", "link:" + at("target")},
                                        {"target", "folder"},
                                        {"target/.DS_Store", "file:kept behind the link"},
                                        {"visible", "folder"},
                                        {"visible/sub", "folder"}}));
  // An empty list fails nothing.
  EXPECT_EQ(delete_empty_folders(file_system_, {}).failed, 0u);
}

TEST_F(FolderCleanupTest, AVisibleFileArrivingBetweenTheListingsIsNotDeleted) {
  write_test_file(root_ / "f/.DS_Store", "x");
  int listings = 0;
  // The hook writes new.mp3 just before the folder's second listing. .DS_Store is still removed,
  // new.mp3 is kept, and the folder's own removal fails.
  file_system_.before(fs::FsOp::kListFolder, [&](const fs::path&, const fs::path&) {
    if (++listings == 2) write_test_file(root_ / "f/new.mp3", "arrived");
  });
  BatchResult result = delete_empty_folders(file_system_, {at("f")});
  EXPECT_EQ(result.errors,
            std::vector<std::string>{"Failed to remove " + at("f") + ": Directory not empty (os error 39)"});
  EXPECT_EQ(tree_snapshot(root_), (Tree{{"f", "folder"}, {"f/new.mp3", "file:arrived"}}));
}

TEST_F(FolderCleanupTest, CleansMetadataFilesAtEveryDepthButNotFoldersOrLinks) {
  write_test_file(root_ / "._a.mp3", "x");
  write_test_file(root_ / "deep/er/._b.mp3", "x");
  write_test_file(root_ / "._old/._c.mp3", "x");
  write_test_file(root_ / "._old/keep.mp3", "x");
  write_test_file(temp_ / "outside/._d.mp3", "behind a link");
  std::filesystem::create_symlink(temp_ / "outside", root_ / "deep/link");
  std::filesystem::create_symlink(temp_ / "outside/._d.mp3", root_ / "._link");
  // Three "._" files are removed, at depths zero to two. The "._old" folder and the "._link"
  // symlink stay, and deep/link is not followed into outside.
  BatchResult result = clean_metadata_files(file_system_, root_.string());
  EXPECT_EQ(result.succeeded, 3u);
  EXPECT_EQ(result.failed, 0u);
  const Tree tree = tree_snapshot(root_);
  EXPECT_FALSE(tree.contains("._a.mp3") || tree.contains("deep/er/._b.mp3") || tree.contains("._old/._c.mp3"));
  EXPECT_EQ(velmaris::testing::read_test_file(temp_ / "outside/._d.mp3"), "behind a link");
  EXPECT_TRUE(tree.contains("._link") && tree.contains("._old/keep.mp3"));

  write_test_file(root_ / "._single", "x");
  // A path to a single file cleans that file; a missing path cleans nothing.
  EXPECT_EQ(clean_metadata_files(file_system_, at("._single")).succeeded, 1u);
  EXPECT_EQ(clean_metadata_files(file_system_, at("none")).succeeded, 0u);
}

TEST_F(FolderCleanupTest, ListsAFoldersRegularFilesSortedByBytes) {
  for (const char* name : {"B.mp3", "a.mp3", ".DS_Store", "10.mp3", "9.mp3"}) write_test_file(root_ / name, "x");
  std::filesystem::create_directories(root_ / "sub");
  std::filesystem::create_symlink(root_ / "a.mp3", root_ / "link.mp3");
  write_test_file(root_ / std::string("bad\xff.mp3"), "x");
  Result<std::vector<std::string>> names = get_folder_filenames(file_system_, root_.string());
  ASSERT_OK(names);
  // Byte order puts '.' before digits, digits before capitals and capitals before lower case, so
  // "10.mp3" comes before "9.mp3". The subfolder, the symlink and the name holding byte 0xFF are
  // left out.
  EXPECT_EQ(*names, (std::vector<std::string>{".DS_Store", "10.mp3", "9.mp3", "B.mp3", "a.mp3"}));
  EXPECT_ERR(get_folder_filenames(file_system_, at("a.mp3")), "Path not found or not a directory: " + at("a.mp3"));
}

}  // namespace
}  // namespace velmaris::organize
