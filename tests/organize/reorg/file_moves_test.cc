/*
 * Tests two move commands that take a list of sources and destination folders. bulk_move_files
 * returns moved, failed and errors, and move_scattered_files returns succeeded, failed and errors.
 * The fixture builds a small drive with a name clash, an occupied target, a file where a folder
 * would go and a folder to move. Each test compares snapshots, which map paths to "folder",
 * "file:<content>" or "link:<target>", with expected trees. FaultInjectingFileSystem supplies
 * EXDEV renames, EPERM unlinks and EACCES failures. Later tests show scattered moves joining the
 * drive's existing spelling of a folder and moving karaoke pairs together.
 */
#include "organize/reorg/file_moves.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "core/fs/fault_injecting_file_system.h"
#include "support/temp_folder.h"

namespace velmaris::organize {
namespace {

using fs::FaultInjectingFileSystem;
using fs::FsOp;
using Tree = std::map<std::string, std::string>;
using velmaris::testing::tree_snapshot;
using velmaris::testing::write_test_file;

class FileMovesTest : public ::testing::Test {
 protected:
  // The first test calls SetUp again after wiping the tree, so it must rebuild the same tree. Each
  // file holds one distinct letter, so a snapshot shows which file ended where.
  void SetUp() override {
    write_test_file(root_ / "a/song.mp3", "A");
    write_test_file(root_ / "b/song.mp3", "B");
    write_test_file(root_ / "c/kept.mp3", "C");
    write_test_file(root_ / "dest/kept.mp3", "D");
    write_test_file(root_ / "blocker", "E");
    write_test_file(root_ / "album/1.mp3", "F");
  }
  std::string at(const std::string& relative) const { return (root_ / relative).string(); }

  velmaris::testing::TempFolder temp_;
  // Declared after temp_ so that it is initialised from it.
  const std::filesystem::path root_ = temp_ / "drive";
  FaultInjectingFileSystem file_system_;
};

// In order: 1 moves a/song.mp3 to dest. 2 is refused because dest/song.mp3 now exists. 3 finds its
// source gone. 4 hits dest/kept.mp3. 5 creates dest/folders and moves album whole. 6 cannot create
// blocker/sub because blocker is a file (ENOTDIR, 20). 7 targets c/kept.mp3 itself. That gives 2
// moved and 5 failed.
TEST_F(FileMovesTest, BothCommandsHandleEachRequestInTurnWithTheirOwnTexts) {
  const std::vector<std::pair<std::string, std::string>> requests{
      {at("a/song.mp3"), at("dest")},         // moved
      {at("b/song.mp3"), at("dest")},         // same name: refused
      {at("a/song.mp3"), at("dest")},         // already moved: missing
      {at("c/kept.mp3"), at("dest")},         // taken by another file: refused
      {at("album"), at("dest/folders")},      // a folder moves whole
      {at("c/kept.mp3"), at("blocker/sub")},  // a file in the way of the folder
      {at("c/kept.mp3"), at("c")},            // its own folder: the target is itself
  };
  const Tree before = tree_snapshot(root_);
  const std::vector<std::string> bulk_errors{"Already exists: " + at("dest/song.mp3"), "Not found: " + at("a/song.mp3"),
                                             "Already exists: " + at("dest/kept.mp3"),
                                             "Cannot create " + at("blocker/sub") + ": Not a directory (os error 20)",
                                             "Already exists: " + at("c/kept.mp3")};
  const std::vector<std::string> scattered_errors{
      "Destination exists: " + at("dest/song.mp3"), "Source not found: " + at("a/song.mp3"),
      "Destination exists: " + at("dest/kept.mp3"),
      "Cannot create dir " + at("blocker/sub") + ": Not a directory (os error 20)",
      "Destination exists: " + at("c/kept.mp3")};
  // The emptied folder "a" stays in the tree after its file moves.
  const Tree after{{"a", "folder"},
                   {"b", "folder"},
                   {"b/song.mp3", "file:B"},
                   {"blocker", "file:E"},
                   {"c", "folder"},
                   {"c/kept.mp3", "file:C"},
                   {"dest", "folder"},
                   {"dest/folders", "folder"},
                   {"dest/folders/album", "folder"},
                   {"dest/folders/album/1.mp3", "file:F"},
                   {"dest/kept.mp3", "file:D"},
                   {"dest/song.mp3", "file:A"}};

  std::vector<MoveRequest> bulk;
  for (const auto& [source, folder] : requests) bulk.push_back({source, folder});
  BulkMoveResult moved = bulk_move_files(file_system_, bulk);
  EXPECT_EQ(moved.moved, 2u);
  EXPECT_EQ(moved.failed, 5u);
  EXPECT_EQ(moved.errors, bulk_errors);
  EXPECT_EQ(tree_snapshot(root_), after);

  // The tree is rebuilt so the second command starts from the same state, and the assertion stops
  // the test if it does not.
  std::filesystem::remove_all(root_);
  SetUp();
  ASSERT_EQ(tree_snapshot(root_), before);
  std::vector<FileMove> scattered;
  for (const auto& [source, folder] : requests) scattered.push_back({source, folder});
  BatchResult result = move_scattered_files(file_system_, scattered);
  EXPECT_EQ(result.succeeded, 2u);
  // Both commands leave the same tree; only their error texts differ.
  EXPECT_EQ(result.errors, scattered_errors);
  EXPECT_EQ(tree_snapshot(root_), after);
}

TEST_F(FileMovesTest, AcrossDevicesAFolderIsCarriedWholeAndAnUnremovableSourceFailsTheMove) {
  // EXDEV makes both renames fail as if across devices. The folder is still carried whole to
  // dest/album and its source is gone.
  file_system_.fail_path(FsOp::kRenameNoReplace, at("album"), EXDEV);
  file_system_.fail_path(FsOp::kRenameNoReplace, at("a/song.mp3"), EXDEV);
  // The file's copy cannot finish because unlinking the source fails. The move fails with the
  // EPERM text, the source stays, and no copy is left at dest.
  file_system_.fail_path(FsOp::kUnlink, at("a/song.mp3"), EPERM);
  BulkMoveResult result = bulk_move_files(file_system_, {{at("album"), at("dest")}, {at("a/song.mp3"), at("dest")}});
  EXPECT_EQ(result.moved, 1u);
  EXPECT_EQ(result.errors,
            std::vector<std::string>{"Failed: " + at("a/song.mp3") + " \u2014 Operation not permitted (os error 1)"});
  const Tree tree = tree_snapshot(root_);
  EXPECT_EQ(tree.at("dest/album/1.mp3"), "file:F");
  EXPECT_FALSE(tree.contains("album"));
  EXPECT_EQ(tree.at("a/song.mp3"), "file:A");  // the source stays, and only there
  EXPECT_FALSE(tree.contains("dest/song.mp3"));
}

TEST_F(FileMovesTest, ADanglingLinkAtTheTargetIsNeverReplaced) {
  // The link leads nowhere but is still an entry at the target. The move fails with EEXIST (17),
  // and both the link and the source stay as they were.
  std::filesystem::create_symlink(root_ / "nowhere", root_ / "dest/song.mp3");
  BatchResult result = move_scattered_files(file_system_, {{at("a/song.mp3"), at("dest")}});
  EXPECT_EQ(result.errors,
            std::vector<std::string>{"Failed to move " + at("a/song.mp3") + ": File exists (os error 17)"});
  EXPECT_EQ(tree_snapshot(root_).at("dest/song.mp3"), "link:" + (root_ / "nowhere").string());
  EXPECT_EQ(tree_snapshot(root_).at("a/song.mp3"), "file:A");
}

TEST_F(FileMovesTest, ScatteredFilesJoinTheDrivesOwnSpellingOfTheirFolder) {
  // An existing "music videos" folder differs only in case from the destination asked for.
  write_test_file(root_ / "music videos/x.mp4", "X");
  BatchResult scattered =
      move_scattered_files(file_system_, {{at("a/song.mp3"), at("Music Videos")}, {at("b/song.mp3"), at("New Folder")}});
  EXPECT_TRUE(scattered.errors.empty());
  BulkMoveResult bulk = bulk_move_files(file_system_, {{at("album/1.mp3"), at("Music Videos")}});
  EXPECT_TRUE(bulk.errors.empty());
  const Tree tree = tree_snapshot(root_);
  EXPECT_EQ(tree.at("music videos/song.mp3"), "file:A");
  EXPECT_EQ(tree.at("New Folder/song.mp3"), "file:B") << "no folder of that name in any case: made as named";
  // The scattered move joins "music videos", and "New Folder" is made as named because no folder
  // of that name exists in any case. The bulk move makes "Music Videos" exactly as given.
  EXPECT_EQ(tree.at("Music Videos/1.mp3"), "file:F") << "a bulk move goes where the user said";
}

// Song.MP3 and song.cdg form a pair although their stems differ in letter case. If one half cannot
// move, neither ends up moved: the .cdg is back in Loose even when its move came first. A failed
// pair reports the same error once for each half, and a half requested twice finds its source gone
// the second time.
TEST(ScatteredMovesTest, TheHalvesOfAKaraokePairMoveTogetherOrStayTogether) {
  struct Case {
    const char* name;
    Tree before;  // besides the pair Loose/Song.MP3 + Loose/song.cdg and Loose/plain.mp3
    std::vector<std::pair<const char*, const char*>> requests;  // source, folder
    std::vector<std::pair<FsOp, const char*>> failing;          // EACCES on these paths
    std::vector<std::string> errors;                            // with {} for the drive
    Tree after;                                                 // the files only
  };
  const std::vector<Case> cases{
      {"both names free",
       {},
       {{"Loose/song.cdg", "karaoke"}, {"Loose/plain.mp3", "karaoke"}, {"Loose/Song.MP3", "karaoke"}},
       {},
       {},
       {{"karaoke/Song.MP3", "file:audio"}, {"karaoke/song.cdg", "file:graphics"}, {"karaoke/plain.mp3", "file:plain"}}},
      {"the .cdg's name taken",
       {{"karaoke/song.cdg", "file:taken"}},
       {{"Loose/Song.MP3", "karaoke"}, {"Loose/plain.mp3", "karaoke"}, {"Loose/song.cdg", "karaoke"}},
       {},
       {"Destination exists: {}/karaoke/song.cdg", "Destination exists: {}/karaoke/song.cdg"},
       {{"Loose/Song.MP3", "file:audio"},
        {"Loose/song.cdg", "file:graphics"},
        {"karaoke/song.cdg", "file:taken"},
        {"karaoke/plain.mp3", "file:plain"}}},
      {"the audio cannot move after the .cdg did",
       {},
       {{"Loose/song.cdg", "karaoke"}, {"Loose/Song.MP3", "karaoke"}},
       {{FsOp::kRenameNoReplace, "Loose/Song.MP3"}},
       {"Failed to move {}/Loose/Song.MP3: Permission denied (os error 13)",
        "Failed to move {}/Loose/Song.MP3: Permission denied (os error 13)"},
       {{"Loose/Song.MP3", "file:audio"}, {"Loose/song.cdg", "file:graphics"}, {"Loose/plain.mp3", "file:plain"}}},
      {"a half gone since the analysis",
       {},
       {{"Loose/song.cdg", "karaoke"}, {"Loose/Song.MP3", "karaoke"}},
       {{FsOp::kStat, "Loose/song.cdg"}},
       {"Source not found: {}/Loose/song.cdg", "Source not found: {}/Loose/song.cdg"},
       {{"Loose/Song.MP3", "file:audio"}, {"Loose/song.cdg", "file:graphics"}, {"Loose/plain.mp3", "file:plain"}}},
      {"a half listed twice",
       {},
       {{"Loose/song.cdg", "karaoke"}, {"Loose/Song.MP3", "karaoke"}, {"Loose/song.cdg", "karaoke"}},
       {},
       {"Source not found: {}/Loose/song.cdg"},
       {{"karaoke/Song.MP3", "file:audio"}, {"karaoke/song.cdg", "file:graphics"}, {"Loose/plain.mp3", "file:plain"}}},
      {"halves sent to two folders are moved as asked",
       {},
       {{"Loose/song.cdg", "karaoke"}, {"Loose/Song.MP3", "audio"}},
       {},
       {},
       {{"audio/Song.MP3", "file:audio"}, {"karaoke/song.cdg", "file:graphics"}, {"Loose/plain.mp3", "file:plain"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets its own temp folder and file system, so files and injected faults do not
    // carry over between cases.
    velmaris::testing::TempFolder temp;
    const std::filesystem::path root = temp / "drive";
    write_test_file(root / "Loose/Song.MP3", "audio");
    write_test_file(root / "Loose/song.cdg", "graphics");
    write_test_file(root / "Loose/plain.mp3", "plain");
    // substr(5) drops "file:", so the before map uses the snapshot's spelling and its content is
    // written as the file.
    for (const auto& [relative, entry] : c.before) write_test_file(root / relative, entry.substr(5));
    FaultInjectingFileSystem file_system;
    for (const auto& [op, relative] : c.failing) file_system.fail_path(op, root / relative, EACCES);
    std::vector<FileMove> moves;
    for (const auto& [source, folder] : c.requests) moves.push_back({(root / source).string(), (root / folder).string()});

    const BatchResult result = move_scattered_files(file_system, moves);
    std::vector<std::string> errors;
    // Each "{}" is replaced by the drive root, so the expected texts hold the real temp path.
    for (std::string error : c.errors) errors.push_back(error.replace(error.find("{}"), 2, root.string()));
    EXPECT_EQ(result.errors, errors);
    // Each request counts once, as either succeeded or failed, even when a pair reports the same
    // error for both halves.
    EXPECT_EQ(result.succeeded + result.failed, c.requests.size());
    EXPECT_EQ(velmaris::testing::files_snapshot(root), c.after);
  }
}

}  // namespace
}  // namespace velmaris::organize
