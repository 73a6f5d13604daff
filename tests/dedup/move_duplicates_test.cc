/*
 * Tests move_duplicate_files, which moves each (source, target folder) pair in order and creates
 * the folder as needed. A taken name gets _dup, then _dup2 and upward, before its extension. A
 * rename that refuses to replace is tried first. On a cross-device error, a regular file is copied
 * under a temporary name beside the target, synced, renamed into place, and its folder synced
 * before the source is removed. Each failed pair adds one error text and the rest still move. The
 * counts and freed bytes cover only moved files. Also tests source_file_name, which gives the name
 * such a move uses.
 */
#include "dedup/move_duplicates.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/fs/fault_injecting_file_system.h"
#include "core/fs/temporary_name.h"
#include "core/json/codec.h"
#include "support/temp_folder.h"

namespace velmaris::dedup {
namespace {

using fs::FaultInjectingFileSystem;
using fs::FsOp;
using testing::read_test_file;
using testing::TempFolder;
using testing::tree_snapshot;
using testing::write_test_file;

TEST(SourceFileNameTest, TakesTheLastNamedComponent) {
  const struct {
    const char* source;
    const char* name;
  } cases[] = {
      {"/d/Pop/song.mp3", "song.mp3"},
      {"song.mp3", "song.mp3"},
      {"/d/Pop/", "Pop"},
      {"/d/Pop/.", "Pop"},
      {"/d/Pop/./", "Pop"},
      {"/d/..", ""},
      {"/", ""},
      {".", ""},
      {"", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.source);
    // Trailing "/" and "." components are passed over; "..", "/", "." and "" give an empty name.
    EXPECT_EQ(source_file_name(c.source), c.name);
  }
}

class MoveDuplicatesTest : public ::testing::Test {
 protected:
  // Writes the file under the temporary folder and returns its full path.
  std::string source(const std::string& relative, const std::string& bytes) {
    write_test_file(temp_ / relative, bytes);
    return (temp_ / relative).string();
  }
  std::string folder() const { return (temp_ / "Dupes" / "Set").string(); }

  DuplicateMoveResult move(const std::vector<std::pair<std::string, std::string>>& moves) {
    return move_duplicate_files(file_system_, moves);
  }

  // Lists every entry under the temporary folder with a temporary name; a move must leave none
  // behind, failed or not.
  std::vector<std::string> temporaries() const {
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(temp_.path())) {
      if (fs::is_temporary_name(entry.path().filename())) found.push_back(entry.path().string());
    }
    return found;
  }

  TempFolder temp_;
  // Records calls and injects failures; cases that need a clean log make their own.
  FaultInjectingFileSystem file_system_;
};

TEST_F(MoveDuplicatesTest, MovesIntoAFolderItCreatesNamingTakenNamesDupThenDupTwo) {
  const std::string a = source("A/song.mp3", "aaaa");
  const std::string b = source("B/song.mp3", "bbbbbb");
  const std::string c = source("C/song.mp3", "cc");
  const std::string notes = source("C/notes", "n");

  // Dupes/Set is created along with its parent. The second and third song.mp3 take song_dup.mp3
  // and song_dup2.mp3. bytes_freed is 4 + 6 + 2 + 1 = 13.
  const DuplicateMoveResult result = move({{a, folder()}, {b, folder()}, {c, folder()}, {notes, folder()}});
  EXPECT_EQ(json::write_compact(result), R"({"moved":4,"failed":0,"errors":[],"bytes_freed":13})");
  EXPECT_EQ(tree_snapshot(temp_ / "Dupes"), (std::map<std::string, std::string>{
                                                {"Set", "folder"},
                                                {"Set/notes", "file:n"},
                                                {"Set/song.mp3", "file:aaaa"},
                                                {"Set/song_dup.mp3", "file:bbbbbb"},
                                                {"Set/song_dup2.mp3", "file:cc"},
                                            }));
  for (const std::string& moved : {a, b, c, notes}) EXPECT_FALSE(std::filesystem::exists(moved)) << moved;

  // Already in its folder: renamed in place to a free name.
  const DuplicateMoveResult in_place = move({{folder() + "/song.mp3", folder()}});
  EXPECT_EQ(in_place.moved, 1u);
  EXPECT_EQ(read_test_file(temp_ / "Dupes/Set/song_dup3.mp3"), "aaaa");
  EXPECT_FALSE(std::filesystem::exists(temp_ / "Dupes/Set/song.mp3"));
}

TEST_F(MoveDuplicatesTest, EachFailedPairIsReportedInOrderAndTheOthersStillMove) {
  const std::string missing = (temp_ / "A/missing.mp3").string();
  const std::string with_nul = source("A/nul.mp3", "x") + std::string(1, '\0');
  const std::string blocker = source("Blocker", "a file, not a folder");
  const std::string kept = source("A/kept.mp3", "k");
  const std::string good = source("A/good.mp3", "g");
  // EACCES is not a cross-device error, so this pair fails without falling back to a copy.
  file_system_.fail_path(FsOp::kRenameNoReplace, kept, EACCES);

  const DuplicateMoveResult result =
      move({{missing, folder()}, {with_nul, folder()}, {good, blocker + "/Set"}, {kept, folder()}, {good, folder()}});
  EXPECT_EQ(result.moved, 1u);
  EXPECT_EQ(result.failed, 4u);
  EXPECT_EQ(result.errors, (std::vector<std::string>{
                               "Source not found: " + missing,
                               "Source not found: " + with_nul,
                               "Cannot create dir " + blocker + "/Set: Not a directory (os error 20)",
                               "Failed to move kept.mp3: Permission denied (os error 13)",
                           }));
  EXPECT_EQ(result.bytes_freed, 1u);
  EXPECT_EQ(read_test_file(kept), "k");  // another rename failure copies nothing
  // No file was opened, so neither failing rename led to a copy.
  EXPECT_EQ(file_system_.count(FsOp::kOpen), 0);
  EXPECT_EQ(read_test_file(temp_ / "Dupes/Set/good.mp3"), "g");
}

TEST_F(MoveDuplicatesTest, AcrossDevicesCopiesBesideTheTargetSyncsThenRemovesTheSource) {
  const std::string a = source("A/song.mp3", "new bytes");
  write_test_file(temp_ / "Dupes/Set/song.mp3", "someone else's");
  // The first rename fails as if across devices, forcing the copy path.
  file_system_.fail_nth(FsOp::kRenameNoReplace, 1, EXDEV);

  const DuplicateMoveResult result = move({{a, folder()}});
  EXPECT_EQ(json::write_compact(result), R"({"moved":1,"failed":0,"errors":[],"bytes_freed":9})");
  // song.mp3 is taken by another file, so the copy lands as song_dup.mp3, and the existing file is
  // untouched.
  EXPECT_EQ(read_test_file(temp_ / "Dupes/Set/song_dup.mp3"), "new bytes");
  EXPECT_EQ(read_test_file(temp_ / "Dupes/Set/song.mp3"), "someone else's");
  EXPECT_FALSE(std::filesystem::exists(a));
  EXPECT_TRUE(temporaries().empty());

  // The copy was fsynced under its temporary name, placed, its folder
  // fsynced, and only then the source removed.
  std::vector<FsOp> order;
  for (const fs::FsCall& call : file_system_.calls()) {
    const bool temporary = fs::is_temporary_name(call.first.filename());
    // Keeps only the calls that order the copy's steps: syncing and renaming the temporary,
    // syncing the folder, and removing the source.
    if ((call.op == FsOp::kSync && temporary) || (call.op == FsOp::kRenameNoReplace && temporary) ||
        (call.op == FsOp::kSyncFolder) || (call.op == FsOp::kUnlink && call.first == a)) {
      order.push_back(call.op);
    }
  }
  EXPECT_EQ(order, (std::vector<FsOp>{FsOp::kSync, FsOp::kRenameNoReplace, FsOp::kSyncFolder, FsOp::kUnlink}));
}

TEST_F(MoveDuplicatesTest, AcrossDevicesEachFailingStepHasItsOwnTextAndLosesNothing) {
  const std::string kBytes = "four";
  const struct {
    const char* step;
    void (*arrange)(FaultInjectingFileSystem&, const std::string& source);
    const char* error;
    bool copy_stays;
  } cases[] = {
      {"the copy fails",
       [](FaultInjectingFileSystem& file_system, const std::string&) { file_system.fail_nth(FsOp::kWrite, 1, ENOSPC); },
       "Failed to move song.mp3: No space left on device (os error 28)", false},
      {"the source grew after its size was read",
       [](FaultInjectingFileSystem& file_system, const std::string& source) {
         // Appends to the source during the first rename attempt, after its size was read and
         // before the copy reads it, so 4 bytes were expected and 9 are copied.
         file_system.before(FsOp::kRenameNoReplace, [source](const fs::path& from, const fs::path&) {
           if (from == source) std::ofstream(source, std::ios::app) << "+more";
         });
       },
       "Size mismatch copying song.mp3: expected 4, got 9", false},
      {"the copy cannot be placed",
       [](FaultInjectingFileSystem& file_system, const std::string&) {
         // The second rename is the one that places the temporary copy.
         file_system.fail_nth(FsOp::kRenameNoReplace, 2, EIO);
       },
       "Failed to move song.mp3: Input/output error (os error 5)", false},
      {"the folder cannot be synced",
       [](FaultInjectingFileSystem& file_system, const std::string&) {
         file_system.fail_always(FsOp::kSyncFolder, EIO);
       },
       "Failed to move song.mp3: Input/output error (os error 5)", false},
      {"the source cannot be removed",
       [](FaultInjectingFileSystem& file_system, const std::string& source) {
         file_system.fail_path(FsOp::kUnlink, source, EBUSY);
       },
       "Copied song.mp3 but failed to remove source: Device or resource busy (os error 16)", true},
  };
  int round = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.step);
    const std::string from = source("A" + std::to_string(round) + "/song.mp3", kBytes);
    const std::string to = (temp_ / ("Set" + std::to_string(round++))).string();
    FaultInjectingFileSystem file_system;
    // Every case starts on the copy path by failing the first rename across devices.
    file_system.fail_nth(FsOp::kRenameNoReplace, 1, EXDEV);
    c.arrange(file_system, from);

    const DuplicateMoveResult result = move_duplicate_files(file_system, {{from, to}});
    EXPECT_EQ(result.errors, std::vector<std::string>{c.error});
    EXPECT_EQ(result.moved, 0u);
    EXPECT_EQ(result.bytes_freed, 0u);
    // Whichever step fails, the source is still there and no temporary file remains.
    EXPECT_TRUE(std::filesystem::exists(from));
    EXPECT_EQ(std::filesystem::exists(to + "/song.mp3"), c.copy_stays);
    EXPECT_TRUE(temporaries().empty());
  }
}

TEST_F(MoveDuplicatesTest, ANameTakenBetweenTheTestAndTheRenameMovesOnToTheNext) {
  const std::string a = source("A/song.mp3", "mine");
  const fs::path taken = temp_ / "Dupes/Set/song.mp3";
  file_system_.before(FsOp::kRenameNoReplace, [&](const fs::path&, const fs::path& to) {
    // Creates the chosen name just before the rename, so the no-replace rename fails and the mover
    // tries the next name rather than overwriting.
    if (to == taken && !std::filesystem::exists(taken)) write_test_file(taken, "raced in");
  });

  const DuplicateMoveResult result = move({{a, folder()}});
  EXPECT_EQ(result.moved, 1u);
  EXPECT_EQ(read_test_file(taken), "raced in");
  EXPECT_EQ(read_test_file(temp_ / "Dupes/Set/song_dup.mp3"), "mine");
}

TEST_F(MoveDuplicatesTest, AcrossDevicesOnlyARegularFileIsCopied) {
  std::filesystem::create_directories(temp_ / "A/Album");
  write_test_file(temp_ / "A/Album/track.mp3", "t");
  // Every rename fails across devices. A directory source is not copied, and the cross-device
  // error itself is reported.
  file_system_.fail_always(FsOp::kRenameNoReplace, EXDEV);

  const DuplicateMoveResult result = move({{(temp_ / "A/Album").string(), folder()}});
  EXPECT_EQ(result.errors, std::vector<std::string>{"Failed to move Album: Invalid cross-device link (os error 18)"});
  EXPECT_EQ(read_test_file(temp_ / "A/Album/track.mp3"), "t");
  // Nothing was opened, so none of the directory's contents were read or copied.
  EXPECT_EQ(file_system_.count(FsOp::kOpen), 0);
}

}  // namespace
}  // namespace velmaris::dedup
