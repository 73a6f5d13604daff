/*
 * Tests the wizard's drive actions (junk removal, folder deletion, loose-file moves,
 * similar-folder merges, renames) and the undo that reverses them, plus the size text they print.
 * Each test drives the actions through the fixture's seams(), whose fault-injecting file_system_
 * can fail chosen operations by path or for every call. It then checks four things: the returned
 * WizardActionResult, the files on disk, the drive's undo manifest and the activity log. Failures
 * set on file_system_ stay until clear_failures(), so tests clear them before snapshots or undos
 * that must succeed. The last tests run actions from several threads and from a forked process and
 * check that no manifest entry is lost.
 */
#include "organize/wizard/wizard_actions.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <filesystem>
#include <functional>
#include <latch>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "core/fs/fault_injecting_file_system.h"
#include "organize/wizard/wizard_fixture.h"
#include "support/assert_ok.h"
#include "support/held_lock.h"
#include "support/small_tmpfs.h"

namespace velmaris::organize {
namespace {

using fs::FsOp;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using testing::make_folder;
using testing::read_test_file;
using testing::write_test_file;

namespace stdfs = std::filesystem;

// Flattens each activity entry to "action: details" so a whole logged line can be matched with
// ElementsAre.
std::vector<std::string> activity_lines(const std::vector<ActivityEntry>& entries) {
  std::vector<std::string> lines;
  for (const ActivityEntry& entry : entries) lines.push_back(entry.action + ": " + entry.details);
  return lines;
}

// Each row is checked on its own, so the rows show where the unit changes. 1048575 bytes is
// 1023.999 KB and prints as "1024.0 KB", yet stays in KB because the switch to MB waits for the
// quotient to reach 1024. 5 << 40 bytes prints as 5120.0 GB, so no unit above GB is used.
TEST(FormatSizeShort, ChangesUnitOnlyWhenTheQuotientReaches1024) {
  struct Case {
    std::uint64_t bytes;
    const char* text;
  };
  for (const Case& c : std::vector<Case>{{0, "0 B"},
                                         {1023, "1023 B"},
                                         {1024, "1.0 KB"},
                                         {1536, "1.5 KB"},
                                         {1048575, "1024.0 KB"},
                                         {1048576, "1.0 MB"},
                                         {1073741824, "1.0 GB"},
                                         {5ull << 40, "5120.0 GB"}}) {
    // Names the failing row's byte count in the failure output.
    SCOPED_TRACE(c.bytes);
    EXPECT_EQ(format_size_short(c.bytes), c.text);
  }
}

// Brings the shared fixture in under this suite's name: drive_, temp_, seams(), at(), manifest()
// and activity() all come from WizardTest.
class WizardActionsTest : public testing::WizardTest {};

// The four items cover a folder with nested content, a plain file, a path that does not exist and
// an empty folder. The missing path is skipped with no error line. Freed bytes are 1000 + 536 =
// 1536, and the empty folder adds nothing.
TEST_F(WizardActionsTest, RemoveJunkTrashesUnderTheOwnNameAndRecordsEachItem) {
  write_test_file(drive_ / ".Trashes" / "501" / "x", std::string(1000, 'x'));
  write_test_file(drive_ / "mix.part", std::string(536, 'x'));
  make_folder(drive_ / "Empty");
  const WizardActionResult result =
      wizard_remove_junk(seams(), drive(), {at(".Trashes"), at("missing"), at("mix.part"), at("Empty")}).value();

  EXPECT_EQ(result.action, "remove_junk");
  EXPECT_EQ(result.items_processed, 3u);
  EXPECT_EQ(result.bytes_freed, 1536u);
  EXPECT_THAT(result.errors, IsEmpty());
  EXPECT_THAT(result.details, ElementsAre("Trashed: .Trashes", "Trashed: mix.part", "Trashed: Empty"));
  // The trashed folder keeps its whole subtree under the same relative path inside .kelv_trash.
  EXPECT_EQ(read_test_file(drive_ / ".kelv_trash" / ".Trashes" / "501" / "x").size(), 1000u);
  EXPECT_TRUE(stdfs::is_directory(drive_ / ".kelv_trash" / "Empty"));
  // The manifest lists the newest entry first, the reverse of the order the items were given. Each
  // entry carries the fixture's fixed clock time, the original path and the trash path.
  EXPECT_EQ(manifest(),
            (std::vector<UndoEntry>{
                {"2025-03-14 14:05:09", "trash", at("Empty"), at(".kelv_trash/Empty"), true, drive()},
                {"2025-03-14 14:05:09", "trash", at("mix.part"), at(".kelv_trash/mix.part"), true, drive()},
                {"2025-03-14 14:05:09", "trash", at(".Trashes"), at(".kelv_trash/.Trashes"), true, drive()}}));
  // The 1536 freed bytes appear through format_size_short as "1.5 KB".
  EXPECT_THAT(activity_lines(activity()),
              ElementsAre("wizard_remove_junk: Trashed 3 items (1.5 KB moved to the drive's trash, .kelv_trash) on " +
                          drive()));
}

// Even with nothing to do, remove_junk logs a "Trashed 0 items" line. An empty merge, tested
// further down, logs nothing.
TEST_F(WizardActionsTest, AnEmptyJunkListStillWritesItsActivity) {
  const WizardActionResult result = wizard_remove_junk(seams(), drive(), {}).value();
  EXPECT_EQ(result.items_processed, 0u);
  EXPECT_THAT(
      activity_lines(activity()),
      ElementsAre("wizard_remove_junk: Trashed 0 items (0 B moved to the drive's trash, .kelv_trash) on " + drive()));
}

// A manifest cut short holds entries a person may still need: the action
// keeps its bytes beside it, says so, and starts a new list.
TEST_F(WizardActionsTest, AManifestCutShortIsKeptAsideAndTheActivitySaysSo) {
  write_test_file(drive_ / "Thumbs.db", "t");
  // The manifest text stops in the middle of a JSON string, so it cannot be parsed as a list of
  // entries.
  write_test_file(drive_ / kUndoManifestName, "[\n  {\n    \"timestamp\": \"2025-01-01 ");
  const WizardActionResult result = wizard_remove_junk(seams(), drive(), {at("Thumbs.db")}).value();
  EXPECT_EQ(result.items_processed, 1u);
  // The unreadable manifest is kept byte for byte under the manifest's name with ".unreadable"
  // appended.
  EXPECT_EQ(read_test_file(drive_ / ".kelv_undo_manifest.json.unreadable"),
            "[\n  {\n    \"timestamp\": \"2025-01-01 ");
  // The new manifest holds only this action's single entry; nothing from the cut-short text is
  // carried over.
  EXPECT_EQ(manifest().size(), 1u);
  EXPECT_THAT(activity_lines(activity()),
              ElementsAre("wizard_remove_junk: Trashed 1 items (1 B moved to the drive's trash, .kelv_trash) on " +
                          drive() + "; the drive's undo record could not be read and was kept as " +
                          ".kelv_undo_manifest.json.unreadable"));
}

// With both "Thumbs.db" and "Thumbs.db_2" taken in the trash, numbering goes past them to "_3".
// The earlier trashed file is left as it was.
TEST_F(WizardActionsTest, ATakenTrashNameGetsTheFirstFreeNumberAndTheUndoEntryTheRealPath) {
  write_test_file(drive_ / ".kelv_trash" / "Thumbs.db", "earlier");
  write_test_file(drive_ / ".kelv_trash" / "Thumbs.db_2", "earlier too");
  write_test_file(drive_ / "Thumbs.db", "now");
  const WizardActionResult result = wizard_remove_junk(seams(), drive(), {at("Thumbs.db")}).value();
  EXPECT_EQ(result.items_processed, 1u);
  EXPECT_EQ(read_test_file(drive_ / ".kelv_trash" / "Thumbs.db"), "earlier");
  EXPECT_EQ(read_test_file(drive_ / ".kelv_trash" / "Thumbs.db_3"), "now");
  ASSERT_EQ(manifest().size(), 1u);
  // The undo entry records the numbered path actually used, so an undo finds the item.
  EXPECT_EQ(manifest()[0].new_path, at(".kelv_trash/Thumbs.db_3"));
}

// The same folder is given twice, plus a plain file, to show how repeats and files are counted.
TEST_F(WizardActionsTest, DeleteFoldersAddsTheTimeAndSizesByFolder) {
  write_test_file(drive_ / "Movies 2018" / "a.mkv", std::string(2048, 'x'));
  write_test_file(drive_ / "loose.bin", std::string(1536, 'x'));
  const WizardActionResult result =
      wizard_delete_folders(seams(), drive(), {at("Movies 2018"), at("Movies 2018"), at("loose.bin")}).value();

  EXPECT_EQ(result.action, "delete_folders");
  // The second turn finds the folder already trashed and counts nothing for it.
  EXPECT_EQ(result.items_processed, 2u) << "the repeated path is gone by its second turn";
  EXPECT_EQ(result.bytes_freed, 2048u);
  // Sizes are taken per folder from the files inside it: the 2048-byte file gives "2.0 KB". The
  // loose file shows 0 B and adds nothing to bytes_freed.
  EXPECT_THAT(result.details, ElementsAre("Trashed: Movies 2018 (2.0 KB)", "Trashed: loose.bin (0 B)"));
  // delete_folders adds a time suffix taken from the fixture's fixed clock to each trash name,
  // where remove_junk keeps the bare name.
  EXPECT_TRUE(stdfs::exists(drive_ / ".kelv_trash" / "Movies 2018_140509" / "a.mkv"));
  EXPECT_TRUE(stdfs::exists(drive_ / ".kelv_trash" / "loose.bin_140509"));
  EXPECT_THAT(
      activity_lines(activity()),
      ElementsAre("wizard_delete_folders: Trashed 2 folders (2.0 KB moved to the drive's trash, .kelv_trash) on " +
                  drive()));
}

// An EXDEV rename failure for "a" becomes that item's error line, with the system's text and
// errno, while "b" is still trashed. Only b's entry reaches the manifest.
TEST_F(WizardActionsTest, TrashingFailsItemByItemAndNeverMakesAMissingDrive) {
  write_test_file(drive_ / "a", "1");
  write_test_file(drive_ / "b", "2");
  file_system_.fail_path(FsOp::kRenameNoReplace, drive_ / "a", EXDEV);
  const WizardActionResult result = wizard_delete_folders(seams(), drive(), {at("a"), at("b")}).value();
  EXPECT_THAT(result.errors, ElementsAre("a: Invalid cross-device link (os error 18)"));
  EXPECT_EQ(result.items_processed, 1u);
  EXPECT_EQ(read_test_file(drive_ / "a"), "1") << "an item on another device is not copied";
  EXPECT_EQ(manifest().size(), 1u);

  write_test_file(temp_ / "elsewhere", "x");
  // The drive path given here does not exist, and the item lies outside it.
  const std::string unplugged = (temp_ / "Unplugged").string();
  const WizardActionResult none = wizard_remove_junk(seams(), unplugged, {(temp_ / "elsewhere").string()}).value();
  // Each item outside the drive is refused with "Outside the drive:" and its path, and is left
  // untouched.
  EXPECT_THAT(none.errors, ElementsAre("Outside the drive: " + (temp_ / "elsewhere").string()));
  EXPECT_EQ(read_test_file(temp_ / "elsewhere"), "x");
  // A refused call does not create the missing drive folder.
  EXPECT_FALSE(stdfs::exists(temp_ / "Unplugged"));
}

// Each action that records its changes, on a drive whose manifest cannot be
// written: the item stays where it was and fails with the reason, and the
// undo still reaches the entries recorded before.
TEST_F(WizardActionsTest, AnItemWhoseUndoCannotBeRecordedIsLeftWhereItWas) {
  // One row per action that writes the manifest. Each row holds a label that also names the row's
  // drive folder, the item to create, a call that runs the action on it, and the single error line
  // expected.
  struct Case {
    std::string action;
    std::string item;  // relative to the drive; made with `content` below it
    std::function<WizardActionResult(const WizardSeams&, const std::string& drive, const std::string& item)> run;
    std::string error;  // the item's error line
  };
  const std::vector<Case> cases = {
      {"remove_junk", "Thumbs.db",
       [](const WizardSeams& s, const std::string& d, const std::string& item) {
         return wizard_remove_junk(s, d, {item}).value();
       },
       "Could not record the undo for Thumbs.db: No space left on device (os error 28)"},
      {"delete_folders", "Junk Folder",
       [](const WizardSeams& s, const std::string& d, const std::string& item) {
         return wizard_delete_folders(s, d, {item}).value();
       },
       "Could not record the undo for Junk Folder: No space left on device (os error 28)"},
      {"move_loose_files", "song.mp3",
       [](const WizardSeams& s, const std::string& d, const std::string& item) {
         return wizard_move_loose_files(s, d, {{"song.mp3", item, 3, "mp3", "Audio"}}).value();
       },
       "Could not record the undo for song.mp3: No space left on device (os error 28)"},
      {"merge_similar, renaming", "karaoke old",
       [](const WizardSeams& s, const std::string& d, const std::string& item) {
         return wizard_merge_similar(s, d, {item}, "Karaoke").value();
       },
       // The merge's lines begin with the folder's name, as the view reads them.
       "karaoke old: Could not record the undo for karaoke old: No space left on device (os error 28)"},
  };
  // Every case runs on a fresh drive folder under temp_, named after the case label, so earlier
  // cases leave nothing behind.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.action);
    file_system_.clear_failures();
    const stdfs::path drive = temp_ / c.action;
    write_test_file(drive / "Old" / "old.mp3", "old");
    // Trashing "Old" first gives the manifest an earlier entry, which the undo at the end must
    // still reach.
    ASSERT_EQ(wizard_remove_junk(seams(), drive.string(), {(drive / "Old").string()}).value().items_processed, 1u);
    const stdfs::path item = drive / c.item;
    // Names ending in .mp3 or .db are made as files; the others are made as folders holding a
    // 300-byte file.
    if (c.item.ends_with(".mp3") || c.item.ends_with(".db")) {
      write_test_file(item, "mine");
    } else {
      write_test_file(item / "x.bin", std::string(300, 'x'));
    }
    // The whole drive: the item, the manifest and the trash.
    const auto before = velmaris::testing::tree_snapshot(drive);

    // Every write fails with ENOSPC, so the manifest cannot be saved. The action must then leave
    // the item unmoved rather than move it with no record.
    file_system_.fail_always(FsOp::kWrite, ENOSPC);
    const WizardActionResult result = c.run(seams(), drive.string(), item.string());
    // Failures are cleared before the snapshot and the undo, which both need working writes.
    file_system_.clear_failures();

    // Exactly one error line, and nothing counted, described or freed: the failed record undoes
    // the whole item.
    EXPECT_THAT(result.errors, ElementsAre(c.error));
    EXPECT_EQ(result.items_processed, 0u);
    EXPECT_THAT(result.details, IsEmpty());
    EXPECT_EQ(result.bytes_freed, 0u);
    auto after = velmaris::testing::tree_snapshot(drive);
    after.erase("Audio");  // the loose file's folder is made before the move
    EXPECT_EQ(after, before) << "the item is where it was, the manifest as it was";

    // The undo restores "Old", which shows the manifest was not damaged by the failed save. The
    // expected text joins the action and the path with an arrow.
    EXPECT_EQ(wizard_undo_last(file_system_, drive.string()), "Undone: trash \u2192 " + (drive / "Old").string());
    EXPECT_EQ(read_test_file(drive / "Old" / "old.mp3"), "old");
  }
}

// The same on a real drive that is full: a tmpfs too small for another
// manifest, mounted in a mount namespace of the test's own. The undo cannot
// mark its entry there either: it restores nothing and says so, and goes on
// once space is freed.
TEST_F(WizardActionsTest, AFullDriveTrashesNothingItCannotRecordAndKeepsTheOlderUndo) {
  const stdfs::path mount_point = temp_ / "small drive";
  const velmaris::testing::SmallTmpfs tmpfs(mount_point, "256k");
  if (!tmpfs.mounted()) GTEST_SKIP() << "no tmpfs to fill: " << tmpfs.refusal();
  const stdfs::path drive = mount_point / "DJ Drive";
  write_test_file(drive / "Old Junk" / "old.mp3", "old");
  write_test_file(drive / "Junk Folder" / "x.bin", std::string(300, 'x'));
  // This first deletion runs while there is still room, so the manifest holds one entry and its
  // bytes are kept for comparison.
  ASSERT_EQ(wizard_delete_folders(seams(), drive.string(), {(drive / "Old Junk").string()}).value().items_processed,
            1u);
  const std::string manifest_before = read_test_file(drive / kUndoManifestName);
  // Fills the file system through a single filler file, leaving no room for a larger manifest.
  ASSERT_TRUE(velmaris::testing::fill_file_system(drive / "filler"));

  const WizardActionResult result =
      wizard_delete_folders(seams(), drive.string(), {(drive / "Junk Folder").string()}).value();
  EXPECT_THAT(result.errors,
              ElementsAre("Could not record the undo for Junk Folder: No space left on device (os error 28)"));
  EXPECT_EQ(result.items_processed, 0u);
  // The folder and its file are still in place, and the manifest is unchanged byte for byte.
  EXPECT_EQ(read_test_file(drive / "Junk Folder" / "x.bin"), std::string(300, 'x'));
  EXPECT_EQ(read_test_file(drive / kUndoManifestName), manifest_before);

  // The undo must mark its entry in the manifest before restoring. Because that write fails, "Old
  // Junk" is not brought back and the error names the manifest path.
  EXPECT_ERR(wizard_undo_last(file_system_, drive.string()),
             "Nothing was restored: the drive's undo record could not be written: " +
                 (drive / kUndoManifestName).string() + ": No space left on device (os error 28)");
  EXPECT_FALSE(stdfs::exists(drive / "Old Junk"));
  EXPECT_EQ(read_test_file(drive / kUndoManifestName), manifest_before);
  // Deleting the filler frees space, and the same undo then succeeds and empties the trash.
  stdfs::remove(drive / "filler");
  EXPECT_EQ(wizard_undo_last(file_system_, drive.string()), "Undone: trash \u2192 " + (drive / "Old Junk").string());
  EXPECT_EQ(read_test_file(drive / "Old Junk" / "old.mp3"), "old");
  EXPECT_TRUE(stdfs::is_empty(drive / ".kelv_trash"));
}

// Another process keeps the drive's lock past the wait (a long move from
// another window): each action, and the undo, fails as a whole with the busy
// text naming the drive as it was given (here through a link), and changes
// nothing: no item, no trash folder, no manifest, no activity.
TEST_F(WizardActionsTest, EveryActionOnADriveAnotherProcessKeepsLockedGivesUpAndChangesNothing) {
  write_test_file(drive_ / "Earlier" / "a.mp3", "a");
  // An earlier move gives the manifest an entry, so the undo below has something to try under the
  // lock.
  ASSERT_EQ(wizard_move_loose_files(seams(), drive(), {{"a.mp3", at("Earlier/a.mp3"), 1, "mp3", "Audio"}})
                .value()
                .items_processed,
            1u);
  write_test_file(drive_ / "Thumbs.db", "junk");
  write_test_file(drive_ / "Old Stuff" / "b.mp3", "b");
  write_test_file(drive_ / "song.mp3", "x");
  write_test_file(drive_ / "song.cdg", "g");
  make_folder(drive_ / "karaoke old");
  make_folder(drive_ / "Karaoke");
  // Each call gets the drive through this link, and the busy text must name the link exactly as
  // given, not the resolved path.
  stdfs::create_directory_symlink(drive_, temp_ / "link");
  const std::string link = (temp_ / "link").string();
  const auto before = velmaris::testing::tree_snapshot(drive_);
  // The trash folder is absent now, so its absence afterwards shows that no action made it.
  ASSERT_FALSE(stdfs::exists(drive_ / kTrashFolderName));
  const std::size_t logged = activity().size();

  // A second process holds the drive's lock for the rest of the test; the assertion checks it
  // really took the lock.
  const velmaris::testing::LockHeldByAnotherProcess holder(drive_);
  ASSERT_TRUE(holder.held());
  // The lock wait is cut to 20 ms so each call gives up quickly instead of blocking for the
  // default wait.
  const velmaris::testing::ScopedMachineLockWait short_wait(std::chrono::milliseconds(20));
  // A call that wrongly succeeds yields "(done)", which shows up in the mismatch instead of
  // raising an error about a missing value.
  auto error_of = [](const auto& result) { return result ? std::string("(done)") : result.error(); };
  const std::vector<std::pair<std::string, std::function<std::string()>>> calls = {
      {"remove_junk", [&] { return error_of(wizard_remove_junk(seams(), link, {link + "/Thumbs.db"})); }},
      {"delete_folders", [&] { return error_of(wizard_delete_folders(seams(), link, {link + "/Old Stuff"})); }},
      {"move_loose_files",
       [&] {
         return error_of(wizard_move_loose_files(seams(), link,
                                                 {{"song.mp3", link + "/song.mp3", 1, "mp3", "Karaoke"},
                                                  {"song.cdg", link + "/song.cdg", 1, "cdg", "Karaoke"}}));
       }},
      {"merge_similar",
       [&] {
         return error_of(wizard_merge_similar(seams(), link, {link + "/karaoke old", link + "/Karaoke"}, "K"));
       }},
      {"rename", [&] { return error_of(rename_or_merge_folder(seams(), link, link + "/karaoke old", "Karaoke")); }},
      {"undo", [&] { return error_of(wizard_undo_last(file_system_, link)); }},
  };
  // The actions and the undo must all return the same busy text, with the link's spelling and ";
  // try again".
  for (const auto& [name, call] : calls) {
    SCOPED_TRACE(name);
    EXPECT_EQ(call(), "The drive is busy with another action: " + link + "; try again");
  }
  // Both the tree and the activity log must be exactly as they were: a refused call changes
  // nothing and logs nothing.
  EXPECT_EQ(velmaris::testing::tree_snapshot(drive_), before);
  EXPECT_EQ(activity().size(), logged);
}

// A name that leaves no room for its trash suffix within NAME_MAX is cut in
// the trash (never inside a UTF-8 sequence), and the undo restores it whole.
TEST_F(WizardActionsTest, ANameTooLongForItsTrashSuffixIsCutInTheTrashAndRestoredWhole) {
  // The name is "x", then 124 two-byte "é", then "y": 1 + 248 + 1 = 250 bytes. With NAME_MAX at
  // 255, as on Linux, the 7-byte time suffix "_140509" leaves 248 bytes. Byte 248 falls inside the
  // last "é", so the cut backs off to 247 bytes, which is accented_cut.
  std::string accented = "x";
  for (int i = 0; i < 124; ++i) accented += "\u00e9";
  accented += "y";  // 250 bytes; the cut at 248 falls inside the last "é"
  std::string accented_cut = "x";
  for (int i = 0; i < 123; ++i) accented_cut += "\u00e9";
  // A name of the full NAME_MAX length leaves no room for any suffix at all.
  const std::string full(NAME_MAX, 'f');
  struct Case {
    std::string label;
    std::string name;
    bool by_folder;
    bool taken;  // the own name is taken in the trash
    std::string trash_name;
  };
  // Case one cuts 250 plain bytes to 248 plus the 7-byte time suffix. Case two cuts to 247 bytes
  // plus the suffix, giving 254 bytes. Case three is a full-length name whose trash name is taken:
  // remove_junk's "_2" needs 2 bytes, so the name is cut to NAME_MAX - 2.
  for (const Case& c : std::vector<Case>{
           {"250 bytes and the time", std::string(250, 'a'), true, false, std::string(248, 'a') + "_140509"},
           {"250 bytes of UTF-8 and the time", accented, true, false, accented_cut + "_140509"},
           {"NAME_MAX bytes, taken in the trash", full, false, true, std::string(NAME_MAX - 2, 'f') + "_2"},
       }) {
    SCOPED_TRACE(c.label);
    ASSERT_EQ(accented.size(), 250u);
    const stdfs::path item = drive_ / c.name;
    write_test_file(item / "song.mp3", "song");
    // The taken case puts a file under the bare name in the trash, which forces the numbered
    // suffix.
    if (c.taken) write_test_file(drive_ / ".kelv_trash" / c.name, "trashed before");
    // by_folder picks delete_folders, which adds a time suffix; otherwise remove_junk, which adds
    // a number only when the name is taken.
    const WizardActionResult result = c.by_folder ? wizard_delete_folders(seams(), drive(), {item.string()}).value()
                                                  : wizard_remove_junk(seams(), drive(), {item.string()}).value();
    EXPECT_THAT(result.errors, IsEmpty());
    EXPECT_EQ(result.items_processed, 1u);
    const stdfs::path trashed = drive_ / ".kelv_trash" / c.trash_name;
    EXPECT_EQ(read_test_file(trashed / "song.mp3"), "song");
    // front() is the newest entry: it holds the cut trash path but the full original path.
    ASSERT_FALSE(manifest().empty());
    EXPECT_EQ(manifest().front().new_path, trashed.string());
    EXPECT_EQ(manifest().front().original_path, item.string());

    // The undo moves the item back to original_path, so the full, uncut name returns.
    ASSERT_OK(wizard_undo_last(file_system_, drive()));
    EXPECT_EQ(read_test_file(item / "song.mp3"), "song") << "the original name is back";
    EXPECT_FALSE(stdfs::exists(trashed));
  }
}

// Each record is the file name, its path, a size, an extension and the suggested folder. The sizes
// given need not match the real files.
TEST_F(WizardActionsTest, MoveLooseFilesIntoTheirSuggestedFolders) {
  write_test_file(drive_ / "song.mp3", std::string(10, 'x'));
  write_test_file(drive_ / "clip.mp4", std::string(20, 'x'));
  write_test_file(drive_ / "Audio" / "dup.mp3", "already there");
  write_test_file(drive_ / "dup.mp3", "root copy");
  // song.mp3 moves. dup.mp3 finds Audio/dup.mp3 already there. clip.mp4 moves into a folder that
  // is created for it. gone.mp3 does not exist.
  const WizardActionResult result = wizard_move_loose_files(seams(), drive(),
                                                            {{"song.mp3", at("song.mp3"), 10, "mp3", "Audio"},
                                                             {"dup.mp3", at("dup.mp3"), 13, "mp3", "Audio"},
                                                             {"clip.mp4", at("clip.mp4"), 99, "mp4", "Music Videos"},
                                                             {"gone.mp3", at("gone.mp3"), 1, "mp3", "Audio"}})
                                        .value();

  EXPECT_EQ(result.action, "move_loose_files");
  EXPECT_EQ(result.items_processed, 2u);
  // bytes_freed adds the records' sizes, 10 and 99, even though clip.mp4 really holds only 20
  // bytes.
  EXPECT_EQ(result.bytes_freed, 10u + 99) << "a rename counts the record's size";
  EXPECT_THAT(result.details, ElementsAre("song.mp3 \u2192 Audio", "clip.mp4 \u2192 Music Videos"));
  // A missing source gives an error line, while a taken destination gives none.
  EXPECT_THAT(result.errors, ElementsAre("gone.mp3: No such file or directory (os error 2)"));
  EXPECT_EQ(read_test_file(drive_ / "dup.mp3"), "root copy") << "a taken destination is skipped silently";
  EXPECT_EQ(read_test_file(drive_ / "Music Videos" / "clip.mp4").size(), 20u);
  // Only the two real moves are recorded, newest first.
  EXPECT_EQ(manifest(), (std::vector<UndoEntry>{
                            {"2025-03-14 14:05:09", "move", at("clip.mp4"), at("Music Videos/clip.mp4"), true, drive()},
                            {"2025-03-14 14:05:09", "move", at("song.mp3"), at("Audio/song.mp3"), true, drive()}}));
  // The move action logs under the name "wizard_move_files".
  EXPECT_THAT(activity_lines(activity()), ElementsAre("wizard_move_files: Moved 2 files into folders on " + drive()));
}

// far.mp3 fails to rename with EXDEV and is copied, then its source is removed. stuck.mp3 is
// copied too, but its source cannot be unlinked. busy.mp3 fails with EBUSY and is not copied.
TEST_F(WizardActionsTest, MoveLooseFilesCopiesOnlyAcrossDevices) {
  write_test_file(drive_ / "far.mp3", std::string(300, 'x'));
  write_test_file(drive_ / "stuck.mp3", std::string(5, 'x'));
  write_test_file(drive_ / "busy.mp3", std::string(7, 'x'));
  file_system_.fail_path(FsOp::kRenameNoReplace, drive_ / "far.mp3", EXDEV);
  file_system_.fail_path(FsOp::kRenameNoReplace, drive_ / "stuck.mp3", EXDEV);
  file_system_.fail_path(FsOp::kUnlink, drive_ / "stuck.mp3", EACCES);
  file_system_.fail_path(FsOp::kRenameNoReplace, drive_ / "busy.mp3", EBUSY);
  const WizardActionResult result = wizard_move_loose_files(seams(), drive(),
                                                            {{"far.mp3", at("far.mp3"), 1, "mp3", "Audio"},
                                                             {"stuck.mp3", at("stuck.mp3"), 5, "mp3", "Audio"},
                                                             {"busy.mp3", at("busy.mp3"), 7, "mp3", "Audio"}})
                                        .value();

  EXPECT_EQ(result.items_processed, 1u);
  // The copied file counts its 300 real bytes, not the record's size of 1.
  EXPECT_EQ(result.bytes_freed, 300u) << "a copy counts the bytes copied";
  EXPECT_EQ(read_test_file(drive_ / "Audio" / "far.mp3").size(), 300u);
  EXPECT_FALSE(stdfs::exists(drive_ / "far.mp3"));
  // Only an EXDEV failure falls back to copying. EBUSY is reported as is, and stuck.mp3 reports
  // the unlink's EACCES.
  EXPECT_THAT(result.errors, ElementsAre("stuck.mp3: Permission denied (os error 13)",
                                         "busy.mp3: Device or resource busy (os error 16)"));
  EXPECT_TRUE(stdfs::exists(drive_ / "stuck.mp3"));
  EXPECT_FALSE(stdfs::exists(drive_ / "Audio" / "stuck.mp3")) << "the copy of a source that stays is removed";
  // Only far.mp3's move is recorded.
  EXPECT_EQ(manifest().size(), 1u);
}

TEST_F(WizardActionsTest, MoveLooseFilesReportsAFolderItCannotCreate) {
  // A file named "Audio" stands where the folder must go, so creating the folder fails with
  // ENOTDIR. The error names the folder path.
  write_test_file(drive_ / "Audio", "a file where the folder would be");
  write_test_file(drive_ / "song.mp3", "x");
  const WizardActionResult result =
      wizard_move_loose_files(seams(), drive(), {{"song.mp3", at("song.mp3"), 1, "mp3", "Audio"}}).value();
  ASSERT_EQ(result.errors.size(), 1u);
  EXPECT_EQ(result.errors[0], "Cannot create " + at("Audio") + ": Not a directory (os error 20)");

  // The drive given here does not exist, so the real drive's item lies outside it. It is refused,
  // and the missing drive is not created.
  const std::string unplugged = (temp_ / "Unplugged").string();
  const WizardActionResult none =
      wizard_move_loose_files(seams(), unplugged, {{"song.mp3", at("song.mp3"), 1, "mp3", "Audio"}}).value();
  EXPECT_THAT(none.errors, ElementsAre("Outside the drive: " + at("song.mp3")));
  EXPECT_FALSE(stdfs::exists(temp_ / "Unplugged"));
}

// An MP3+G pair loose in the root (Song.MP3 + song.cdg, both sent to
// "Karaoke") beside a plain file sent to "Audio": the halves move together
// or both stay, and the undo brings back what moved, one item at a time,
// never a file that came to stand where a half was put back from.
TEST_F(WizardActionsTest, TheHalvesOfAKaraokePairMoveTogetherOrStayTogether) {
  using Tree = std::map<std::string, std::string>;
  // The rows vary setup, injected failures and expected outcome. The fixed three files and their
  // records are shared by all rows.
  struct Case {
    const char* name;
    Tree before;                                        // besides the three files; "gone" removes one
    std::vector<std::pair<FsOp, const char*>> failing;  // on these paths (EACCES; ENOSPC for kWrite)
    std::vector<std::string> errors;                    // with {} for the drive
    std::vector<std::string> details;
    Tree after;                             // the files only
    const char* cdg_filename = "song.cdg";  // the .cdg's `filename` as sent
  };
  // Each value carries a "file:" prefix, the form the snapshots report. substr(5) drops those five
  // characters to get the content that is written.
  const Tree loose{{"Song.MP3", "file:audio"}, {"song.cdg", "file:graphics"}, {"plain.mp3", "file:plain"}};
  // Row traces. A taken Karaoke/song.cdg stops the audio with "Destination exists", the .cdg is
  // skipped silently, and plain.mp3 still moves. If the .cdg cannot follow, the audio goes back
  // and both halves carry the error. If the audio cannot go back either, it stays moved and
  // counts. If a half is gone, both carry ENOENT. A full drive moves nothing.
  const std::vector<Case> cases{
      {"both names free",
       {},
       {},
       {},
       {"Song.MP3 \u2192 Karaoke", "plain.mp3 \u2192 Audio", "song.cdg \u2192 Karaoke"},
       {{"Karaoke/Song.MP3", "file:audio"}, {"Karaoke/song.cdg", "file:graphics"}, {"Audio/plain.mp3", "file:plain"}}},
      {"the .cdg's name taken",
       {{"Karaoke/song.cdg", "file:taken"}},
       {},
       {"Destination exists: {}/Karaoke/song.cdg"},  // the .cdg itself is skipped silently
       {"plain.mp3 \u2192 Audio"},
       {{"Song.MP3", "file:audio"},
        {"song.cdg", "file:graphics"},
        {"Karaoke/song.cdg", "file:taken"},
        {"Audio/plain.mp3", "file:plain"}}},
      {"the .cdg cannot move after the audio did",
       {},
       {{FsOp::kRenameNoReplace, "song.cdg"}},
       {"song.cdg: Permission denied (os error 13)", "song.cdg: Permission denied (os error 13)"},
       {"plain.mp3 \u2192 Audio"},
       {{"Song.MP3", "file:audio"}, {"song.cdg", "file:graphics"}, {"Audio/plain.mp3", "file:plain"}}},
      {"the audio cannot go back when the .cdg cannot follow",
       {},
       {{FsOp::kRenameNoReplace, "song.cdg"}, {FsOp::kRenameNoReplace, "Karaoke/Song.MP3"}},
       {"song.cdg: Permission denied (os error 13)"},
       {"Song.MP3 \u2192 Karaoke", "plain.mp3 \u2192 Audio"},
       {{"Karaoke/Song.MP3", "file:audio"}, {"song.cdg", "file:graphics"}, {"Audio/plain.mp3", "file:plain"}}},
      {"a half gone since the survey",
       {{"song.cdg", "gone"}},
       {},
       {"song.cdg: No such file or directory (os error 2)", "song.cdg: No such file or directory (os error 2)"},
       {"plain.mp3 \u2192 Audio"},
       {{"Song.MP3", "file:audio"}, {"Audio/plain.mp3", "file:plain"}}},
      {"the .cdg refused by the drive's bounds",
       {},
       {},
       {"Not a plain name: ../song.cdg", "Not a plain name: ../song.cdg"},
       {"plain.mp3 \u2192 Audio"},
       {{"Song.MP3", "file:audio"}, {"song.cdg", "file:graphics"}, {"Audio/plain.mp3", "file:plain"}},
       "../song.cdg"},
      {"the undo cannot be recorded",
       {},
       {{FsOp::kWrite, nullptr}},
       {"Could not record the undo for Song.MP3: No space left on device (os error 28)",
        "Could not record the undo for plain.mp3: No space left on device (os error 28)",
        "Could not record the undo for song.cdg: No space left on device (os error 28)"},
       {},
       loose},
  };
  // Each row gets its own drive folder under temp_, named after the row.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const stdfs::path drive = temp_ / c.name;
    // The three loose files are written first; the row's own `before` entries then add files or
    // remove one.
    for (const auto& [relative, entry] : loose) write_test_file(drive / relative, entry.substr(5));
    for (const auto& [relative, entry] : c.before) {
      if (entry == "gone") {
        stdfs::remove(drive / relative);
      } else {
        write_test_file(drive / relative, entry.substr(5));
      }
    }
    const Tree files_before = velmaris::testing::files_snapshot(drive);
    file_system_.clear_failures();
    // A null path fails that operation everywhere with ENOSPC; a named path fails only there, with
    // EACCES.
    for (const auto& [op, relative] : c.failing) {
      if (relative == nullptr) {
        file_system_.fail_always(op, ENOSPC);
      } else {
        file_system_.fail_path(op, drive / relative, EACCES);
      }
    }
    const WizardActionResult result =
        wizard_move_loose_files(seams(), drive.string(),
                                {{"Song.MP3", (drive / "Song.MP3").string(), 5, "mp3", "Karaoke"},
                                 {"plain.mp3", (drive / "plain.mp3").string(), 5, "mp3", "Audio"},
                                 {c.cdg_filename, (drive / "song.cdg").string(), 8, "cdg", "Karaoke"}})
            .value();
    // Failures are cleared before the checks and undos, which need a working file system.
    file_system_.clear_failures();

    std::vector<std::string> errors;
    for (std::string error : c.errors) {
      // "{}" in an expected error is replaced by this row's drive path, which is known only at run
      // time.
      if (const std::size_t at = error.find("{}"); at != std::string::npos) error.replace(at, 2, drive.string());
      errors.push_back(error);
    }
    EXPECT_EQ(result.errors, errors);
    EXPECT_EQ(result.details, c.details);
    // Every detail line is one processed item, so the two counts must agree.
    EXPECT_EQ(result.items_processed, c.details.size());
    // The manifest file is dropped from the snapshot, since the rows compare only the wizard's
    // files.
    const auto files = [&drive] {
      Tree files = velmaris::testing::files_snapshot(drive);
      files.erase(std::string(kUndoManifestName));
      return files;
    };
    EXPECT_EQ(files(), c.after);

    // A newcomer in each place a file was to go and did not: no undo moves it.
    Tree expected_back = files_before;
    // A newcomer is written at each destination the move left empty, and is expected to stay where
    // it was put.
    for (const char* relative : {"Karaoke/Song.MP3", "Karaoke/song.cdg", "Audio/plain.mp3"}) {
      if (stdfs::exists(drive / relative)) continue;
      write_test_file(drive / relative, "newcomer");
      expected_back.emplace(relative, "file:newcomer");
    }
    // Undo is called until it fails, counting each success. The final error may say either that
    // the history is empty or that there is none.
    std::uint64_t undone = 0;
    Result<std::string> undo = wizard_undo_last(file_system_, drive.string());
    for (; undo; undo = wizard_undo_last(file_system_, drive.string())) ++undone;
    EXPECT_THAT(undo.error(), ::testing::AnyOf("Nothing to undo", "No undo history"));
    // One successful undo per moved file: the halves of a pair are undone as separate items.
    EXPECT_EQ(undone, c.details.size()) << "one undo per file moved";
    // Moved files return to their sources, newcomers stay put, and no undo moves a newcomer.
    EXPECT_EQ(files(), expected_back) << "every file moved is back, every newcomer where it came";
  }
}

// Adds a helper that renames or merges a folder on the fixture's drive, so each test passes only
// the folder and the new name.
class RenameTest : public WizardActionsTest {
 protected:
  Result<std::string> rename(const std::string& folder, const std::string& name) {
    return rename_or_merge_folder(seams(), drive(), folder, name);
  }
};

// A misspelt folder inside a parent is renamed within that parent. The call returns the new path,
// and the manifest gets a "rename" entry.
TEST_F(RenameTest, RenamesWithinTheParentAndRecordsIt) {
  write_test_file(drive_ / "Karaoke" / "virutal dj" / "a.xml", "x");
  EXPECT_EQ(rename(at("Karaoke/virutal dj"), "virtual dj"), at("Karaoke/virtual dj"));
  EXPECT_TRUE(stdfs::exists(drive_ / "Karaoke" / "virtual dj" / "a.xml"));
  EXPECT_EQ(manifest(), (std::vector<UndoEntry>{{"2025-03-14 14:05:09", "rename", at("Karaoke/virutal dj"),
                                                 at("Karaoke/virtual dj"), true, drive()}}));
  EXPECT_THAT(activity_lines(activity()),
              ElementsAre("wizard_rename: Renamed " + at("Karaoke/virutal dj") + " \u2192 virtual dj"));
}

// Trailing and doubled spaces are kept as part of the name, so the first row matches exactly. A
// trailing slash on the folder path still names "Same".
TEST_F(RenameTest, RenamingToItsOwnNameIsRefusedAndRecordsNothing) {
  write_test_file(drive_ / "Virutal  DJ Edits " / "a.xml", "x");
  write_test_file(drive_ / "Sub" / "Same" / "b.xml", "y");
  const auto untouched = velmaris::testing::files_snapshot(drive_);
  struct Case {
    std::string folder;
    std::string name;
    std::string error;
  };
  for (const Case& c :
       std::vector<Case>{{at("Virutal  DJ Edits "), "Virutal  DJ Edits ",
                          "Nothing to rename: Virutal  DJ Edits  already has that name"},
                         {at("Sub/Same"), "Same", "Nothing to rename: Same already has that name"},
                         {at("Sub/Same") + "/", "Same", "Nothing to rename: Same already has that name"}}) {
    SCOPED_TRACE(c.folder);
    EXPECT_ERR(rename(c.folder, c.name), c.error);
  }
  // A refused rename moves nothing and records nothing in the manifest or the activity log.
  EXPECT_EQ(velmaris::testing::files_snapshot(drive_), untouched) << "nothing moved";
  EXPECT_THAT(manifest(), IsEmpty());
  EXPECT_THAT(activity(), IsEmpty());
}

// Only the same bytes are the same name: another normalisation of the same
// letters, or another letter case, is a rename like any other.
TEST_F(RenameTest, ANameDifferingOnlyInNormalisationOrCaseIsRenamed) {
  // "Cafe" followed by a combining accent and the precomposed "Café" look alike but differ in
  // bytes, so the folder is renamed like any other. The second pair differs only in case.
  const std::vector<std::pair<std::string, std::string>> renames = {{"Cafe\u0301", "Caf\u00e9"},
                                                                    {"Vjstreet_test", "VJStreet_Test"}};
  for (const auto& [from, to] : renames) {
    SCOPED_TRACE(to);
    write_test_file(drive_ / from / "a.mp3", "a");
    EXPECT_EQ(rename(at(from), to), at(to));
    EXPECT_EQ(read_test_file(drive_ / to / "a.mp3"), "a");
    EXPECT_FALSE(stdfs::exists(drive_ / from));
  }
  // Each of the two renames adds its own manifest entry.
  EXPECT_EQ(manifest().size(), renames.size());
}

TEST_F(RenameTest, RefusesNamesThatWouldLeaveTheParent) {
  make_folder(drive_ / "Folder");
  // The empty name, ".", "..", names with a slash and a name with an embedded NUL byte (a
  // three-byte string) are all refused before anything is touched.
  for (const std::string& name : std::vector<std::string>{"", ".", "..", "a/b", "../Folder2", std::string("a\0b", 3)}) {
    SCOPED_TRACE(name);
    EXPECT_ERR(rename(at("Folder"), name), "Not a plain name: " + name);
  }
  // A folder that does not exist gives "Folder not found" and changes nothing.
  EXPECT_ERR(rename(at("Missing"), "x"), "Folder not found");
  EXPECT_TRUE(stdfs::exists(drive_ / "Folder"));
  EXPECT_THAT(manifest(), IsEmpty());
}

// A rename onto an existing sibling folder becomes a merge. a.zip moves, while clash.zip stays in
// the source because the target already has one. Only 1 file is counted.
TEST_F(RenameTest, MergesIntoAnExistingSiblingLeavingClashesBehind) {
  write_test_file(drive_ / "karaoke" / "a.zip", "a");
  write_test_file(drive_ / "karaoke" / "clash.zip", "mine");
  write_test_file(drive_ / "Karaoke" / "clash.zip", "theirs");
  EXPECT_EQ(rename(at("karaoke"), "Karaoke"), "Merged 1 files into existing folder Karaoke");
  EXPECT_EQ(read_test_file(drive_ / "Karaoke" / "a.zip"), "a");
  EXPECT_EQ(read_test_file(drive_ / "Karaoke" / "clash.zip"), "theirs");
  EXPECT_EQ(read_test_file(drive_ / "karaoke" / "clash.zip"), "mine");
  // A merge adds no manifest entry; it is logged under "wizard_merge" instead.
  EXPECT_THAT(manifest(), IsEmpty());
  EXPECT_THAT(activity_lines(activity()),
              ElementsAre("wizard_merge: Merged " + at("karaoke") + " into Karaoke (1 files moved)"));

  // When every file moves out, the emptied source folder is removed.
  make_folder(drive_ / "Emptied");
  write_test_file(drive_ / "Emptied" / "b.zip", "b");
  EXPECT_EQ(rename(at("Emptied"), "Karaoke"), "Merged 1 files into existing folder Karaoke");
  EXPECT_FALSE(stdfs::exists(drive_ / "Emptied")) << "an emptied folder is removed";
}

// Files are counted through every level (a.zip, Pack/b.zip, Pack/Deeper/c.zip gives 3). The empty
// folder is moved but not counted.
TEST_F(RenameTest, AMergeCountsTheFilesItMovesNotTheFolders) {
  write_test_file(drive_ / "karaoke" / "a.zip", "a");
  write_test_file(drive_ / "karaoke" / "Pack" / "b.zip", "b");
  write_test_file(drive_ / "karaoke" / "Pack" / "Deeper" / "c.zip", "c");
  make_folder(drive_ / "karaoke" / "Empty");
  write_test_file(drive_ / "Karaoke" / "theirs.zip", "theirs");
  EXPECT_EQ(rename(at("karaoke"), "Karaoke"), "Merged 3 files into existing folder Karaoke");
  EXPECT_EQ(read_test_file(drive_ / "Karaoke" / "Pack" / "Deeper" / "c.zip"), "c");
  EXPECT_TRUE(stdfs::is_directory(drive_ / "Karaoke" / "Empty"));
  EXPECT_THAT(activity_lines(activity()),
              ElementsAre("wizard_merge: Merged " + at("karaoke") + " into Karaoke (3 files moved)"));
}

// "VIDEOS" is a link to "Videos" itself, so the merge target is the source. Nothing is counted,
// and the source folder is not removed.
TEST_F(RenameTest, AMergeIntoTheFolderItselfMovesAndRemovesNothing) {
  make_folder(drive_ / "Videos");
  stdfs::create_directory_symlink(drive_ / "Videos", drive_ / "VIDEOS");
  EXPECT_EQ(rename(at("Videos"), "VIDEOS"), "Merged 0 files into existing folder VIDEOS");
  EXPECT_TRUE(stdfs::is_directory(drive_ / "Videos"));
}

// A name taken by a file (or a link to one, or a link leading nowhere) takes
// no merge: the rename and the merge are refused naming it, and nothing is
// changed, counted, recorded or said to be merged.
TEST_F(RenameTest, ANameTakenByAFileIsRefusedForTheRenameAndTheMerge) {
  // The names cover a regular file, a link to a file, a link to a missing target, and a link that
  // points at itself.
  write_test_file(drive_ / "Music" / "a.mp3", "a");
  write_test_file(drive_ / "notes.txt", "notes");
  stdfs::create_symlink(drive_ / "notes.txt", drive_ / "notes link");
  stdfs::create_symlink(drive_ / "nowhere", drive_ / "dangling link");
  stdfs::create_symlink(drive_ / "looped link", drive_ / "looped link");
  const auto before = velmaris::testing::tree_snapshot(drive_);
  // Each name is tried twice: by rename, which returns the refusal, and by merge_similar, which
  // puts the same refusal behind the folder's name.
  for (const std::string name : {"notes.txt", "notes link", "dangling link", "looped link"}) {
    SCOPED_TRACE(name);
    const std::string refusal = "Rename failed: " + at(name) + " already exists and is not a folder";
    EXPECT_ERR(rename(at("Music"), name), refusal);
    const WizardActionResult merged = wizard_merge_similar(seams(), drive(), {at("Music")}, name).value();
    EXPECT_EQ(merged.items_processed, 0u);
    EXPECT_THAT(merged.errors, ElementsAre("Music: " + refusal));
    EXPECT_THAT(merged.details, IsEmpty());
  }
  // Nor is a file merged into a folder of the new name.
  const std::string refusal =
      "Rename failed: " + at("Music") + " already exists and " + at("notes.txt") + " is not a folder";
  EXPECT_ERR(rename(at("notes.txt"), "Music"), refusal);
  const WizardActionResult merged = wizard_merge_similar(seams(), drive(), {at("notes.txt")}, "Music").value();
  EXPECT_EQ(merged.items_processed, 0u);
  EXPECT_THAT(merged.errors, ElementsAre("notes.txt: " + refusal));
  EXPECT_EQ(velmaris::testing::tree_snapshot(drive_), before);
  // Every merge_similar call with a non-empty list logs a line, even when nothing merged; the
  // refused renames log nothing. Lines come back newest first.
  EXPECT_THAT(activity_lines(activity()),
              ElementsAre("wizard_merge_similar: Merged 0 folders into 'Music' on " + drive(),
                          "wizard_merge_similar: Merged 0 folders into 'looped link' on " + drive(),
                          "wizard_merge_similar: Merged 0 folders into 'dangling link' on " + drive(),
                          "wizard_merge_similar: Merged 0 folders into 'notes link' on " + drive(),
                          "wizard_merge_similar: Merged 0 folders into 'notes.txt' on " + drive()));
}

// The trash folder is made only when an item is about to go into it, and a
// folder made for loose files that then did not move is removed again.
TEST_F(WizardActionsTest, NothingIsMadeForNothing) {
  // Each call below has a different reason to do nothing: an empty list, only refused or missing
  // paths, or a move that fails.
  write_test_file(drive_ / "Old" / "a.mp3", "a");
  const std::vector<std::pair<std::string, std::function<WizardActionResult()>>> calls = {
      {"no paths", [&] { return wizard_remove_junk(seams(), drive(), {}).value(); }},
      {"only refused or missing paths",
       [&] {
         // The drive itself, a path outside it and a missing path are all refused or skipped.
         return wizard_delete_folders(seams(), drive(), {drive(), (temp_ / "Outside").string(), at("Missing")}).value();
       }},
      {"a move that fails", [&] {
         // Set inside the call so it applies only to this case; the loop clears it after each
         // call.
         file_system_.fail_path(FsOp::kRenameNoReplace, drive_ / "Old", EIO);
         return wizard_delete_folders(seams(), drive(), {at("Old")}).value();
       }}};
  for (const auto& [label, call] : calls) {
    SCOPED_TRACE(label);
    EXPECT_EQ(call().items_processed, 0u);
    file_system_.clear_failures();
    // Neither the trash folder nor the manifest may be created when no item was moved.
    EXPECT_FALSE(stdfs::exists(drive_ / kTrashFolderName));
    EXPECT_FALSE(stdfs::exists(drive_ / kUndoManifestName));
  }
  EXPECT_EQ(read_test_file(drive_ / "Old" / "a.mp3"), "a");
}

// The root of the file system as the drive: nothing to trash makes nothing
// there (and the file system refuses the trash, should it be asked).
TEST_F(WizardActionsTest, NothingIsMadeAtTheRootForNothing) {
  // Creating a trash folder at the file system root is made to fail with EROFS, so any attempt to
  // make one would show.
  const stdfs::path root_trash = stdfs::path("/") / kTrashFolderName;
  file_system_.fail_path(FsOp::kCreateFolders, root_trash, EROFS);
  file_system_.fail_path(FsOp::kCreateFolder, root_trash, EROFS);
  ASSERT_OK(wizard_remove_junk(seams(), "/", {}));
  // Both calls must still succeed with "/" as the drive: one with an empty list, and one with the
  // root itself and a missing item.
  ASSERT_OK(wizard_remove_junk(seams(), "/", {"/", "/velmaris-no-such-item-for-a-test"}));
  // Every folder creation logged by file_system_ must be the activity log's own folder, so nothing
  // was made at the root.
  for (const fs::FsCall& call : file_system_.calls()) {
    if (call.op != FsOp::kCreateFolders && call.op != FsOp::kCreateFolder) continue;
    EXPECT_EQ(call.first, log_.parent_path()) << "only the activity log's folder";
  }
}

// A suggested folder made for loose files that then did not move is removed
// again; one that was there stays.
TEST_F(WizardActionsTest, AFolderMadeForALooseFileThatDidNotMoveIsRemoved) {
  struct Case {
    std::string label;
    bool folder_there;
    bool drive_full;
  };
  // Rows: the source is missing with no folder there, the source is missing with the folder
  // already there, or the source exists but every write fails.
  for (const Case& c : std::vector<Case>{{"the source is gone", false, false},
                                         {"the source is gone, the folder was there", true, false},
                                         {"the drive is full", false, true}}) {
    SCOPED_TRACE(c.label);
    // The drive is rebuilt for each row, so a folder left by an earlier row cannot hide a failure.
    stdfs::remove_all(drive_);
    make_folder(drive_);
    if (c.folder_there) make_folder(drive_ / "Audio");
    if (c.drive_full) {
      write_test_file(drive_ / "song.mp3", "x");
      file_system_.fail_always(FsOp::kWrite, ENOSPC);
    }
    const WizardActionResult result =
        wizard_move_loose_files(seams(), drive(), {{"song.mp3", at("song.mp3"), 1, "mp3", "Audio"}}).value();
    file_system_.clear_failures();
    EXPECT_EQ(result.items_processed, 0u);
    ASSERT_EQ(result.errors.size(), 1u);
    // The folder exists afterwards only in the row where it existed before.
    EXPECT_EQ(stdfs::exists(drive_ / "Audio"), c.folder_there);
  }
}

TEST_F(WizardActionsTest, MergeSimilarRenamesTheFirstAndMergesTheRestPerParent) {
  write_test_file(drive_ / "Karaoke Hits" / "a.zip", "a");
  write_test_file(drive_ / "karaoke old" / "b.zip", "b");
  write_test_file(drive_ / "Karaoke" / "c.zip", "c");
  write_test_file(drive_ / "Sub" / "karaoke 2" / "d.zip", "d");
  // The list mixes a folder to merge into the existing "Karaoke", the target itself, a missing
  // folder, a second folder to merge and a folder in another parent.
  const WizardActionResult result =
      wizard_merge_similar(seams(), drive(),
                           {at("Karaoke Hits"), at("Karaoke"), at("gone"), at("karaoke old"), at("Sub/karaoke 2")},
                           "Karaoke")
          .value();

  EXPECT_EQ(result.action, "merge_similar");
  // Merging moves files within the drive, so no bytes count as freed.
  EXPECT_EQ(result.bytes_freed, 0u);
  // Three folders are counted: two merged into the root "Karaoke", and "Sub/karaoke 2" renamed
  // because Sub has no folder of that name. A rename's detail is its new path.
  EXPECT_EQ(result.items_processed, 3u);
  EXPECT_THAT(result.details, ElementsAre("Merged 1 files into existing folder Karaoke",
                                          "Merged 1 files into existing folder Karaoke", at("Sub/Karaoke")));
  EXPECT_TRUE(stdfs::exists(drive_ / "Karaoke" / "a.zip"));
  EXPECT_TRUE(stdfs::exists(drive_ / "Karaoke" / "b.zip"));
  EXPECT_TRUE(stdfs::exists(drive_ / "Sub" / "Karaoke" / "d.zip"));
  const std::vector<std::string> lines = activity_lines(activity());
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.front(), "wizard_merge_similar: Merged 3 folders into 'Karaoke' on " + drive());

  // A target name of ".." is refused with a bare "Not a plain name" line, with no folder name in
  // front.
  const WizardActionResult refused = wizard_merge_similar(seams(), drive(), {at("Sub")}, "..").value();
  EXPECT_THAT(refused.errors, ElementsAre("Not a plain name: .."));
}

TEST_F(WizardActionsTest, AnEmptyMergeWritesNoActivity) {
  // An empty list logs nothing, unlike remove_junk, which logs a "Trashed 0 items" line.
  const WizardActionResult result = wizard_merge_similar(seams(), drive(), {}, "Karaoke").value();
  EXPECT_EQ(result.items_processed, 0u);
  EXPECT_THAT(activity(), IsEmpty());
}

// Both threads pass the latch together, so their manifest updates overlap. Any entry lost to one
// write overwriting the other would show as fewer than 80 original paths.
TEST_F(WizardActionsTest, TwoActionsOnOneDriveAtOnceLoseNoManifestEntry) {
  constexpr int kItems = 40;
  std::vector<std::string> junk;
  std::vector<std::string> stale;
  for (int i = 0; i < kItems; ++i) {
    write_test_file(drive_ / ("junk" + std::to_string(i)), "j");
    make_folder(drive_ / ("stale" + std::to_string(i)));
    junk.push_back(at("junk" + std::to_string(i)));
    stale.push_back(at("stale" + std::to_string(i)));
  }
  std::latch start(2);
  std::thread first([&] {
    start.arrive_and_wait();
    (void)wizard_remove_junk(seams(), drive(), junk).value();
  });
  std::thread second([&] {
    start.arrive_and_wait();
    (void)wizard_delete_folders(seams(), drive(), stale).value();
  });
  first.join();
  second.join();

  std::set<std::string> recorded;
  for (const UndoEntry& entry : manifest()) recorded.insert(entry.original_path);
  EXPECT_EQ(recorded.size(), 2u * kItems);
  // Each action logs exactly one line, however many items it handled.
  EXPECT_EQ(activity().size(), 2u);
}

// Single-item removals, as the wizard's view sends them, from threads that
// spell the drive three ways and from a second process: every item reported
// trashed has its entry.
TEST_F(WizardActionsTest, SingleRemovalsThroughEverySpellingAndProcessAllKeepTheirEntries) {
  constexpr int kPerCaller = 15;
  make_folder(drive_ / "sub");
  stdfs::create_directory_symlink(drive_, temp_ / "link");
  // Three spellings of the same drive: its path, a link to it, and a path through "sub/..".
  const std::vector<std::string> spellings = {drive(), (temp_ / "link").string(), at("sub/..")};
  // Each caller trashes its own set of file names, so no two callers race over the same item.
  auto item = [](int caller, int i) { return "junk" + std::to_string(caller) + "_" + std::to_string(i); };
  // The loop runs one past the thread count: the last index is the forked child's caller.
  for (int caller = 0; caller <= static_cast<int>(spellings.size()); ++caller) {
    for (int i = 0; i < kPerCaller; ++i) write_test_file(drive_ / item(caller, i), "j");
  }
  // Each caller trashes its items one call at a time; the answer is how many
  // calls said "Trashed".
  auto remove_one_by_one = [&](int caller, const std::string& drive_spelling) {
    int trashed = 0;
    for (int i = 0; i < kPerCaller; ++i) {
      Result<WizardActionResult> result =
          wizard_remove_junk(seams(), drive_spelling, {drive_spelling + "/" + item(caller, i)});
      // Only a call that succeeded and counted its one item is treated as a report of "Trashed".
      if (result && result->items_processed == 1) ++trashed;
    }
    return trashed;
  };

  // The second process is forked before any thread starts, and waits for
  // them on a pipe.
  int go[2];
  // "go" releases the child once the threads are made; "told" carries the child's count back as
  // one byte, enough for 15.
  int told[2];
  ASSERT_EQ(::pipe(go), 0);
  ASSERT_EQ(::pipe(told), 0);
  // The fork happens before any thread exists, because a child forked from a threaded process
  // keeps only the thread that forked.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  // The child spells the drive through the link. It exits 2 if the go byte never arrives, 3 if it
  // cannot write its count, and 0 otherwise.
  if (child == 0) {
    char byte;
    if (::read(go[0], &byte, 1) != 1) ::_exit(2);
    const char count = static_cast<char>(remove_one_by_one(static_cast<int>(spellings.size()), spellings[1]));
    ::_exit(::write(told[1], &count, 1) == 1 ? 0 : 3);
  }
  std::atomic<int> trashed = 0;
  // The latch makes all threads start removing together.
  std::latch start(static_cast<std::ptrdiff_t>(spellings.size()));
  std::vector<std::thread> threads;
  for (int caller = 0; caller < static_cast<int>(spellings.size()); ++caller) {
    threads.emplace_back([&, caller] {
      start.arrive_and_wait();
      trashed += remove_one_by_one(caller, spellings[static_cast<std::size_t>(caller)]);
    });
  }
  // The byte on "go" lets the child start at about the same time as the threads.
  ASSERT_EQ(::write(go[1], "g", 1), 1);
  for (std::thread& thread : threads) thread.join();
  char child_count = 0;
  ASSERT_EQ(::read(told[0], &child_count, 1), 1);
  int status = 0;
  // Waits for the child to finish; the check below requires a normal exit with status 0.
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  for (int fd : {go[0], go[1], told[0], told[1]}) ::close(fd);

  const int reported = trashed + child_count;
  // Every one of the 4 × 15 = 60 calls must report its item trashed, and each reported item must
  // have its own manifest entry.
  EXPECT_EQ(reported, (static_cast<int>(spellings.size()) + 1) * kPerCaller);
  EXPECT_EQ(manifest().size(), static_cast<std::size_t>(reported));
}

}  // namespace
}  // namespace velmaris::organize
