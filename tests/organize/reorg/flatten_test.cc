/*
 * Tests flattening a folder tree, which moves files from its subfolders up to the root, along with
 * a preview that counts what a flatten would find. A FaultInjectingFileSystem lets each test
 * refuse chosen renames or unlinks, or run a hook before an operation. The tests then check the
 * FlattenResult counters and error strings against a snapshot of what is left on disk. The cases
 * cover names given a folder prefix on collision, same-size duplicates left in place, junk files
 * removed, symlinks left alone and emptied folders removed. They also cover karaoke pairs, whose
 * audio and .cdg halves either both come up or both stay.
 */
#include "organize/reorg/flatten.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "core/fs/fault_injecting_file_system.h"
#include "core/json/codec.h"
#include "organize/junk_files.h"
#include "support/assert_ok.h"
#include "support/temp_folder.h"

namespace velmaris::organize {
namespace {

using fs::FaultInjectingFileSystem;
using fs::FsOp;
using Tree = std::map<std::string, std::string>;
using velmaris::testing::tree_snapshot;
using velmaris::testing::write_test_file;

// collision_name joins the folder name, an underscore and the whole file name, keeping every dot
// as it is; an empty folder name gives the prefix "sub". The junk checks show that the match
// ignores letter case (Thumbs.DB, DESKTOP.INI) and needs the whole name, so thumbs.db.mp3 is kept.
TEST(CollisionName, JoinsTheFolderStemAndExtension) {
  struct Case {
    const char* folder;
    const char* file;
    const char* name;
  };
  for (const Case& c : std::vector<Case>{{"A", "x.mp3", "A_x.mp3"},
                                         {"A", "readme", "A_readme"},
                                         {"A", ".hidden", "A_.hidden"},
                                         {"A", "a.tar.gz", "A_a.tar.gz"},
                                         {"A", "song.", "A_song."},
                                         {"", "x.mp3", "sub_x.mp3"}}) {
    SCOPED_TRACE(c.file);
    EXPECT_EQ(collision_name(c.folder, c.file), c.name);
  }
  for (const char* junk : {"._song.mp3", "Thumbs.DB", ".DS_Store", "DESKTOP.INI"}) EXPECT_TRUE(is_junk_file_name(junk));
  for (const char* kept : {".", "_.x", "thumbs.db.mp3"}) EXPECT_FALSE(is_junk_file_name(kept)) << kept;
}

// Each test gets its own temporary folder with the root "Flat" inside it, and a
// FaultInjectingFileSystem on which it can make operations fail for chosen paths.
class FlattenTest : public ::testing::Test {
 protected:
  std::string root() const { return root_.string(); }
  velmaris::testing::TempFolder temp_;
  const std::filesystem::path root_ = temp_ / "Flat";
  FaultInjectingFileSystem file_system_;
};

TEST_F(FlattenTest, GathersFilesRenamesCollisionsKeepsDuplicatesAndLinksAndNeverReplaces) {
  write_test_file(root_ / "readme", "root readme");
  write_test_file(root_ / "x.mp3", "x-long");
  write_test_file(root_ / "._root.mp3", "junk at the root stays");
  write_test_file(root_ / "A/readme", "other readme");  // collides: A_readme
  write_test_file(root_ / "A/deep/y.mp3", "y");
  write_test_file(root_ / "C/B/x.mp3", "x-short");  // one of these two becomes B_x.mp3;
  write_test_file(root_ / "D/B/x.mp3", "x-short");  // the other finds that name taken
  write_test_file(root_ / "E/x.mp3", "x-long");     // same size: a duplicate, stays
  write_test_file(root_ / "E/._x.mp3", "junk");
  write_test_file(root_ / "E/Thumbs.DB", "junk");
  write_test_file(root_ / "Hidden/.DS_Store", "junk");
  std::filesystem::create_directories(root_ / "Empty/Inner");
  std::filesystem::create_directories(root_ / "L");
  std::filesystem::create_symlink(root_ / "readme", root_ / "L/link.mp3");

  Result<FlattenPreview> preview = flatten_folder_preview(file_system_, root());
  ASSERT_OK(preview);
  // The five are A/readme, A/deep/y.mp3, both B/x.mp3 files and E/x.mp3. The link and the junk
  // files are not counted, and the two already at the root are readme and x.mp3.
  EXPECT_EQ(preview->total_files_in_subfolders, 5u);
  EXPECT_EQ(preview->files_already_at_root, 2u);
  // Junk is counted at the root too: ._root.mp3 plus the three below it.
  EXPECT_EQ(preview->junk_files, 4u);
  // A, A/deep, C, C/B, D, D/B, E, Empty, Empty/Inner, Hidden and L make 11.
  EXPECT_EQ(preview->subfolder_count, 11u);
  // Only non-junk regular files count: 11 for "root readme", 6 for each "x-long", 12, 1, and 7 for
  // each "x-short", 50 in all.
  EXPECT_EQ(preview->total_bytes, 11u + 6 + 12 + 1 + 7 + 7 + 6);
  EXPECT_GE(preview->estimated_collisions, 2u);  // the root's x.mp3 counts when listed first

  Result<FlattenResult> result = flatten_folder(file_system_, root());
  ASSERT_OK(result);
  // This counts A_readme, y.mp3 and the B/x.mp3 walked first; of these, A_readme and B_x.mp3 are
  // the two renamed to collision names.
  EXPECT_EQ(result->files_moved, 3u);
  EXPECT_EQ(result->collisions_renamed, 2u);
  // E/x.mp3 has the root x.mp3's size of 6 bytes, so it stays as a duplicate. The B/x.mp3 files
  // are 7 bytes, so they collide instead.
  EXPECT_EQ(result->duplicates_skipped, 1u);
  // ._root.mp3 at the root is left, so three of the four junk files go.
  EXPECT_EQ(result->junk_removed, 3u);
  // The second B/x.mp3 finds both x.mp3 and B_x.mp3 taken and is reported under its own name.
  EXPECT_EQ(result->errors, std::vector<std::string>{"x.mp3: File exists (os error 17)"});
  // Which of C and D is walked first is not fixed, so the test reads which one kept its file.
  const std::string stays = std::filesystem::exists(root_ / "C/B/x.mp3") ? "C" : "D";
  EXPECT_EQ(tree_snapshot(root_), (Tree{{"._root.mp3", "file:junk at the root stays"},
                                        {"A_readme", "file:other readme"},
                                        {"B_x.mp3", "file:x-short"},
                                        {stays, "folder"},
                                        {stays + "/B", "folder"},
                                        {stays + "/B/x.mp3", "file:x-short"},
                                        {"E", "folder"},
                                        {"E/x.mp3", "file:x-long"},
                                        {"L", "folder"},
                                        {"L/link.mp3", "link:" + (root_ / "readme").string()},
                                        {"readme", "file:root readme"},
                                        {"x.mp3", "file:x-long"},
                                        {"y.mp3", "file:y"}}));
  // A, A/deep, the other of C and D with its B, Empty, Empty/Inner, Hidden.
  EXPECT_EQ(result->dirs_removed, 7u);
}

TEST_F(FlattenTest, AFailedMoveLeavesTheFileAndAWrongRootTouchesNothing) {
  write_test_file(root_ / "A/a.mp3", "a");
  write_test_file(root_ / "A/b.mp3", "b");
  // The rename fails as if across devices, and then the unlink of the source fails. So a.mp3 stays
  // where it was, the unlink's error is the one reported, and the root ends with no copy of it.
  file_system_.fail_path(FsOp::kRenameNoReplace, root_ / "A/a.mp3", EXDEV);
  file_system_.fail_path(FsOp::kUnlink, root_ / "A/a.mp3", EBUSY);
  Result<FlattenResult> result = flatten_folder(file_system_, root());
  ASSERT_OK(result);
  EXPECT_EQ(json::write_compact(*result),
            R"({"files_moved":1,"collisions_renamed":0,"duplicates_skipped":0,"junk_removed":0,"dirs_removed":0,)"
            R"j("errors":["a.mp3: Device or resource busy (os error 16)"]})j");
  // A still holds a.mp3, so it is not removed and dirs_removed stays 0.
  EXPECT_EQ(tree_snapshot(root_), (Tree{{"A", "folder"}, {"A/a.mp3", "file:a"}, {"b.mp3", "file:b"}}));

  const std::string file = (root_ / "b.mp3").string();
  // A path to a file, or to nothing, is refused before anything is touched; the tree keeps its
  // three entries.
  EXPECT_ERR(flatten_folder(file_system_, file), "Not a directory: " + file);
  EXPECT_ERR(flatten_folder_preview(file_system_, root() + "/none"), "Not a directory: " + root() + "/none");
  EXPECT_EQ(tree_snapshot(root_).size(), 3u);
}

TEST_F(FlattenTest, ARefusedRenameDecidesNothing) {
  // Each file's rename is refused: what happens to it is decided as if no
  // rename had been tried (a duplicate stays a duplicate).
  write_test_file(root_ / "dup.mp3", "same");
  write_test_file(root_ / "other.mp3", "long one");
  write_test_file(root_ / "A/dup.mp3", "same");     // duplicate: skipped
  write_test_file(root_ / "A/other.mp3", "short");  // collision name refused
  write_test_file(root_ / "A/free.mp3", "free");    // free name refused
  for (const char* name : {"dup.mp3", "other.mp3", "free.mp3"}) {
    file_system_.fail_path(FsOp::kRenameNoReplace, root_ / "A" / name, EACCES);
  }
  Result<FlattenResult> result = flatten_folder(file_system_, root());
  ASSERT_OK(result);
  EXPECT_EQ(result->files_moved, 0u);
  EXPECT_EQ(result->collisions_renamed, 0u);
  EXPECT_EQ(result->duplicates_skipped, 1u);
  // dup.mp3 gives no error because it is counted as a duplicate. The refusal of other.mp3's
  // collision name is reported under the file's own name.
  EXPECT_THAT(result->errors, ::testing::UnorderedElementsAre("other.mp3: Permission denied (os error 13)",
                                                              "free.mp3: Permission denied (os error 13)"));
  // Nothing moved: the two root files, A and its three files make six entries.
  EXPECT_EQ(tree_snapshot(root_).size(), 6u);
}

// An MP3+G pair (Disc 1/Song.MP3 + Disc 1/song.cdg) beside a plain file: the
// halves come up under their own names together, or both stay.
TEST_F(FlattenTest, TheHalvesOfAKaraokePairComeUpTogetherOrStayTogether) {
  struct Case {
    const char* name;
    Tree at_root;                      // made before the call
    std::vector<const char*> failing;  // EACCES on their renames, below the root
    std::uint64_t files_moved;
    std::uint64_t duplicates_skipped;
    std::vector<std::string> errors;  // in any order
    Tree after;                       // the files only
  };
  // In the second case the .cdg's name is taken, and the error naming it appears twice. In the
  // third, "AUDIO" has the five bytes of "audio", so the audio half is a duplicate and the .cdg
  // stays beside it.
  const std::vector<Case> cases{
      {"both names free",
       {},
       {},
       3,
       0,
       {},
       {{"Song.MP3", "file:audio"}, {"song.cdg", "file:graphics"}, {"plain.mp3", "file:plain"}}},
      {"the .cdg's name taken by another file",
       {{"song.cdg", "file:other graphics"}},
       {},
       1,
       0,
       {"song.cdg: File exists (os error 17)", "song.cdg: File exists (os error 17)"},
       {{"Disc 1/Song.MP3", "file:audio"},
        {"Disc 1/song.cdg", "file:graphics"},
        {"song.cdg", "file:other graphics"},
        {"plain.mp3", "file:plain"}}},
      {"the audio's name taken by a file of its size",
       {{"Song.MP3", "file:AUDIO"}},
       {},
       1,
       1,
       {"Song.MP3: File exists (os error 17)"},
       {{"Disc 1/Song.MP3", "file:audio"},
        {"Disc 1/song.cdg", "file:graphics"},
        {"Song.MP3", "file:AUDIO"},
        {"plain.mp3", "file:plain"}}},
      {"the same track at the root already",
       {{"Song.MP3", "file:AUDIO"}, {"song.cdg", "file:GRAPHICS"}},
       {},
       1,
       2,
       {},
       {{"Disc 1/Song.MP3", "file:audio"},
        {"Disc 1/song.cdg", "file:graphics"},
        {"Song.MP3", "file:AUDIO"},
        {"song.cdg", "file:GRAPHICS"},
        {"plain.mp3", "file:plain"}}},
      {"a half that cannot move",
       {},
       {"Disc 1/song.cdg"},
       1,
       0,
       {"song.cdg: Permission denied (os error 13)", "song.cdg: Permission denied (os error 13)"},
       {{"Disc 1/Song.MP3", "file:audio"}, {"Disc 1/song.cdg", "file:graphics"}, {"plain.mp3", "file:plain"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    velmaris::testing::TempFolder temp;
    const std::filesystem::path root = temp / "Flat";
    write_test_file(root / "Disc 1/Song.MP3", "audio");
    write_test_file(root / "Disc 1/song.cdg", "graphics");
    write_test_file(root / "Disc 1/plain.mp3", "plain");
    // Entries are written as "file:<bytes>", and substr(5) drops the five characters of "file:".
    for (const auto& [relative, entry] : c.at_root) write_test_file(root / relative, entry.substr(5));
    FaultInjectingFileSystem file_system;
    for (const char* relative : c.failing) file_system.fail_path(FsOp::kRenameNoReplace, root / relative, EACCES);

    Result<FlattenResult> result = flatten_folder(file_system, root.string());
    ASSERT_OK(result);
    EXPECT_EQ(result->files_moved, c.files_moved);
    EXPECT_EQ(result->collisions_renamed, 0u) << "a half is never renamed";
    EXPECT_EQ(result->duplicates_skipped, c.duplicates_skipped);
    EXPECT_THAT(result->errors, ::testing::UnorderedElementsAreArray(c.errors));
    EXPECT_EQ(velmaris::testing::files_snapshot(root), c.after);
    // Disc 1 is removed, and counted as one, only when both halves and plain.mp3 have left it.
    EXPECT_EQ(result->dirs_removed, c.after.contains("Disc 1/song.cdg") ? 0u : 1u);
  }
}

// The second half's name is taken between the look and its move (another
// program writes it): the half moved first goes back down.
TEST_F(FlattenTest, AHalfWhoseMoveFailsTakesTheOtherBackDown) {
  write_test_file(root_ / "Disc 1/Song.MP3", "audio");
  write_test_file(root_ / "Disc 1/song.cdg", "graphics");
  std::vector<std::string> halves;  // as their moves begin
  // The hook sees each rename out of Disc 1 before it runs. On the second one it writes the
  // destination, so that no-replace rename finds the name taken.
  file_system_.before(FsOp::kRenameNoReplace, [&](const fs::path& from, const fs::path& to) {
    if (from.parent_path() != root_ / "Disc 1") return;
    halves.push_back(from.filename().string());
    if (halves.size() == 2) write_test_file(to, "arrived");
  });
  Result<FlattenResult> result = flatten_folder(file_system_, root());
  ASSERT_OK(result);
  ASSERT_EQ(halves.size(), 2u);
  // The halves' order is not fixed, so the taken name is read from what the hook recorded.
  const std::string second = halves[1];
  EXPECT_EQ(result->files_moved, 0u);
  // Both errors name the second half, and the half that moved first is back in Disc 1, as the tree
  // shows.
  EXPECT_EQ(result->errors, std::vector<std::string>(2, second + ": File exists (os error 17)"));
  EXPECT_EQ(tree_snapshot(root_), (Tree{{"Disc 1", "folder"},
                                        {"Disc 1/Song.MP3", "file:audio"},
                                        {"Disc 1/song.cdg", "file:graphics"},
                                        {second, "file:arrived"}}));
}

}  // namespace
}  // namespace velmaris::organize
