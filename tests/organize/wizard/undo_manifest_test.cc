#include "organize/wizard/undo_manifest.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/fs/fault_injecting_file_system.h"
#include "organize/wizard/wizard_fixture.h"
#include "support/assert_ok.h"

namespace velmaris::organize {
namespace {

using fs::FsOp;
using testing::make_folder;
using testing::read_test_file;
using testing::write_test_file;

namespace stdfs = std::filesystem;

std::string repeated(std::string_view text, std::size_t times) {
  std::string all;
  all.reserve(text.size() * times);
  for (std::size_t i = 0; i < times; ++i) all += text;
  return all;
}

UndoEntry entry(std::string action, std::string original, std::string moved, bool undoable = true,
                std::string timestamp = "2025-03-14 14:05:09") {
  return UndoEntry{std::move(timestamp), std::move(action), std::move(original), std::move(moved), undoable, {}};
}

TEST(UndoManifestFormat, WritesEachKeyOnItsOwnLineWithoutATrailingNewline) {
  EXPECT_EQ(serialize_undo_entries({}), "[]");
  UndoEntry rooted = entry("move", "/d/b", "/d/Audio/b");
  rooted.drive_path = "/d";
  EXPECT_EQ(serialize_undo_entries({entry("trash", "/d/a", "/d/.kelv_trash/a", false), rooted}),
            "[\n"
            "  {\n"
            "    \"timestamp\": \"2025-03-14 14:05:09\",\n"
            "    \"action\": \"trash\",\n"
            "    \"original_path\": \"/d/a\",\n"
            "    \"new_path\": \"/d/.kelv_trash/a\",\n"
            "    \"undoable\": false,\n"
            "    \"drive_path\": null\n"
            "  },\n"
            "  {\n"
            "    \"timestamp\": \"2025-03-14 14:05:09\",\n"
            "    \"action\": \"move\",\n"
            "    \"original_path\": \"/d/b\",\n"
            "    \"new_path\": \"/d/Audio/b\",\n"
            "    \"undoable\": true,\n"
            "    \"drive_path\": \"/d\"\n"
            "  }\n"
            "]");
}

TEST(UndoManifestFormat, ReadsOnlyArraysOfCompleteEntries) {
  const std::string complete =
      R"({"timestamp":"t","action":"move","original_path":"/d/a","new_path":"/d/b","undoable":true)";
  struct Case {
    std::string text;
    bool reads;
  };
  for (const Case& c : std::vector<Case>{
           {"[]", true},
           {"[" + complete + "}]", true},
           {"[" + complete + R"(,"note":"kept by hand"})" + "]", true},
           {"[" + complete + R"(,"undoable":false})" + "]", false},
           {R"([{"timestamp":"t","action":"move","original_path":"/d/a","new_path":"/d/b"}])", false},
           {complete + "}", false},
           {"[" + complete + "}", false},
           {"", false},
           {"null", false},
       }) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(parse_undo_manifest(c.text).has_value(), c.reads);
  }
}

class UndoManifestTest : public testing::WizardTest {
 protected:
  void write_manifest(const std::vector<UndoEntry>& entries) {
    write_test_file(drive_ / kUndoManifestName, serialize_undo_entries(entries));
  }
  Result<std::string> undo() { return wizard_undo_last(file_system_, drive()); }
  Status append(const UndoEntry& added) { return append_undo_entries(file_system_, drive(), added); }
  // `e` as recorded on this drive: under its drive path.
  UndoEntry recorded(UndoEntry e) const {
    e.drive_path = drive();
    return e;
  }
  // The drive's manifest, locked for one call.
  ManifestLock locked() { return lock_undo_manifest(file_system_, drive()).value(); }
};

TEST_F(UndoManifestTest, AppendingPutsTheNewestFirstAndKeepsFiveHundred) {
  ASSERT_OK(append(entry("trash", at("a"), at(".kelv_trash/a"))));
  ASSERT_OK(append(entry("move", at("b"), at("Audio/b"))));
  ASSERT_EQ(manifest().size(), 2u);
  EXPECT_EQ(manifest()[0].original_path, at("b"));

  std::vector<UndoEntry> full;
  for (int i = 0; i < 500; ++i) full.push_back(entry("move", at("f" + std::to_string(i)), at("Audio/f")));
  write_manifest(full);
  ASSERT_OK(append(entry("rename", at("new"), at("renamed"))));
  const std::vector<UndoEntry> kept = manifest();
  ASSERT_EQ(kept.size(), 500u);
  EXPECT_EQ(kept.front().original_path, at("new"));
  EXPECT_EQ(kept.back().original_path, at("f498"));
}

// A manifest of more entries than recording keeps (within its bound, a
// hundred thousand tiny ones fit) is read up to that cap, and written back
// so: an undo never writes it past its bound, and the next undo goes on.
TEST_F(UndoManifestTest, AManifestOfManyEntriesIsReadUpToItsCap) {
  write_test_file(drive_ / ".kelv_trash" / "Pop" / "p.mp3", "pop");
  const std::string undone = R"(,{"timestamp":"","action":"move","original_path":"","new_path":"","undoable":false})";
  const std::string kept = serialize_undo_entries(
      {entry("move", "relative", "relative"), recorded(entry("trash", at("Pop"), at(".kelv_trash/Pop")))});
  const std::size_t count = 2 * kUndoManifestCap;
  write_test_file(drive_ / kUndoManifestName, kept.substr(0, kept.size() - 1) + repeated(undone, count) + "]");

  EXPECT_THAT(undo().error(), ::testing::StartsWith("Set aside an undo entry that does not fit its action: move"));
  const std::string written = read_test_file(drive_ / kUndoManifestName);
  std::size_t entries = 0;
  for (std::size_t found = written.find("\"timestamp\""); found != std::string::npos;
       found = written.find("\"timestamp\"", found + 1)) {
    ++entries;
  }
  EXPECT_EQ(entries, kUndoManifestCap) << "written back up to the cap";
  EXPECT_EQ(undo(), "Undone: trash \u2192 " + at("Pop"));
  EXPECT_EQ(read_test_file(drive_ / "Pop" / "p.mp3"), "pop");
  EXPECT_ERR(undo(), "Nothing to undo");
}

// A record that cannot be read is never written over: one that is not a
// manifest (cut short) or too large is kept aside whole, under a name of its
// own, before a new list starts; one that cannot be opened, or is no regular
// file, is left alone and nothing is recorded.
TEST_F(UndoManifestTest, AppendingKeepsAnUnreadableManifestAsideAndNeverWritesOverIt) {
  const stdfs::path manifest_file = drive_ / kUndoManifestName;
  const std::string cut_short = serialize_undo_entries({entry("trash", at("x"), at(".kelv_trash/x"))}).substr(0, 60);
  write_test_file(manifest_file, cut_short);
  ASSERT_OK(append(entry("trash", at("a"), at(".kelv_trash/a"))));
  EXPECT_EQ(manifest(), std::vector<UndoEntry>{recorded(entry("trash", at("a"), at(".kelv_trash/a")))});
  EXPECT_EQ(read_test_file(drive_ / ".kelv_undo_manifest.json.unreadable"), cut_short);

  // Too large to load (sparse: nothing of it is read); kept beside the first.
  stdfs::resize_file(manifest_file, kUndoManifestMaxBytes + 1);
  ASSERT_OK(append(entry("trash", at("b"), at(".kelv_trash/b"))));
  EXPECT_EQ(manifest().size(), 1u);
  EXPECT_EQ(stdfs::file_size(drive_ / ".kelv_undo_manifest.json.unreadable-2"), kUndoManifestMaxBytes + 1);

  const std::string unreadable = "The drive's undo record cannot be read: " + manifest_file.string();
  write_test_file(manifest_file, "kept as it is");
  file_system_.fail_path(FsOp::kOpen, manifest_file, EACCES);
  EXPECT_ERR(append(entry("trash", at("c"), at(".kelv_trash/c"))), unreadable + " (Permission denied (os error 13))");
  file_system_.clear_failures();
  EXPECT_EQ(read_test_file(manifest_file), "kept as it is");

  stdfs::remove(manifest_file);
  write_test_file(temp_ / "elsewhere.json", "[]");
  stdfs::create_symlink(temp_ / "elsewhere.json", manifest_file);
  EXPECT_ERR(append(entry("trash", at("d"), at(".kelv_trash/d"))), unreadable + " (not a regular file)");
  EXPECT_TRUE(stdfs::is_symlink(manifest_file));
  EXPECT_EQ(read_test_file(temp_ / "elsewhere.json"), "[]");
}

// A record kept aside for a change that is then not recorded or not made
// goes back to its name: nothing changed, and undo still names it.
TEST_F(UndoManifestTest, AnUnreadableManifestKeptAsideForNothingGoesBack) {
  const stdfs::path manifest_file = drive_ / kUndoManifestName;
  const std::string cut_short = "[\n  {\n    \"timestamp\": \"2025-01-01 ";
  struct Case {
    std::string name;
    bool drive_full;
    int change_error;
  };
  for (const Case& c : std::vector<Case>{
           {"the drive is full", true, 0},
           {"the change fails", false, EXDEV},
       }) {
    SCOPED_TRACE(c.name);
    write_test_file(manifest_file, cut_short);
    if (c.drive_full) file_system_.fail_always(FsOp::kWrite, ENOSPC);
    const ManifestLock lock = locked();
    (void)make_recorded_change(file_system_, lock, entry("trash", at("a"), at(".kelv_trash/a")),
                               [&] { return c.change_error != 0 ? fs::fs_error(c.change_error) : fs::fs_ok(); });
    file_system_.clear_failures();
    EXPECT_EQ(read_test_file(manifest_file), cut_short);
    EXPECT_FALSE(stdfs::exists(drive_ / ".kelv_undo_manifest.json.unreadable"));
    EXPECT_EQ(lock.kept_aside(), "") << "nothing to say in the activity";
  }
}

TEST_F(UndoManifestTest, AppendingNeverCreatesAMissingDrive) {
  EXPECT_ERR(append_undo_entries(file_system_, (temp_ / "Unplugged").string(), entry("trash", "/x", "/y")),
             "No such file or directory (os error 2)");
  EXPECT_FALSE(stdfs::exists(temp_ / "Unplugged"));
}

// The change an entry describes is made only once the entry is written, and
// a change that fails leaves the manifest as it found it.
TEST_F(UndoManifestTest, ARecordedChangeIsMadeOnlyAfterItsEntryIsWritten) {
  const UndoEntry older = entry("move", at("older"), at("Audio/older"));
  const UndoEntry added = entry("trash", at("a"), at(".kelv_trash/a"));
  struct Case {
    std::string name;
    bool manifest_before;
    FsOp failing_op;  // kSync: nothing fails
    int change_error;
    bool recorded;  // the call gets as far as the change
    bool entry_kept;
  };
  for (const Case& c : std::vector<Case>{
           {"done", true, FsOp::kSync, 0, true, true},
           {"done on a drive without a manifest", false, FsOp::kSync, 0, true, true},
           {"the drive is full", true, FsOp::kWrite, 0, false, false},
           {"the manifest cannot be read", true, FsOp::kReadFile, 0, false, false},
           {"the change fails", true, FsOp::kSync, EXDEV, true, false},
           {"the change fails on a drive without a manifest", false, FsOp::kSync, EXDEV, true, false},
       }) {
    SCOPED_TRACE(c.name);
    file_system_.clear_failures();
    stdfs::remove(drive_ / kUndoManifestName);
    if (c.manifest_before) write_manifest({older});
    const bool had_manifest = stdfs::exists(drive_ / kUndoManifestName);
    const std::string before = had_manifest ? read_test_file(drive_ / kUndoManifestName) : "";
    if (c.failing_op == FsOp::kWrite) file_system_.fail_always(FsOp::kWrite, ENOSPC);
    if (c.failing_op == FsOp::kReadFile) {
      file_system_.fail_path(FsOp::kReadFile, drive_ / kUndoManifestName, EIO);
      file_system_.fail_path(FsOp::kOpen, drive_ / kUndoManifestName, EIO);
    }

    int changes = 0;
    Result<fs::FsStatus> made = make_recorded_change(file_system_, locked(), added, [&]() -> fs::FsStatus {
      ++changes;
      // The entry is on the drive before the change begins.
      EXPECT_EQ(manifest().front(), recorded(added));
      if (c.change_error != 0) return fs::fs_error(c.change_error);
      return fs::fs_ok();
    });
    file_system_.clear_failures();

    EXPECT_EQ(made.has_value(), c.recorded);
    EXPECT_EQ(changes, c.recorded ? 1 : 0);
    if (c.recorded) {
      EXPECT_EQ(made->error_code(), c.change_error);
    }
    if (c.entry_kept) {
      std::vector<UndoEntry> expected{recorded(added)};
      if (c.manifest_before) expected.push_back(older);
      EXPECT_EQ(manifest(), expected);
    } else {
      ASSERT_EQ(stdfs::exists(drive_ / kUndoManifestName), had_manifest);
      if (had_manifest) {
        EXPECT_EQ(read_test_file(drive_ / kUndoManifestName), before);
      }
    }
  }
}

// Changes that stand or fall together: all entries are written before any
// change, and only those of the changes made stay.
TEST_F(UndoManifestTest, ChangesRecordedTogetherKeepOnlyTheEntriesOfThoseMade) {
  const UndoEntry older = entry("move", at("older"), at("Audio/older"));
  const UndoEntry audio = recorded(entry("move", at("song.mp3"), at("Karaoke/song.mp3")));
  const UndoEntry graphics = recorded(entry("move", at("song.cdg"), at("Karaoke/song.cdg")));
  struct Case {
    std::string name;
    bool manifest_before;
    std::vector<bool> made;
    std::vector<UndoEntry> after;  // empty: as before (no file when there was none)
  };
  for (const Case& c : std::vector<Case>{
           {"both made", true, {true, true}, {graphics, audio, older}},
           {"the first made, the second not", true, {true, false}, {audio, older}},
           {"the second made, the first not, no manifest before", false, {false, true}, {graphics}},
           {"none made", true, {false, false}, {}},
           {"none made, no manifest before", false, {false, false}, {}},
           {"no answer counts as not made", true, {}, {}},
       }) {
    SCOPED_TRACE(c.name);
    stdfs::remove(drive_ / kUndoManifestName);
    if (c.manifest_before) write_manifest({older});
    const std::string before = c.manifest_before ? read_test_file(drive_ / kUndoManifestName) : "";

    Result<std::vector<bool>> made = make_recorded_changes(file_system_, locked(), {audio, graphics}, [&] {
      std::vector<UndoEntry> recorded{graphics, audio};  // the last first, as if recorded one by one
      if (c.manifest_before) recorded.push_back(older);
      EXPECT_EQ(manifest(), recorded);
      return c.made;
    });
    ASSERT_OK(made);
    std::vector<bool> answered = c.made;
    answered.resize(2);
    EXPECT_EQ(*made, answered);
    if (!c.after.empty()) {
      EXPECT_EQ(manifest(), c.after);
    } else if (c.manifest_before) {
      EXPECT_EQ(read_test_file(drive_ / kUndoManifestName), before);
    } else {
      EXPECT_FALSE(stdfs::exists(drive_ / kUndoManifestName));
    }
  }
}

TEST_F(UndoManifestTest, UndoWithoutAnythingToUndo) {
  EXPECT_ERR(undo(), "No undo history");
  write_test_file(temp_ / "a file", "x");
  EXPECT_ERR(wizard_undo_last(file_system_, (temp_ / "a file").string()), "No undo history");  // a file holds none
  write_manifest({});
  EXPECT_ERR(undo(), "Nothing to undo");
  write_manifest({entry("trash", at("a"), at(".kelv_trash/a"), false)});
  EXPECT_ERR(undo(), "Nothing to undo");
  write_manifest({entry("copy", at("a"), at("b")), entry("trash", at("c"), at(".kelv_trash/c"))});
  EXPECT_ERR(undo(), "Unknown action type");
  EXPECT_ERR(undo(), "Unknown action type");  // an unknown action stays first
}

TEST_F(UndoManifestTest, RestoresTheNewestItemAndMarksOnlyItsEntry) {
  write_test_file(drive_ / ".kelv_trash" / "Stale_140509" / "song.mp3", "x");
  write_manifest({entry("trash", at("Gone Parent/Stale"), at(".kelv_trash/Stale_140509")),
                  entry("trash", at("Gone Parent/Stale"), at(".kelv_trash/Stale"), true),
                  entry("trash", at("Gone Parent/Stale"), at(".kelv_trash/Stale"), true, "2024-01-01 00:00:00")});
  EXPECT_EQ(undo(), "Undone: trash \u2192 " + at("Gone Parent/Stale"));
  EXPECT_EQ(read_test_file(drive_ / "Gone Parent" / "Stale" / "song.mp3"), "x") << "the parent is made again";
  const std::vector<UndoEntry> marked = manifest();
  ASSERT_EQ(marked.size(), 3u);
  EXPECT_FALSE(marked[0].undoable);
  EXPECT_TRUE(marked[1].undoable) << "the same second and path, another item";
  EXPECT_TRUE(marked[2].undoable);
}

// Thumbs.db trashed, made again by the system and trashed again within the
// same second: two items, two undos. The second meets the first one back in
// place, and goes through once it is moved away.
TEST_F(UndoManifestTest, TwoItemsOfTheSameSecondAndPathTakeTwoUndos) {
  const stdfs::path thumbs = drive_ / "Videos" / "Thumbs.db";
  write_test_file(thumbs, "older");
  ASSERT_EQ(wizard_remove_junk(seams(), drive(), {thumbs.string()}).value().items_processed, 1u);
  write_test_file(thumbs, "newer");
  ASSERT_EQ(wizard_remove_junk(seams(), drive(), {thumbs.string()}).value().items_processed, 1u);

  EXPECT_EQ(undo(), "Undone: trash \u2192 " + thumbs.string());
  EXPECT_EQ(read_test_file(thumbs), "newer");
  EXPECT_ERR(undo(), "Restore failed: " + thumbs.string() + " already exists; move it away and undo again");
  stdfs::rename(thumbs, temp_ / "newer Thumbs.db");
  EXPECT_EQ(undo(), "Undone: trash \u2192 " + thumbs.string());
  EXPECT_EQ(read_test_file(thumbs), "older");
  EXPECT_ERR(undo(), "Nothing to undo");
  EXPECT_TRUE(stdfs::is_empty(drive_ / ".kelv_trash"));
}

// Nothing is said to be undone that was not brought back, and the entry is
// marked all the same, so the next undo goes on.
TEST_F(UndoManifestTest, AnItemNoLongerThereOrAlreadyInPlaceIsSaidSoAndMarked) {
  write_test_file(drive_ / "b", "never moved");
  write_test_file(drive_ / ".kelv_trash" / "c", "c");
  write_manifest({entry("trash", at("a"), at(".kelv_trash/a")), entry("move", at("b"), at("Audio/b")),
                  entry("trash", at("c"), at(".kelv_trash/c"))});
  EXPECT_EQ(undo(), "Nothing to restore: " + at(".kelv_trash/a") + " is no longer there");
  EXPECT_FALSE(stdfs::exists(drive_ / "a"));
  EXPECT_EQ(undo(), "Nothing to restore: " + at("b") + " is already in place");
  EXPECT_EQ(undo(), "Undone: trash \u2192 " + at("c"));
  EXPECT_ERR(undo(), "Nothing to undo");
  for (const UndoEntry& e : manifest()) EXPECT_FALSE(e.undoable) << e.original_path;
}

// A record that cannot be read says so, naming the file, and is left as it
// is: undo never reads it as an empty list.
TEST_F(UndoManifestTest, AnUnreadableManifestIsNamedAndLeftAlone) {
  const stdfs::path manifest_file = drive_ / kUndoManifestName;
  const std::string complete =
      R"("timestamp":"t","action":"move","original_path":"/d/a","new_path":"/d/b","undoable":true)";
  const std::string unreadable = "The drive's undo record cannot be read: " + manifest_file.string() + " (";
  struct Case {
    std::string name;
    std::function<void()> plant;
    std::string reason;  // the start of it
  };
  for (const Case& c : std::vector<Case>{
           {"cut short", [&] { write_test_file(manifest_file, "[{\"timestamp\":\"t\"}"); }, ""},
           {"an entry without its keys", [&] { write_test_file(manifest_file, "[{\"timestamp\":\"t\"}]"); }, ""},
           {"too large",
            [&] {
              write_test_file(manifest_file, "[");
              stdfs::resize_file(manifest_file, kUndoManifestMaxBytes + 1);
            },
            "larger than 16 MiB)"},
           {"a folder", [&] { make_folder(manifest_file); }, "not a regular file)"},
           // Read one entry at a time, each of a bounded size: never held
           // whole as one document of millions of values.
           {"an entry of thousands of values",
            [&] { write_test_file(manifest_file, "[[" + repeated("0,", 2000) + "0]]"); },
            "an undo entry holds more than 1024 values)"},
           {"an entry of thousands of keys",
            [&] { write_test_file(manifest_file, "[{" + complete + repeated(R"(,"k":0)", 2000) + "}]"); },
            "an undo entry holds more than 1024 values)"},
           {"a long text quoted", [&] { write_test_file(manifest_file, "[\"" + std::string(100'000, 'x') + "\"]"); },
            "invalid type: string \"xxx"},
       }) {
    SCOPED_TRACE(c.name);
    stdfs::remove_all(manifest_file);
    c.plant();
    const auto before = velmaris::testing::tree_snapshot(drive_);
    const Result<std::string> reply = undo();
    ASSERT_FALSE(reply);
    EXPECT_THAT(reply.error(), ::testing::StartsWith(unreadable + c.reason));
    EXPECT_LT(reply.error().size(), unreadable.size() + 300) << "cut to a readable length";
    EXPECT_EQ(velmaris::testing::tree_snapshot(drive_), before);
  }
}

TEST_F(UndoManifestTest, AFailedMoveBackWritesNothingAndStaysUndoable) {
  write_test_file(drive_ / "Audio" / "song.mp3", "moved");
  write_test_file(drive_ / "song.mp3", "new file since");
  write_test_file(drive_ / "Renamed" / "x", "1");
  write_test_file(drive_ / ".kelv_trash" / "t", "1");
  write_test_file(drive_ / "t", "taken");
  write_test_file(drive_ / ".kelv_trash" / "unseen", "there, but cannot be looked at");
  write_test_file(drive_ / "notes.txt", "a file, no folder");
  struct Case {
    UndoEntry entry;
    std::string error;
    stdfs::path unreadable = {};  // its lstat fails with EIO
  };
  for (const Case& c : std::vector<Case>{
           {entry("move", at("song.mp3"), at("Audio/song.mp3")),
            "Undo move failed: " + at("song.mp3") + " already exists; move it away and undo again"},
           {entry("trash", at("t"), at(".kelv_trash/t")),
            "Restore failed: " + at("t") + " already exists; move it away and undo again"},
           {entry("move", at("Gone/song.mp3"), at("Audio/song.mp3")),
            "Undo move failed: " + at("Gone/song.mp3") + ": No such file or directory (os error 2)"},
           {entry("rename", at("Gone/Old"), at("Renamed")),
            "Undo rename failed: " + at("Gone/Old") + ": No such file or directory (os error 2)"},
           {entry("trash", at("unseen"), at(".kelv_trash/unseen")),
            "Restore failed: " + at(".kelv_trash/unseen") + ": Input/output error (os error 5)",
            drive_ / ".kelv_trash" / "unseen"},
           {entry("trash", at("notes.txt/Pop"), at(".kelv_trash/t")),
            "Restore failed: " + at("notes.txt") + ": Not a directory (os error 20)"},
       }) {
    SCOPED_TRACE(c.entry.original_path);
    file_system_.clear_failures();
    if (!c.unreadable.empty()) file_system_.fail_path(FsOp::kLstat, c.unreadable, EIO);
    write_manifest({c.entry});
    const std::string before = read_test_file(drive_ / kUndoManifestName);
    EXPECT_ERR(undo(), c.error);
    EXPECT_EQ(read_test_file(drive_ / kUndoManifestName), before);
  }
  EXPECT_EQ(read_test_file(drive_ / "song.mp3"), "new file since");
  EXPECT_EQ(read_test_file(drive_ / "Audio" / "song.mp3"), "moved");
}

// The system makes a new Thumbs.db where the trashed one stood: the undo
// names it, and goes through once it is moved away.
TEST_F(UndoManifestTest, ABlockedUndoNamesWhatIsInItsWayAndSucceedsOnceItIsMoved) {
  write_test_file(drive_ / "Videos" / "Thumbs.db", "old");
  ASSERT_OK(wizard_remove_junk(seams(), drive(), {at("Videos/Thumbs.db")}));
  write_test_file(drive_ / "Videos" / "Thumbs.db", "made again");

  EXPECT_ERR(undo(), "Restore failed: " + at("Videos/Thumbs.db") + " already exists; move it away and undo again");
  EXPECT_TRUE(manifest().at(0).undoable);
  stdfs::rename(drive_ / "Videos" / "Thumbs.db", temp_ / "Thumbs.db");
  EXPECT_EQ(undo(), "Undone: trash \u2192 " + at("Videos/Thumbs.db"));
  EXPECT_EQ(read_test_file(drive_ / "Videos" / "Thumbs.db"), "old");
}

// Whatever spelling of the drive recorded an entry, and whatever spelling an
// undo is asked through, every entry on the drive is undone.
TEST_F(UndoManifestTest, UndoesEntriesRecordedThroughAnySpellingOfTheDrive) {
  for (const char* name : {"A", "B", "C"}) write_test_file(drive_ / name / "song.mp3", name);
  const stdfs::path link = temp_ / "Link to drive";
  stdfs::create_directory_symlink(drive_, link);
  ASSERT_OK(wizard_delete_folders(seams(), drive(), {at("A"), at("B")}));
  clock_.advance(std::chrono::seconds(1));
  ASSERT_OK(wizard_delete_folders(seams(), link.string(), {(link / "C").string()}));

  EXPECT_EQ(wizard_undo_last(file_system_, link.string()), "Undone: trash \u2192 " + (link / "C").string());
  EXPECT_EQ(wizard_undo_last(file_system_, drive() + "/"), "Undone: trash \u2192 " + at("B"));
  const std::string climbing = (temp_ / "Elsewhere" / ".." / "DJ Drive").string();
  make_folder(temp_ / "Elsewhere");
  EXPECT_EQ(wizard_undo_last(file_system_, climbing), "Undone: trash \u2192 " + climbing + "/A");
  EXPECT_ERR(wizard_undo_last(file_system_, link.string()), "Nothing to undo");
  for (const char* name : {"A", "B", "C"}) EXPECT_EQ(read_test_file(drive_ / name / "song.mp3"), name);
}

// An entry spelt through a link outside the drive is judged by where the
// link leads; the move then goes where it was judged, even when the link
// leads elsewhere by then (another process changed it, or it is one the
// system points anew: /proc/self/fd/N). Nothing outside is moved in or out.
TEST_F(UndoManifestTest, AnUndoMovesWhereItsEntryWasJudgedWhereverALinkLeadsBy) {
  const stdfs::path swing = temp_ / "swing";
  // Another process at the moment of the move.
  file_system_.before(FsOp::kRenameNoReplace, [&](const stdfs::path&, const stdfs::path&) {
    stdfs::remove(swing);
    stdfs::create_directory_symlink(temp_ / "Outside", swing);
  });
  struct Case {
    UndoEntry entry;
    stdfs::path restored;
  };
  for (const Case& c : std::vector<Case>{
           {entry("move", at("Back/secret"), (swing / "secret").string()), drive_ / "Back" / "secret"},
           {entry("trash", (swing / "restored").string(), at(".kelv_trash/item")), drive_ / "restored"},
       }) {
    SCOPED_TRACE(c.entry.original_path + " <- " + c.entry.new_path);
    write_test_file(drive_ / "secret", "on the drive");
    write_test_file(drive_ / ".kelv_trash" / "item", "on the drive");
    make_folder(drive_ / "Back");
    write_test_file(temp_ / "Outside" / "secret", "keep");
    stdfs::remove(swing);
    stdfs::create_directory_symlink(drive_, swing);
    const auto outside_before = velmaris::testing::tree_snapshot(temp_ / "Outside");
    write_manifest({c.entry});

    EXPECT_EQ(undo(), "Undone: " + c.entry.action + " \u2192 " + c.entry.original_path);
    EXPECT_EQ(read_test_file(c.restored), "on the drive");
    EXPECT_EQ(velmaris::testing::tree_snapshot(temp_ / "Outside"), outside_before);
    stdfs::remove_all(drive_);
    make_folder(drive_);
  }
}

// The drive is mounted at another path (here: its folder renamed): a trash,
// a move and a rename made at the old path are all undone at the new one.
TEST_F(UndoManifestTest, UndoFollowsTheDriveToAnotherMountPath) {
  write_test_file(drive_ / "Old" / "a.mp3", "old");
  write_test_file(drive_ / "song.mp3", "song");
  write_test_file(drive_ / "Musik" / "b.mp3", "b");
  ASSERT_OK(wizard_delete_folders(seams(), drive(), {at("Old")}));
  ASSERT_OK(wizard_move_loose_files(seams(), drive(), {LooseFile{"song.mp3", at("song.mp3"), 4, "mp3", "Audio"}}));
  ASSERT_OK(rename_or_merge_folder(seams(), drive(), at("Musik"), "Music"));

  const stdfs::path moved_drive = temp_ / "DJ Drive 1";
  stdfs::rename(drive_, moved_drive);
  const std::string now = moved_drive.string();
  EXPECT_EQ(wizard_undo_last(file_system_, now), "Undone: rename \u2192 " + now + "/Musik");
  EXPECT_EQ(wizard_undo_last(file_system_, now), "Undone: move \u2192 " + now + "/song.mp3");
  EXPECT_EQ(wizard_undo_last(file_system_, now), "Undone: trash \u2192 " + now + "/Old");
  EXPECT_ERR(wizard_undo_last(file_system_, now), "Nothing to undo");
  EXPECT_EQ(read_test_file(moved_drive / "Old" / "a.mp3"), "old");
  EXPECT_EQ(read_test_file(moved_drive / "song.mp3"), "song");
  EXPECT_EQ(read_test_file(moved_drive / "Musik" / "b.mp3"), "b");
}

// Entries written on another computer, or before entries kept their drive
// path, are placed by a root the manifest shows: a trash entry's own, or
// that of an entry whose paths start with it.
TEST_F(UndoManifestTest, UndoesEntriesRecordedUnderVolumesOnAnotherComputer) {
  write_test_file(drive_ / ".kelv_trash" / "Old_120000" / "a.mp3", "old");
  write_test_file(drive_ / "Audio" / "song.mp3", "song");
  write_test_file(drive_ / "Karaoke" / "k.zip", "k");
  UndoEntry renamed = entry("rename", "/Volumes/KJ Drive/karaoke", "/Volumes/KJ Drive/Karaoke");
  renamed.drive_path = "/Volumes/KJ Drive";
  write_manifest({renamed, entry("move", "/Volumes/DJ/song.mp3", "/Volumes/DJ/Audio/song.mp3"),
                  entry("trash", "/Volumes/DJ/Old", "/Volumes/DJ/.kelv_trash/Old_120000")});
  EXPECT_EQ(undo(), "Undone: rename \u2192 " + at("karaoke"));
  EXPECT_EQ(undo(), "Undone: move \u2192 " + at("song.mp3"));
  EXPECT_EQ(undo(), "Undone: trash \u2192 " + at("Old"));
  EXPECT_EQ(read_test_file(drive_ / "karaoke" / "k.zip"), "k");
  EXPECT_EQ(read_test_file(drive_ / "song.mp3"), "song");
  EXPECT_EQ(read_test_file(drive_ / "Old" / "a.mp3"), "old");
}

// An entry that nothing places on this drive may be undone once the drive
// is back where it was recorded: it is named, kept undoable, and nothing
// moves.
TEST_F(UndoManifestTest, AnEntryThatCannotBePlacedIsKeptForLater) {
  write_test_file(drive_ / "Audio" / "song.mp3", "song");
  const UndoEntry elsewhere = entry("move", "/Volumes/Other/song.mp3", "/Volumes/Other/Audio/song.mp3");
  write_manifest({elsewhere});
  const std::string error =
      "This undo entry cannot be placed on the drive: it was recorded at /Volumes/Other/song.mp3; undo it with the "
      "drive mounted there";
  EXPECT_ERR(undo(), error);
  EXPECT_ERR(undo(), error);
  EXPECT_EQ(manifest(), std::vector<UndoEntry>{elsewhere});
  EXPECT_EQ(read_test_file(drive_ / "Audio" / "song.mp3"), "song");
}

// An entry that no action of the wizard makes is set aside, moving nothing:
// the next undo goes on with the entry before it. So is one with a path
// that can name nothing (relative, holding a NUL byte, longer than the
// system takes), at once, however large: it lends no root to the other
// entries, and the answer names it cut to a readable length.
TEST_F(UndoManifestTest, SetsAsideEntriesThatDoNotFitTheirAction) {
  const std::string nul(1, '\0');
  const std::string long_tail = "/" + std::string(4100, 'n');
  // 7.8 million components: a manifest of 15 MiB, within its bound.
  std::string components;
  components.reserve(7'800'000 * 2);
  for (int i = 0; i < 7'800'000; ++i) components += "/a";
  auto rooted_at = [](UndoEntry e, std::string root) {
    e.drive_path = std::move(root);
    return e;
  };
  struct Case {
    std::string name;
    UndoEntry entry;
  };
  for (const Case& c : std::vector<Case>{
           {"a trash entry that would trash the user's folder", entry("trash", at(".kelv_trash/Music"), at("Music"))},
           {"a trash entry from deeper in the trash", entry("trash", at("Music"), at(".kelv_trash/Old_120000/a.mp3"))},
           {"a trash entry into the trash in capitals", entry("trash", at(".KELV_TRASH/Music"), at(".kelv_trash/x"))},
           {"a move of the trash", entry("move", at("Moved"), at(".kelv_trash"))},
           {"a move out of the trash", entry("move", at("Music/a.mp3"), at(".kelv_trash/Old_120000/a.mp3"))},
           {"a rename of the manifest", entry("rename", at("Renamed"), at(".kelv_undo_manifest.json"))},
           {"a relative drive path, its paths under it",
            rooted_at(entry("trash", "rel/Music/Sub", "rel/.kelv_trash/Old_120000"), "rel")},
           {"a drive path holding a NUL byte",
            rooted_at(entry("trash", at("Music/Sub"), at(".kelv_trash/Old_120000")), drive() + nul + "x")},
           {"relative paths and no drive path", entry("move", "song.mp3", "Music/song.mp3")},
           {"a path holding a NUL byte", entry("trash", at("Old") + nul, at(".kelv_trash/Old_120000"))},
           {"a path longer than 4096 bytes", entry("move", at("Music") + long_tail, at("Music/song.mp3"))},
           {"7.8 million components", entry("move", components, at("Music/song.mp3"))},
           // Brought back under a temporary file's name, the folder would be
           // swept away, all it holds, by the next move into its parent.
           {"a rename to a temporary file's name",
            entry("rename", at(".Music.velmaris-tmp-0123456789abcdef"), at("Music"))},
           {"a trash entry back to a temporary file's name",
            entry("trash", at("Genres/.Old.velmaris-tmp-0123456789abcdef"), at(".kelv_trash/x"))},
           {"a trash entry back into a folder of that name",
            entry("trash", at(".Genres.velmaris-tmp-0123456789abcdef/Old"), at(".kelv_trash/x"))},
       }) {
    SCOPED_TRACE(c.name);
    stdfs::remove_all(drive_);
    write_test_file(drive_ / "Music" / "song.mp3", "song");
    write_test_file(drive_ / ".kelv_trash" / "Old_120000" / "a.mp3", "old");
    write_test_file(drive_ / ".kelv_trash" / "x", "x");
    write_manifest({c.entry, entry("trash", at("Old"), at(".kelv_trash/Old_120000"), true, "2025-03-14 14:00:00")});
    auto files = [&] {
      auto tree = velmaris::testing::tree_snapshot(drive_);
      tree.erase(std::string(kUndoManifestName));
      return tree;
    };
    const auto before = files();

    const Result<std::string> refused = undo();
    ASSERT_FALSE(refused);
    EXPECT_THAT(refused.error(),
                ::testing::StartsWith("Set aside an undo entry that does not fit its action: " + c.entry.action + " "));
    EXPECT_LT(refused.error().size(), 600u) << "paths cut to a readable length";
    EXPECT_EQ(files(), before) << "nothing moved";
    const std::vector<UndoEntry> kept = manifest();
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_FALSE(kept[0].undoable);
    EXPECT_EQ(undo(), "Undone: trash \u2192 " + at("Old"));
  }
}

TEST_F(UndoManifestTest, SetsAsideEntriesThatLeadOutOfTheDrive) {
  write_test_file(temp_ / "Outside" / "secret", "keep");
  write_test_file(temp_ / "DJ Drive2" / "x", "keep");
  write_test_file(drive_ / ".kelv_trash" / "item", "in the trash");
  stdfs::create_directory_symlink(temp_ / "Outside", drive_ / "Escape");
  const std::string outside = (temp_ / "Outside" / "secret").string();
  struct Case {
    UndoEntry entry;
    std::string outside_path;
  };
  for (const Case& c : std::vector<Case>{
           {entry("trash", outside, at(".kelv_trash/item")), outside},
           {entry("move", at("back"), outside), outside},
           {entry("trash", at("../Outside/new"), at(".kelv_trash/item")), at("../Outside/new")},
           {entry("trash", at("Escape/new"), at(".kelv_trash/item")), at("Escape/new")},
           {entry("move", at("back"), at("Escape/secret")), at("Escape/secret")},
           {entry("trash", drive(), at(".kelv_trash/item")), drive()},
       }) {
    SCOPED_TRACE(c.entry.original_path + " <- " + c.entry.new_path);
    write_manifest({c.entry});
    EXPECT_ERR(undo(), "Outside the drive: " + c.outside_path);
    UndoEntry set_aside = c.entry;
    set_aside.undoable = false;
    EXPECT_EQ(manifest(), std::vector<UndoEntry>{set_aside}) << "kept, no longer undoable";
    EXPECT_ERR(undo(), "Nothing to undo");
  }
  EXPECT_EQ(read_test_file(temp_ / "Outside" / "secret"), "keep");
  EXPECT_EQ(read_test_file(temp_ / "DJ Drive2" / "x"), "keep");
  EXPECT_EQ(read_test_file(drive_ / ".kelv_trash" / "item"), "in the trash");
  EXPECT_FALSE(stdfs::exists(temp_ / "Outside" / "new"));
}

// An answer names a long path by its start and its end.
TEST_F(UndoManifestTest, NamesALongPathByItsStartAndEnd) {
  std::string deep = drive();
  while (deep.size() < 400) deep += "/Sous-dossier \u00e9t\u00e9";
  write_test_file(drive_ / ".kelv_trash" / "Old_120000" / "a.mp3", "a");
  write_manifest({recorded(entry("trash", deep + "/Old", at(".kelv_trash/Old_120000")))});
  const Result<std::string> reply = undo();
  ASSERT_OK(reply);
  EXPECT_TRUE(stdfs::exists(deep + "/Old/a.mp3"));
  const std::string prefix = "Undone: trash \u2192 ";
  ASSERT_THAT(*reply, ::testing::StartsWith(prefix + drive()));
  EXPECT_THAT(*reply, ::testing::EndsWith("/Old"));
  EXPECT_THAT(*reply, ::testing::HasSubstr("\u2026"));
  EXPECT_LE(reply->size(), prefix.size() + 200 + 3);
}

// A full drive: the undo cannot mark its entry, so it restores nothing and
// says why, the folders it made for the item removed again; once space is
// freed the undos go on, newest first.
TEST_F(UndoManifestTest, OnAFullDriveTheUndoRestoresNothingAndSaysSoThenGoesOn) {
  write_test_file(drive_ / "Pop" / "p.mp3", "pop");
  write_test_file(drive_ / "Genres" / "Jazz" / "j.mp3", "jazz");
  ASSERT_EQ(wizard_delete_folders(seams(), drive(), {at("Pop")}).value().items_processed, 1u);
  clock_.advance(std::chrono::seconds(1));
  ASSERT_EQ(wizard_delete_folders(seams(), drive(), {at("Genres/Jazz")}).value().items_processed, 1u);
  stdfs::remove(drive_ / "Genres");
  const auto before = velmaris::testing::tree_snapshot(drive_);

  file_system_.fail_always(FsOp::kWrite, ENOSPC);
  EXPECT_ERR(undo(), "Nothing was restored: the drive's undo record could not be written: " +
                         (drive_ / kUndoManifestName).string() + ": No space left on device (os error 28)");
  EXPECT_EQ(velmaris::testing::tree_snapshot(drive_), before) << "nothing moved, nothing made";
  file_system_.clear_failures();

  EXPECT_EQ(undo(), "Undone: trash \u2192 " + at("Genres/Jazz"));
  EXPECT_EQ(undo(), "Undone: trash \u2192 " + at("Pop"));
  EXPECT_EQ(read_test_file(drive_ / "Genres" / "Jazz" / "j.mp3"), "jazz");
  EXPECT_EQ(read_test_file(drive_ / "Pop" / "p.mp3"), "pop");
  EXPECT_ERR(undo(), "Nothing to undo");
}

// Should the item not go back when its entry cannot be marked, the answer
// says it was restored, and the next undo finds it in place.
TEST_F(UndoManifestTest, AnItemThatCannotGoBackAfterAFailedWriteIsSaidRestored) {
  write_test_file(drive_ / "Pop" / "p.mp3", "pop");
  ASSERT_EQ(wizard_delete_folders(seams(), drive(), {at("Pop")}).value().items_processed, 1u);
  file_system_.fail_always(FsOp::kWrite, ENOSPC);
  file_system_.fail_nth(FsOp::kRenameNoReplace, file_system_.count(FsOp::kRenameNoReplace) + 2, EIO);
  EXPECT_ERR(undo(), "Restored " + at("Pop") + ", but the drive's undo record could not be written: " +
                         (drive_ / kUndoManifestName).string() + ": No space left on device (os error 28)");
  file_system_.clear_failures();
  EXPECT_EQ(read_test_file(drive_ / "Pop" / "p.mp3"), "pop");
  EXPECT_EQ(undo(), "Nothing to restore: " + at("Pop") + " is already in place");
  EXPECT_ERR(undo(), "Nothing to undo");
}

// A write that fails only once the new record is in place (the sync of its
// folder) has marked the entry: the item stays restored, never goes back into
// the trash with no entry left to bring it out.
TEST_F(UndoManifestTest, ARecordWrittenButNotSyncedKeepsTheItemRestored) {
  write_test_file(drive_ / "Pop" / "p.mp3", "pop");
  ASSERT_EQ(wizard_delete_folders(seams(), drive(), {at("Pop")}).value().items_processed, 1u);
  file_system_.fail_always(FsOp::kSyncFolder, EIO);
  EXPECT_EQ(undo(), "Undone: trash \u2192 " + at("Pop"));
  file_system_.clear_failures();
  EXPECT_EQ(read_test_file(drive_ / "Pop" / "p.mp3"), "pop");
  EXPECT_FALSE(manifest().at(0).undoable);
  EXPECT_ERR(undo(), "Nothing to undo");
}

TEST_F(UndoManifestTest, ATrashPlantedAsALinkIsNeverRestoredFrom) {
  write_test_file(temp_ / "Outside" / "item", "outside");
  stdfs::create_directory_symlink(temp_ / "Outside", drive_ / ".kelv_trash");
  write_manifest({entry("trash", at("item"), at(".kelv_trash/item"))});
  EXPECT_ERR(undo(), "Outside the drive: " + at(".kelv_trash/item"));
  EXPECT_EQ(read_test_file(temp_ / "Outside" / "item"), "outside");
  EXPECT_FALSE(stdfs::exists(drive_ / "item"));
}

TEST_F(UndoManifestTest, AnOutsideEntryBetweenTwoGoodOnesNeverJamsTheUndo) {
  write_test_file(temp_ / "Outside" / "secret", "keep");
  write_test_file(drive_ / ".kelv_trash" / "Old_140509" / "a.mp3", "old");
  write_test_file(drive_ / "Audio" / "new.mp3", "new");
  const UndoEntry newest = entry("move", at("new.mp3"), at("Audio/new.mp3"), true, "2025-03-14 14:06:00");
  const UndoEntry planted = entry("trash", (temp_ / "Outside" / "secret").string(), at(".kelv_trash/Old_140509"));
  const UndoEntry oldest = entry("trash", at("Old"), at(".kelv_trash/Old_140509"), true, "2025-03-14 14:00:00");
  write_manifest({newest, planted, oldest});
  const auto outside_before = velmaris::testing::tree_snapshot(temp_ / "Outside");

  EXPECT_EQ(undo(), "Undone: move \u2192 " + at("new.mp3"));
  EXPECT_ERR(undo(), "Outside the drive: " + (temp_ / "Outside" / "secret").string());
  EXPECT_EQ(undo(), "Undone: trash \u2192 " + at("Old"));
  EXPECT_ERR(undo(), "Nothing to undo");

  EXPECT_EQ(read_test_file(drive_ / "new.mp3"), "new");
  EXPECT_EQ(read_test_file(drive_ / "Old" / "a.mp3"), "old");
  EXPECT_EQ(velmaris::testing::tree_snapshot(temp_ / "Outside"), outside_before);
  const std::vector<UndoEntry> kept = manifest();
  ASSERT_EQ(kept.size(), 3u) << "nothing is removed";
  EXPECT_EQ(kept[1].original_path, planted.original_path);
  for (const UndoEntry& e : kept) EXPECT_FALSE(e.undoable) << e.original_path;
}

TEST_F(UndoManifestTest, AcceptsEntriesInsideTheDriveHoweverTheyAreSpelt) {
  write_test_file(drive_ / ".kelv_trash" / "a", "1");
  write_test_file(drive_ / ".kelv_trash" / "b", "2");
  write_test_file(drive_ / "Inner" / "c", "3");
  stdfs::create_directory_symlink(drive_ / "Inner", drive_ / "Shortcut");
  struct Case {
    UndoEntry entry;
    stdfs::path restored;
  };
  for (const Case& c : std::vector<Case>{
           {entry("trash", drive() + "//Deep/Er/a", at(".kelv_trash/a")), drive_ / "Deep/Er/a"},
           {entry("trash", at("./b"), drive() + "/.kelv_trash/./b"), drive_ / "b"},
           {entry("move", at("c"), at("Shortcut/c")), drive_ / "c"},
       }) {
    SCOPED_TRACE(c.entry.original_path);
    write_manifest({c.entry});
    EXPECT_OK(undo());
    EXPECT_TRUE(stdfs::exists(c.restored));
  }
}

}  // namespace
}  // namespace velmaris::organize
