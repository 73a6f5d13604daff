/*
 * Checks the recursive walks over a drive tree: depth-limited file counts, whole-folder sizes,
 * extension totals and searches, empty folders, per-folder contents with the database check, and
 * the size cache. Walks go through a FaultInjectingFileSystem so tests can count listings or make
 * one folder unreadable. Real links built with std::filesystem show that links to files are
 * followed while links to folders are not entered. count_files_and_bytes, count_extensions and the
 * find walks write into outputs the caller passes in, so each case starts them empty.
 */
#include "organize/wizard/drive_walks.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "core/fs/fault_injecting_file_system.h"
#include "organize/wizard/wizard_fixture.h"

namespace velmaris::organize {
namespace {

using fs::FaultInjectingFileSystem;
using fs::FsOp;
using testing::make_folder;
using testing::sorted;
using testing::TempFolder;
using ::testing::UnorderedElementsAre;
using testing::write_test_file;

namespace stdfs = std::filesystem;

// Files of distinct sizes (powers of two) on the levels of a small tree, so
// every total names the files it holds.
class WalkTree : public ::testing::Test {
 protected:
  // Sizes: root a.mp3 1 and .hidden 2; L1/b 4; L1/L2/c 8; L1/L2/L3/d 16; .git/e 32; System Volume
  // Information/f 64; $RECYCLE.BIN/g 128; $Other/h 256.
  void SetUp() override {
    write_test_file(root_ / "a.mp3", std::string(1, 'x'));
    write_test_file(root_ / ".hidden", std::string(2, 'x'));
    write_test_file(root_ / "L1" / "b.mp3", std::string(4, 'x'));
    write_test_file(root_ / "L1" / "L2" / "c.mp3", std::string(8, 'x'));
    write_test_file(root_ / "L1" / "L2" / "L3" / "d.mp3", std::string(16, 'x'));
    write_test_file(root_ / ".git" / "e", std::string(32, 'x'));
    write_test_file(root_ / "System Volume Information" / "f", std::string(64, 'x'));
    write_test_file(root_ / "$RECYCLE.BIN" / "g", std::string(128, 'x'));
    write_test_file(root_ / "$Other" / "h", std::string(256, 'x'));
  }

  TempFolder temp_;
  const stdfs::path root_ = temp_.path();
  FaultInjectingFileSystem file_system_;
};

// Depth 1 covers the root's own files, .hidden included (1 + 2). Depth 2 adds L1/b and $Other/h (4
// + 256): a $ folder is entered, and only dot-named folders and the two system folders are
// skipped. Depth 3 adds c (8), and a deeper limit adds d (16), for 6 files and 287 bytes.
TEST_F(WalkTree, CountFilesAndBytesListsDepthLevelsAndSkipsHiddenAndSystemFolders) {
  struct Case {
    int depth;
    std::uint64_t files;
    std::uint64_t bytes;
  };
  for (const Case& c : std::vector<Case>{{0, 0, 0},
                                         {1, 2, 1 + 2},
                                         {2, 4, 1 + 2 + 4 + 256},
                                         {3, 5, 1 + 2 + 4 + 256 + 8},
                                         {9, 6, 1 + 2 + 4 + 256 + 8 + 16}}) {
    SCOPED_TRACE(c.depth);
    std::uint64_t files = 0;
    std::uint64_t bytes = 0;
    count_files_and_bytes(file_system_, root_, files, bytes, c.depth);
    EXPECT_EQ(files, c.files);
    EXPECT_EQ(bytes, c.bytes);
  }
}

// dir_size skips no folder, so the root totals all nine files, 1 + 2 + ... + 256 = 511. A file or
// a missing path gives 0 rather than an error.
TEST_F(WalkTree, DirSizeCountsEverythingBelowHiddenAndSystemFoldersIncluded) {
  EXPECT_EQ(dir_size(file_system_, root_), 511u);
  EXPECT_EQ(dir_size(file_system_, root_ / "L1"), 4u + 8 + 16);
  EXPECT_EQ(dir_size(file_system_, root_ / "a.mp3"), 0u) << "a file is not a folder";
  EXPECT_EQ(dir_size(file_system_, root_ / "missing"), 0u);
}

// Totals hold {file count, bytes} per lower-cased extension. "" takes .hidden and the dotless f (2
// + 64), and mp3 takes a, b and c (1 + 4 + 8). d lies at depth 4, past the limit of 3, but the
// search with limit 4 reaches it.
TEST_F(WalkTree, ExtensionWalksSkipDotAndDollarFoldersAndStopAtTheirDepth) {
  ExtensionTotals totals;
  count_extensions(file_system_, root_, totals, 3);
  // "System Volume Information" is entered here: only "." and "$" keep a folder out.
  EXPECT_EQ(totals, (ExtensionTotals{{"", {2, 2 + 64}}, {"mp3", {3, 1 + 4 + 8}}}));

  std::vector<std::string> found;
  find_files_by_extension(file_system_, root_, "mp3", found, 4);
  EXPECT_THAT(found, UnorderedElementsAre((root_ / "a.mp3").string(), (root_ / "L1/b.mp3").string(),
                                          (root_ / "L1/L2/c.mp3").string(), (root_ / "L1/L2/L3/d.mp3").string()));
}

// Only the last dot counts, and the result is lower-cased, non-ASCII letters included. No dot, a
// trailing dot or a single leading dot yields "", but .hidden.AVI still yields what follows its
// last dot.
TEST(LowerExtension, TakesTheTextAfterTheLastDotUnlessTheOnlyDotLeadsTheName) {
  struct Case {
    const char* name;
    const char* extension;
  };
  for (const Case& c : std::vector<Case>{{"Song.WMA", "wma"},
                                         {"a.b.Flv", "flv"},
                                         {".bashrc", ""},
                                         {"README", ""},
                                         {"trailing.", ""},
                                         {".hidden.AVI", "avi"},
                                         {"CAFÉ.ÉX", "éx"}}) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(lower_extension(c.name), c.extension);
  }
}

// Folder links are never entered, so neither the loop back to the root through A/back nor B and C
// reaches A a second time. Each walk sees only A's two files, 4 + 2 = 6 bytes, and no link counts
// as an empty folder.
TEST(DriveWalks, LinksBackIntoTheTreeAndTwoLinksToOneFolderAreWalkedOnce) {
  TempFolder temp;
  const stdfs::path root = temp.path();
  write_test_file(root / "A" / "song.wma", "1234");
  write_test_file(root / "A" / "Inner" / "deep.wma", "12");
  stdfs::create_directory_symlink(root, root / "A" / "back");
  stdfs::create_directory_symlink(root / "A", root / "B");
  stdfs::create_directory_symlink(root / "A", root / "C");
  FaultInjectingFileSystem file_system;

  EXPECT_EQ(dir_size(file_system, root), 6u);
  std::uint64_t files = 0;
  std::uint64_t bytes = 0;
  count_files_and_bytes(file_system, root, files, bytes, 50);
  EXPECT_EQ(files, 2u);
  EXPECT_EQ(bytes, 6u);
  ExtensionTotals totals;
  count_extensions(file_system, root, totals, 50);
  EXPECT_EQ(totals, (ExtensionTotals{{"wma", {2, 6}}}));
  std::vector<std::string> empty;
  find_empty_folders(file_system, root, empty, 50);
  EXPECT_TRUE(empty.empty());
}

// The file link counts as its target's 100 bytes beside own.bin's 2, while the folder link adds
// nothing. old.wma is never seen and outside/Empty is never reported. dir_size on the link itself
// is 0.
TEST(DriveWalks, FollowsLinksToFilesButNeverWalksIntoALinkToAFolder) {
  TempFolder temp;
  write_test_file(temp / "outside" / "big.bin", std::string(100, 'x'));
  write_test_file(temp / "outside" / "old.wma", std::string(10, 'x'));
  stdfs::create_directories(temp / "outside" / "Empty");
  write_test_file(temp / "drive" / "own.bin", "12");
  stdfs::create_directory_symlink(temp / "outside", temp / "drive" / "linked");
  stdfs::create_symlink(temp / "outside" / "big.bin", temp / "drive" / "file-link.bin");
  FaultInjectingFileSystem file_system;
  EXPECT_EQ(dir_size(file_system, temp / "drive"), 102u);
  EXPECT_EQ(dir_size(file_system, temp / "drive" / "linked"), 0u) << "a link is moved, not what it leads to";
  std::uint64_t files = 0;
  std::uint64_t bytes = 0;
  count_files_and_bytes(file_system, temp / "drive", files, bytes, 3);
  EXPECT_EQ(files, 2u);
  EXPECT_EQ(bytes, 102u);
  ExtensionTotals totals;
  count_extensions(file_system, temp / "drive", totals, 4);
  EXPECT_FALSE(totals.contains("wma"));
  std::vector<std::string> empty;
  find_empty_folders(file_system, temp / "drive", empty, 3);
  EXPECT_TRUE(empty.empty());
}

// Listing Locked fails with EACCES, so its file and 5 bytes drop out and only Open's file and byte
// remain. Locked stays off the empty list, and has_visible_entries returns no value, not false.
TEST(DriveWalks, AnUnreadableFolderAddsNothingAndIsNotReportedEmpty) {
  TempFolder temp;
  const stdfs::path root = temp.path();
  write_test_file(root / "Locked" / "inside.wma", "12345");
  write_test_file(root / "Open" / "x.wma", "1");
  FaultInjectingFileSystem file_system;
  file_system.fail_path(FsOp::kListFolder, root / "Locked", EACCES);

  EXPECT_EQ(dir_size(file_system, root), 1u);
  std::uint64_t files = 0;
  std::uint64_t bytes = 0;
  count_files_and_bytes(file_system, root, files, bytes, 3);
  EXPECT_EQ(files, 1u);
  std::vector<std::string> empty;
  find_empty_folders(file_system, root, empty, 2);
  EXPECT_TRUE(empty.empty()) << "a folder that cannot be listed is not known to be empty";
  EXPECT_FALSE(has_visible_entries(file_system, root / "Locked").has_value());
}

// OnlyDsStore is empty because .DS_Store is no visible entry. Parent, Deep and Deep/Level2 each
// hold a folder; Level3 lies past the depth limit of 2; .hidden-empty is skipped for its dot. With
// limit 1 Parent is not entered, so EmptyChild drops out. sorted() removes any dependence on
// listing order.
TEST(DriveWalks, FindEmptyFoldersReportsFoldersWithoutVisibleEntriesDownToItsDepth) {
  TempFolder temp;
  const stdfs::path root = temp.path();
  write_test_file(root / "OnlyDsStore" / ".DS_Store", "x");
  make_folder(root / "Parent" / "EmptyChild");
  make_folder(root / "Deep" / "Level2" / "Level3");
  make_folder(root / ".hidden-empty");
  make_folder(root / "Bare");
  write_test_file(root / "Full" / "song.mp3", "x");
  FaultInjectingFileSystem file_system;

  std::vector<std::string> empty;
  find_empty_folders(file_system, root, empty, 2);
  EXPECT_EQ(sorted(empty),
            sorted({(root / "OnlyDsStore").string(), (root / "Parent/EmptyChild").string(), (root / "Bare").string()}));

  std::vector<std::string> one_level;
  find_empty_folders(file_system, root, one_level, 1);
  EXPECT_EQ(sorted(one_level), sorted({(root / "OnlyDsStore").string(), (root / "Bare").string()}));
}

// The database counts when database.xml, in any letter case and as a file or a link to one, sits
// directly in a folder named VirtualDJ or .VirtualDJ in any case, at any depth. The measured
// folder itself counts, with or without a trailing slash. bytes comes from the same walk: Linked
// is 1 plus the 2 bytes its file link reads as. The look-alikes total 3 bytes, and Behind a link
// is 0 because its folder link is not entered.
TEST(DirContents, FindsAVirtualDjDatabaseAtAnyDepthInTheSameWalk) {
  TempFolder temp;
  write_test_file(temp / "VirtualDJ" / "database.xml", "12");
  write_test_file(temp / "Backup" / "Old" / ".VirtualDJ" / "database.xml", "123");
  write_test_file(temp / "Linked" / "virtualDJ" / "x.xml", "1");
  stdfs::create_symlink(temp / "VirtualDJ" / "database.xml", temp / "Linked" / "virtualDJ" / "database.xml");
  // On a volume that ignores letter case VirtualDJ reads these too.
  write_test_file(temp / "Other case" / "VIRTUALDJ" / "Database.XML", "1");
  write_test_file(temp / "Other case too" / ".virtualdj" / "DATABASE.xml", "1");
  write_test_file(temp / "Look-alike" / "VJ" / "database.xml", "1");
  write_test_file(temp / "Look-alike" / "VirtualDJ 2" / "database.xml", "1");
  write_test_file(temp / "Look-alike" / "VirtualDJ" / "database.xml.bak", "1");
  make_folder(temp / "Look-alike" / "VirtualDj" / "database.xml");
  make_folder(temp / "Behind a link");
  stdfs::create_directory_symlink(temp / "VirtualDJ", temp / "Behind a link" / "VirtualDJ");
  FaultInjectingFileSystem file_system;
  struct Case {
    const char* folder;
    DirContents contents;
  };
  for (const Case& c : std::vector<Case>{{"VirtualDJ", {2, true}},
                                         {"VirtualDJ/", {2, true}},
                                         {"Backup", {3, true}},
                                         {"Linked", {3, true}},
                                         {"Other case", {1, true}},
                                         {"Other case too", {1, true}},
                                         {"Look-alike", {3, false}},
                                         {"Behind a link", {0, false}}}) {
    SCOPED_TRACE(c.folder);
    const DirContents contents = dir_contents(file_system, temp / c.folder);
    EXPECT_EQ(contents.bytes, c.contents.bytes);
    EXPECT_EQ(contents.holds_virtualdj_database, c.contents.holds_virtualdj_database);
  }
}

// After the first size, later calls for the same folder, also written with a trailing "/.", are
// answered without listing again, as the unchanged listing count shows.
TEST(DirSizes, SizesAFolderOnceForAllItsHeadings) {
  TempFolder temp;
  write_test_file(temp / "Movies 2018" / "a" / "b.mp4", "123");
  FaultInjectingFileSystem file_system;
  DirSizes sizes(file_system);
  EXPECT_EQ(sizes.of(temp / "Movies 2018"), 3u);
  const int listed = file_system.count(FsOp::kListFolder);
  EXPECT_EQ(sizes.of(temp / "Movies 2018"), 3u);
  EXPECT_EQ(sizes.of(temp / "Movies 2018" / "."), 3u);
  EXPECT_EQ(file_system.count(FsOp::kListFolder), listed);
}

}  // namespace
}  // namespace velmaris::organize
