/*
 * Tests clone_drive and merge_drives against real temporary trees, with FaultInjectingFileSystem
 * used to fail chosen calls, record them or hook them. The tests cover which entries are copied,
 * left out, skipped or failed and how each is counted. They also cover refusing a destination
 * inside a source, keeping modification times so a later rsync dry run finds nothing to send, and
 * removing temporary leftovers of killed copies and moves while sparing a move still running. Two
 * more areas are never writing through links in the destination and the walk's guard against
 * entering the destination. Each test builds its own tree under the fixture's fresh temporary
 * folder.
 */
#include "sync/drive_copy.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <ctime>
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "core/fs/fault_injecting_file_system.h"
#include "core/fs/move_file.h"
#include "core/fs/posix_file_system.h"
#include "core/fs/temporary_name.h"
#include "core/process/posix_process_runner.h"
#include "scanner/walker/walk_drive.h"
#include "support/alias_file_system.h"
#include "support/assert_ok.h"
#include "support/killed_child.h"
#include "support/temp_folder.h"
#include "sync/clone_validation.h"
#include "sync/sync_dry_run.h"
#include "sync/sync_test_fixture.h"

namespace velmaris::sync {
namespace {

using fs::FaultInjectingFileSystem;
using fs::FsOp;
using fs::path;
using testing::AliasFileSystem;
using testing::read_test_file;
using testing::TempFolder;
using testing::tree_snapshot;
using testing::write_test_file;
using Snapshot = std::map<std::string, std::string>;

// The stat result is not checked, so a missing file leaves the zeroed struct and gives 0. The mask
// keeps the permission bits plus setuid, setgid and sticky, and drops the file type.
std::uint32_t permissions_of(const path& file) {
  struct stat info {};
  ::stat(file.c_str(), &info);
  return info.st_mode & 07777;
}

// Sorts a copy, so that error lists whose order depends on the walk can be compared.
std::vector<std::string> sorted(std::vector<std::string> texts) {
  std::sort(texts.begin(), texts.end());
  return texts;
}

// Creates root even for an empty map, so an empty source is still a folder.
void write_files(const path& root, const std::map<std::string, std::string>& files) {
  std::filesystem::create_directories(root);
  for (const auto& [relative, bytes] : files) write_test_file(root / relative, bytes);
}

// Source and destination are siblings in a temporary folder made fresh for each test.
class DriveCopyTest : public ::testing::Test {
 protected:
  path source() const { return temp_ / "source"; }
  path destination() const { return temp_ / "destination"; }
  TempFolder temp_;
};

// The left-out names, a hidden folder, links to a file, to a folder and back
// to an ancestor, a FIFO and permission bits, in one tree.
TEST_F(DriveCopyTest, CloneCopiesTheTreeAsTheUserSeesIt) {
  write_files(source(), {{"Karaoke/a.cdg", "cdg"},
                         {"Karaoke/a.mp3", "mp3"},
                         {".hidden/x.mp3", "x"},
                         {".DS_Store", "-"},
                         {"._song.mp3", "-"},
                         {"desktop.ini", "-"},
                         {"Thumbs.db", "-"},
                         {"song.mp3", "song"}});
  std::filesystem::permissions(source() / "song.mp3", std::filesystem::perms(0755));
  std::filesystem::permissions(source() / "Karaoke/a.mp3", std::filesystem::perms(0640));
  std::filesystem::create_symlink("Karaoke/a.mp3", source() / "link-to-file");
  std::filesystem::create_symlink("Karaoke", source() / "link-to-folder");
  std::filesystem::create_symlink("..", source() / "Karaoke" / "back");
  ASSERT_EQ(::mkfifo((source() / "pipe").c_str(), 0644), 0);

  FaultInjectingFileSystem file_system;
  // The four left-out names are absent from the snapshot and are not counted as skipped. Links are
  // followed, so link-to-file arrives as a plain file and link-to-folder as a real folder with
  // copies of its contents.
  auto result = clone_drive(file_system, source().string(), destination().string(), false);
  ASSERT_OK(result);

  EXPECT_EQ(tree_snapshot(destination()), (Snapshot{{"Karaoke", "folder"},
                                                    {"Karaoke/a.cdg", "file:cdg"},
                                                    {"Karaoke/a.mp3", "file:mp3"},
                                                    {".hidden", "folder"},
                                                    {".hidden/x.mp3", "file:x"},
                                                    {"song.mp3", "file:song"},
                                                    {"link-to-file", "file:mp3"},
                                                    {"link-to-folder", "folder"},
                                                    {"link-to-folder/a.cdg", "file:cdg"},
                                                    {"link-to-folder/a.mp3", "file:mp3"}}));
  EXPECT_EQ(permissions_of(destination() / "song.mp3"), 0755u);
  EXPECT_EQ(permissions_of(destination() / "Karaoke/a.mp3"), 0640u);
  EXPECT_EQ(result->source_path, source().string());
  EXPECT_EQ(result->destination_path, destination().string());
  // The seven files are Karaoke/a.cdg, Karaoke/a.mp3, .hidden/x.mp3, song.mp3, link-to-file and
  // the two files under link-to-folder. Their sizes 3+3+1+4+3+3+3 give 20 bytes.
  EXPECT_EQ(result->files_copied, 7u);
  EXPECT_EQ(result->bytes_copied, 3u + 3u + 1u + 4u + 3u + 3u + 3u);
  EXPECT_EQ(result->files_skipped, 0u);
  // Only the FIFO counts as failed. The looping "back" link, reached once through Karaoke and once
  // through link-to-folder, gives two read errors without adding to files_failed.
  EXPECT_EQ(result->files_failed, 1u);
  const std::string loop = "Too many levels of symbolic links (os error 40)";
  EXPECT_EQ(sorted(result->errors),
            sorted({"Cannot read " + (source() / "Karaoke" / "back").string() + ": " + loop,
                    "Cannot read " + (source() / "link-to-folder" / "back").string() + ": " + loop,
                    "pipe: Invalid argument (os error 22)"}));
  // One file-system-wide sync at the end replaces a sync per file.
  EXPECT_EQ(file_system.count(FsOp::kSyncFileSystem), 1);
  EXPECT_EQ(file_system.count(FsOp::kSync), 0);  // no fsync per file
}

TEST_F(DriveCopyTest, CloneSkipsExistingFilesWhateverTheirSizeOnlyWhenAsked) {
  for (bool skip_existing : {true, false}) {
    SCOPED_TRACE(skip_existing);
    // The loop runs twice, so the whole tree is rebuilt each time.
    std::filesystem::remove_all(temp_.path());
    write_files(source(), {{"a.mp3", "source a"}, {"Pop/b.mp3", "source b"}});
    write_files(destination(), {{"a.mp3", "longer old content"}, {"Pop/b.mp3", "old"}});
    auto result =
        clone_drive(fs::PosixFileSystem::instance(), source().string(), destination().string(), skip_existing);
    ASSERT_OK(result);
    if (skip_existing) {
      EXPECT_EQ(result->files_skipped, 2u);
      EXPECT_EQ(result->files_copied, 0u);
      // The old destination file is longer than the source, yet it is kept: skipping looks only at
      // whether a file exists.
      EXPECT_EQ(read_test_file(destination() / "a.mp3"), "longer old content");
    } else {
      EXPECT_EQ(result->files_skipped, 0u);
      EXPECT_EQ(result->files_copied, 2u);
      EXPECT_EQ(tree_snapshot(destination()),
                (Snapshot{{"a.mp3", "file:source a"}, {"Pop", "folder"}, {"Pop/b.mp3", "file:source b"}}));
    }
  }
}

TEST_F(DriveCopyTest, ACopyFailingPartWayLeavesNoFileUnderItsRealName) {
  write_files(source(), {{"a.mp3", "aaa"}, {"b.mp3", "bbb"}});
  FaultInjectingFileSystem file_system;
  // Fails the data copy of b.mp3 only, with ENOSPC.
  file_system.fail_path(FsOp::kCopyRange, source() / "b.mp3", ENOSPC);
  auto result = clone_drive(file_system, source().string(), destination().string(), false);
  ASSERT_OK(result);
  EXPECT_EQ(result->files_copied, 1u);
  EXPECT_EQ(result->files_failed, 1u);
  EXPECT_EQ(result->errors, std::vector<std::string>{"b.mp3: No space left on device (os error 28)"});
  // Neither b.mp3 nor any temporary copy of it is left behind.
  EXPECT_EQ(tree_snapshot(destination()), (Snapshot{{"a.mp3", "file:aaa"}}));

  // A later clone that skips existing files copies it then.
  auto again = clone_drive(fs::PosixFileSystem::instance(), source().string(), destination().string(), true);
  ASSERT_OK(again);
  // a.mp3 already exists and is skipped, and b.mp3 is copied now.
  EXPECT_EQ(again->files_skipped, 1u);
  EXPECT_EQ(again->files_copied, 1u);
  EXPECT_EQ(read_test_file(destination() / "b.mp3"), "bbb");
}

TEST_F(DriveCopyTest, ADestinationInsideASourceIsRefusedBeforeAnythingIsCreated) {
  write_files(source(), {{"a.mp3", "a"}, {"Sub/b.mp3", "b"}});
  std::filesystem::create_symlink(source(), temp_ / "link-to-source");
  write_files(temp_ / "other", {{"c.mp3", "c"}});
  // Taken over the whole temporary folder, so that any folder a refused call made, such as
  // source/new/deeper, would show up.
  const Snapshot before = tree_snapshot(temp_.path());
  for (const path& destination : {source(), source() / "Sub", source() / "new" / "deeper",
                                  source() / "Sub" / ".." / "x", temp_ / "link-to-source" / "new", source() / ""}) {
    SCOPED_TRACE(destination);
    const std::string refused = "The destination lies inside the source: " + destination.string();
    EXPECT_ERR(clone_drive(fs::PosixFileSystem::instance(), source().string(), destination.string(), false), refused);
    // The merge is refused because its second source contains the destination, even though the
    // first does not.
    EXPECT_ERR(merge_drives(fs::PosixFileSystem::instance(), {(temp_ / "other").string(), source().string()},
                            destination.string(), true),
               refused);
    EXPECT_EQ(tree_snapshot(temp_.path()), before);
  }
  // A neighbour whose name begins like the source's is not inside it.
  auto beside = clone_drive(fs::PosixFileSystem::instance(), source().string(), source().string() + "-copy", false);
  ASSERT_OK(beside);
  EXPECT_EQ(beside->files_copied, 2u);
}

// A file's or folder's modification time, to the nanosecond.
std::pair<std::time_t, long> modified_at(const path& file) {
  // A failed stat leaves zeros.
  struct stat info {};
  ::stat(file.c_str(), &info);
  return {info.st_mtim.tv_sec, info.st_mtim.tv_nsec};
}

void set_times(const path& file, std::time_t seconds, long nanoseconds) {
  // Both the access and the modification time are set. AT_SYMLINK_NOFOLLOW would set a link's own
  // times, but every path here is a real file or folder.
  const timespec times[2] = {{seconds, nanoseconds}, {seconds, nanoseconds}};
  ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, AT_SYMLINK_NOFOLLOW), 0);
}

// A clone or merge keeps every file's and folder's times as `cp -a` does, so
// that rsync, which compares sizes and times, finds nothing to copy onto a
// fresh one.
TEST_F(DriveCopyTest, CopiesKeepTimesSoRsyncFindsAFreshCloneCurrent) {
  write_files(source(), {{"a.mp3", "first song"}, {"Karaoke/b.cdg", "graphics"}, {"Karaoke/Pop/c.mp3", "c"}});
  std::filesystem::create_directories(source() / "Empty");
  // Deepest first: a folder's times change as its contents are made.
  std::time_t seconds = 1500000000;
  // Each path gets a time one day after the previous one, all with the same nanoseconds, so a copy
  // that takes any wrong time shows it. "" is the source folder itself.
  for (const char* relative : {"a.mp3", "Karaoke/Pop/c.mp3", "Karaoke/b.cdg", "Karaoke/Pop", "Empty", "Karaoke", ""}) {
    set_times(source() / relative, seconds += 86400, 123456789);
  }
  // Sets LC_ALL to C for the rest of the test, so the dry run's process runs under a fixed locale.
  const ScopedVariable locale("LC_ALL", "C");

  const path merged = temp_ / "merged";
  ASSERT_OK(clone_drive(fs::PosixFileSystem::instance(), source().string(), destination().string(), false));
  // A merge from a single source must keep the same times as the clone does.
  ASSERT_OK(merge_drives(fs::PosixFileSystem::instance(), {source().string()}, merged.string(), false));
  for (const path& copy : {destination(), merged}) {
    SCOPED_TRACE(copy);
    for (const char* relative :
         {"a.mp3", "Karaoke/b.cdg", "Karaoke/Pop/c.mp3", "Karaoke/Pop", "Karaoke", "Empty", ""}) {
      SCOPED_TRACE(relative);
      // Seconds and nanoseconds are both compared, so a copy rounded to whole seconds fails here.
      EXPECT_EQ(modified_at(copy / relative), modified_at(source() / relative));
    }
    auto dry_run = sync_dry_run(fs::PosixFileSystem::instance(), process::PosixProcessRunner::instance(),
                                source().string(), copy.string());
    ASSERT_OK(dry_run);
    EXPECT_EQ(dry_run->files_to_transfer, 0u);
  }

  // The same copy with one file's time lost is one file to copy again.
  set_times(destination() / "Karaoke/b.cdg", 1700000000, 0);
  auto dry_run = sync_dry_run(fs::PosixFileSystem::instance(), process::PosixProcessRunner::instance(),
                              source().string(), destination().string());
  ASSERT_OK(dry_run);
  EXPECT_EQ(dry_run->files_to_transfer, 1u);
}

// A copy or move killed half-way leaves a hidden temporary file or folder.
// Validation never reports it, and the next clone through that folder
// removes it (even one that copies nothing there); names that only resemble
// it stay.
TEST_F(DriveCopyTest, TheNextCloneRemovesTheLeftoversOfAKilledCopy) {
  write_files(source(), {{"a.mp3", "a"}, {"Pop/b.mp3", "b"}});
  // skip_existing is true, so the second clone below copies nothing and only cleanup can change
  // the tree.
  ASSERT_OK(clone_drive(fs::PosixFileSystem::instance(), source().string(), destination().string(), true));
  // Only the three entries marked ours have the temporary form the clone removes. The other three
  // differ from it slightly and must survive.
  const std::map<std::string, std::string> planted = {
      {".b.mp3.velmaris-tmp-0123456789abcdef", ""},                             // ours: removed
      {"Pop/.b.mp3.velmaris-tmp-fedcba9876543210", "half a song"},              // ours: removed
      {"Pop/.Live.velmaris-tmp-0123456789abcdef/Deep/1.mp3", "half an album"},  // ours: removed
      {"Pop/.b.mp3.velmaris-tmp-XYZ", "the user's"},
      {"Pop/b.velmaris-tmp-0123456789abcdef", "the user's"},
      {"Pop/.Live.velmaris-tmp-XYZ/inside.mp3", "a folder of the user's"},
  };
  write_files(destination(), planted);
  // The expected tree is the planted snapshot minus the removed entries, including the folders
  // inside the temporary folder.
  Snapshot expected = tree_snapshot(destination());
  for (const char* ours : {".b.mp3.velmaris-tmp-0123456789abcdef", "Pop/.b.mp3.velmaris-tmp-fedcba9876543210",
                           "Pop/.Live.velmaris-tmp-0123456789abcdef", "Pop/.Live.velmaris-tmp-0123456789abcdef/Deep",
                           "Pop/.Live.velmaris-tmp-0123456789abcdef/Deep/1.mp3"}) {
    // Checks that erase returns 1, so each removed name really was in the snapshot and none is
    // silently missing from the expectation.
    ASSERT_EQ(expected.erase(ours), 1u) << ours;
  }

  auto validation = validate_clone(fs::PosixFileSystem::instance(), source().string(), destination().string());
  ASSERT_OK(validation);
  // Only the user's near-miss names are reported as extra, and for the folder only its file is
  // listed. The three temporary entries are not.
  EXPECT_EQ(validation->extra_on_clone,
            (std::vector<std::string>{"Pop/.Live.velmaris-tmp-XYZ/inside.mp3", "Pop/.b.mp3.velmaris-tmp-XYZ",
                                      "Pop/b.velmaris-tmp-0123456789abcdef"}));

  auto again = clone_drive(fs::PosixFileSystem::instance(), source().string(), destination().string(), true);
  ASSERT_OK(again);
  // Both songs are skipped, yet the leftovers in the top folder and in Pop are gone.
  EXPECT_EQ(again->files_skipped, 2u);
  EXPECT_EQ(tree_snapshot(destination()), expected);
}

// The names directly in `folder`, sorted.
std::vector<std::string> names_in(const path& folder) {
  std::vector<std::string> names;
  // filename() is converted to a string, so names compare as plain text.
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
  return sorted(std::move(names));
}

// A folder moved to another drive goes through a hidden temporary folder
// beside its target; killed half-way, that half-made copy stays (the source
// is still whole). No scan, clone, merge or validation counts it, and the
// next clone into its folder removes it, but never the temporary folder of a
// move that is still running.
TEST_F(DriveCopyTest, AKilledFolderMoveIsCountedNowhereAndTheNextCloneIntoItsFolderRemovesIt) {
  const path drive = source();
  write_files(drive, {{"Album/a.mp3", "a"}, {"Album/b.mp3", "b"}, {"Album/c.mp3", "c"}});
  const path other_drive = temp_ / "other drive";
  write_files(other_drive, {{"Live/1.mp3", "one"},
                            {"Live/2.mp3", "two"},
                            {"Live/3.mp3", "three"},
                            {"Encore/4.mp3", "four"},
                            {"Encore/5.mp3", "five"}});
  // Kept to check later that the killed move leaves Live on the other drive whole, and that Encore
  // arrives complete.
  const Snapshot live = tree_snapshot(other_drive / "Live");
  const Snapshot encore = tree_snapshot(other_drive / "Encore");

  // To another drive (the rename refused with EXDEV), killed at the second
  // file's first write.
  ASSERT_TRUE(testing::killed_in_child([&] {
    FaultInjectingFileSystem file_system;
    // Failing the first rename with EXDEV makes the move copy the folder instead of renaming it.
    file_system.fail_nth(FsOp::kRenameNoReplace, 1, EXDEV);
    int writes = 0;
    file_system.before(FsOp::kWrite, [&](const path&, const path&) {
      // The second write begins the second song, so the child dies with one song copied and one
      // begun.
      if (++writes == 2) testing::kill_now();
    });
    (void)fs::move_file(file_system, other_drive / "Live", drive / "Live");
  }));
  EXPECT_EQ(tree_snapshot(other_drive / "Live"), live);
  const std::vector<std::string> left = names_in(drive);
  // The temporary folder sorts before Album because its name starts with a dot.
  ASSERT_EQ(left.size(), 2u);
  ASSERT_EQ(left[1], "Album");
  const path half = drive / left[0];
  EXPECT_TRUE(left[0].starts_with(".Live.velmaris-tmp-")) << left[0];
  EXPECT_TRUE(fs::is_temporary_name(half));
  EXPECT_EQ(tree_snapshot(half).size(), 2u);  // one song copied, one begun

  // Counted nowhere.
  scanner::NullScanProgressSink no_progress;
  const std::atomic<bool> no_cancel{false};
  auto scanned = scanner::walk_drive(drive.string(), no_progress, no_cancel);
  ASSERT_OK(scanned);
  // Only Album's three songs are counted, not the half-made folder.
  EXPECT_EQ(scanned->summary.total_files, 3u);
  // A reference tree holding just Album: validating the drive against it as identical shows that
  // the half-made folder is not counted as a source file.
  write_files(temp_ / "album only", {{"Album/a.mp3", "a"}, {"Album/b.mp3", "b"}, {"Album/c.mp3", "c"}});
  auto validation = validate_clone(fs::PosixFileSystem::instance(), drive.string(), (temp_ / "album only").string());
  ASSERT_OK(validation);
  EXPECT_EQ(validation->source_file_count, 3u);
  EXPECT_TRUE(validation->is_identical);
  auto cloned = clone_drive(fs::PosixFileSystem::instance(), drive.string(), destination().string(), false);
  ASSERT_OK(cloned);
  // The clone copies only Album's three songs and does not copy the half-made folder.
  EXPECT_EQ(cloned->files_copied, 3u);
  EXPECT_EQ(tree_snapshot(destination()), tree_snapshot(temp_ / "album only"));
  auto merged = merge_drives(fs::PosixFileSystem::instance(), {drive.string()}, (temp_ / "merged").string(), false);
  ASSERT_OK(merged);
  EXPECT_EQ(merged->files_copied, 3u);
  EXPECT_EQ(tree_snapshot(temp_ / "merged"), tree_snapshot(temp_ / "album only"));

  // Another move to the drive, paused half-way while a clone into the drive
  // runs: the clone removes the killed move's folder, never the running one's.
  write_files(temp_ / "more", {{"new.mp3", "new"}});
  std::vector<std::string> during;
  FaultInjectingFileSystem file_system;
  // This second move runs in this process and is not killed. At its second write, the hook runs a
  // clone from "more" into the drive while the move's temporary folder still exists.
  file_system.fail_nth(FsOp::kRenameNoReplace, 1, EXDEV);
  int writes = 0;
  file_system.before(FsOp::kWrite, [&](const path&, const path&) {
    if (++writes != 2) return;
    auto clone = clone_drive(fs::PosixFileSystem::instance(), (temp_ / "more").string(), drive.string(), false);
    EXPECT_TRUE(clone.has_value());
    // Captures the drive's names while the move is still paused inside the hook.
    during = names_in(drive);
  });
  ASSERT_OK(fs::move_file(file_system, other_drive / "Encore", drive / "Encore"));
  // Three names: the running move's temporary folder, Album and the clone's new.mp3. The killed
  // move's Live leftover is gone.
  ASSERT_EQ(during.size(), 3u);
  EXPECT_TRUE(during[0].starts_with(".Encore.velmaris-tmp-")) << during[0];
  EXPECT_EQ(during[1], "Album");
  EXPECT_EQ(during[2], "new.mp3");
  // Once the move finishes, its temporary folder has become Encore, and nothing temporary remains.
  EXPECT_EQ(names_in(drive), (std::vector<std::string>{"Album", "Encore", "new.mp3"}));
  EXPECT_EQ(tree_snapshot(drive / "Encore"), encore);
  // The move removes the source only after a complete copy, while the killed move's Live is still
  // intact.
  EXPECT_FALSE(std::filesystem::exists(other_drive / "Encore"));
  EXPECT_EQ(tree_snapshot(other_drive / "Live"), live);
}

TEST_F(DriveCopyTest, CloneCallErrorsAndFileSource) {
  write_test_file(temp_ / "file.mp3", "x");
  write_test_file(temp_ / "blocker", "x");
  // A missing source is an error for the whole call, not an entry in errors.
  EXPECT_ERR(clone_drive(fs::PosixFileSystem::instance(), (temp_ / "missing").string(), destination().string(), false),
             "Source not found: " + (temp_ / "missing").string());
  // The destination's parent is a file, so creating the destination fails with ENOTDIR. This is
  // reported even though the source is valid.
  EXPECT_ERR(clone_drive(fs::PosixFileSystem::instance(), (temp_ / "file.mp3").string(),
                         (temp_ / "blocker" / "sub").string(), false),
             "Cannot create destination: Not a directory (os error 20)");

  auto file =
      clone_drive(fs::PosixFileSystem::instance(), (temp_ / "file.mp3").string(), destination().string(), false);
  ASSERT_OK(file);
  // A file as source succeeds with zero counts and one read error naming the source.
  EXPECT_EQ(file->files_copied + file->files_failed + file->files_skipped, 0u);
  EXPECT_EQ(file->errors, std::vector<std::string>{"Cannot read " + (temp_ / "file.mp3").string() +
                                                   ": Not a directory (os error 20)"});
}

TEST_F(DriveCopyTest, OnlyTheFirstFiftyItemErrorsAreKept) {
  std::filesystem::create_directories(source());
  // Sixty FIFOs, each of which fails to copy.
  for (int i = 0; i < 60; ++i) ASSERT_EQ(::mkfifo((source() / ("p" + std::to_string(i))).c_str(), 0644), 0);
  auto result = clone_drive(fs::PosixFileSystem::instance(), source().string(), destination().string(), false);
  ASSERT_OK(result);
  // All 60 are counted as failed, while errors keeps only 50 messages.
  EXPECT_EQ(result->files_failed, 60u);
  EXPECT_EQ(result->errors.size(), 50u);
}

// One merge scenario: the sources are merged in order into a destination seeded from the
// destination map, then the counts and resulting files are checked.
struct MergeCase {
  const char* name;
  std::vector<std::map<std::string, std::string>> sources;
  std::map<std::string, std::string> destination;  // before; a value "/" is a folder
  bool skip_duplicates;
  std::uint64_t copied;
  std::uint64_t skipped;
  Snapshot after;  // the destination's files afterwards
};

TEST_F(DriveCopyTest, MergeNameSet) {
  const std::vector<MergeCase> cases = {
      {"first copy of a name wins, in any case and folder",
       {{{"Pop/Song.mp3", "1"}}, {{"Pop/SONG.mp3", "2"}, {"Rock/song.MP3", "3"}}},
       {},
       true,
       1,
       2,
       {{"Pop/Song.mp3", "file:1"}}},
      {"Unicode lower case",
       {{{"ÄRGER.mp3", "1"}, {"ПЕСНЯ.mp3", "3"}}, {{"a/ärger.mp3", "2"}, {"b/песня.MP3", "4"}}},
       {},
       true,
       2,
       2,
       {{"ÄRGER.mp3", "file:1"}, {"ПЕСНЯ.mp3", "file:3"}}},
      {"a top-level folder name blocks files at any depth",
       {{{"Deep/x/karaoke", "1"}, {"other.mp3", "2"}}},
       {{"Karaoke", "/"}},
       true,
       1,
       1,
       {{"other.mp3", "file:2"}}},
      {"a same-path file deep in the destination is kept",
       {{{"Deep/x/a.mp3", "new"}}},
       {{"Deep/x/a.mp3", "old"}},
       true,
       0,
       1,
       {{"Deep/x/a.mp3", "file:old"}}},
      {"without skipping, later sources replace and all count",
       {{{"Deep/a.mp3", "1"}, {"desktop.ini", "d"}, {".DS_Store", "-"}}, {{"Deep/a.mp3", "2"}}},
       {{"Deep/a.mp3", "old"}},
       false,
       3,
       0,
       {{"Deep/a.mp3", "file:2"}, {"desktop.ini", "file:d"}}},
  };
  for (const MergeCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(temp_.path());
    std::filesystem::create_directories(destination());
    for (const auto& [relative, bytes] : c.destination) {
      // "/" marks a folder to create rather than a file's contents.
      if (bytes == "/") {
        std::filesystem::create_directories(destination() / relative);
      } else {
        write_test_file(destination() / relative, bytes);
      }
    }
    std::vector<std::string> sources;
    // Sources are named source0, source1 and so on in the case's order, which is also the merge
    // order.
    for (std::size_t i = 0; i < c.sources.size(); ++i) {
      sources.push_back((temp_ / ("source" + std::to_string(i))).string());
      write_files(sources.back(), c.sources[i]);
    }
    auto result = merge_drives(fs::PosixFileSystem::instance(), sources, destination().string(), c.skip_duplicates);
    ASSERT_OK(result);
    EXPECT_EQ(result->files_copied, c.copied);
    EXPECT_EQ(result->files_skipped, c.skipped);
    EXPECT_EQ(result->files_failed, 0u);
    Snapshot files;
    for (const auto& [relative, state] : tree_snapshot(destination())) {
      // Folders are dropped because after lists only files.
      if (state != "folder") files[relative] = state;
    }
    EXPECT_EQ(files, c.after);
  }
}

TEST_F(DriveCopyTest, MergeGoesOnPastAMissingSourceAndNamesFailedFilesAlone) {
  write_files(temp_ / "one", {{"a.mp3", "a"}});
  write_files(temp_ / "two", {{"Sub/b.mp3", "b"}});
  ASSERT_EQ(::mkfifo((temp_ / "two" / "Sub" / "pipe").c_str(), 0644), 0);
  const std::string missing = (temp_ / "missing").string();
  auto result =
      merge_drives(fs::PosixFileSystem::instance(), {(temp_ / "one").string(), missing, (temp_ / "two").string()},
                   destination().string(), false);
  ASSERT_OK(result);
  EXPECT_EQ(result->files_copied, 2u);
  EXPECT_EQ(result->files_failed, 1u);
  // One byte each from a.mp3 and b.mp3.
  EXPECT_EQ(result->bytes_copied, 2u);
  EXPECT_EQ(result->errors,
            (std::vector<std::string>{"Source not found: " + missing, "pipe: Invalid argument (os error 22)"}));

  // With no sources, the merge still succeeds and creates the destination along with its missing
  // parent.
  auto empty = merge_drives(fs::PosixFileSystem::instance(), {}, (temp_ / "new" / "dest").string(), true);
  ASSERT_OK(empty);
  EXPECT_EQ(empty->files_copied + empty->files_skipped + empty->files_failed, 0u);
  EXPECT_TRUE(std::filesystem::is_directory(temp_ / "new" / "dest"));
}

// Links in the destination lead elsewhere (another drive, typically, as
// rsync's copies keep links): nothing is written through them. The user's
// destination may itself be a link; below it, a link in place of a folder
// fails the files that would go below it, and a link in place of a file
// fails that file; every link stays as it was, and so does what it leads to.
TEST_F(DriveCopyTest, CopiesNeverWriteThroughALinkInTheDestination) {
  write_files(source(), {{"Music/Deep/b.mp3", "b"},
                         {"Music/Deep/c.mp3", "c"},
                         {"Music/.DS_Store", "-"},
                         {"Video/v.mp4", "v"},
                         {"Gone/g.mp3", "g"},
                         {"track.mp3", "new track"},
                         {"song.mp3", "song"}});
  const path other = temp_ / "other drive";
  write_files(other, {{"Deep/b.mp3", "the other drive's b"}, {"track.mp3", "the other drive's track"}});
  const path real_destination = temp_ / "real destination";
  // The chosen destination is itself a link, and writing below it is allowed.
  const path chosen = temp_ / "chosen";  // the destination the user chose: a link
  std::filesystem::create_directories(real_destination);
  std::filesystem::create_directory_symlink(real_destination, chosen);

  for (const bool merge : {false, true}) {
    SCOPED_TRACE(merge ? "merge" : "clone");
    // The links are remade for each mode, so the merge pass starts from the same destination as
    // the clone pass.
    std::filesystem::remove_all(real_destination);
    std::filesystem::create_directories(real_destination);
    // Music stands in for a folder and leads to the other drive, track.mp3 stands in for a file,
    // and Gone is a link to a path that does not exist.
    std::filesystem::create_directory_symlink(other, real_destination / "Music");
    std::filesystem::create_symlink(other / "track.mp3", real_destination / "track.mp3");
    std::filesystem::create_directory_symlink(temp_ / "nowhere", real_destination / "Gone");
    const Snapshot other_before = tree_snapshot(other);

    std::uint64_t failed = 0;
    std::vector<std::string> errors;
    if (merge) {
      auto merged = merge_drives(fs::PosixFileSystem::instance(), {source().string()}, chosen.string(), false);
      ASSERT_OK(merged);
      // The two copied files are Video/v.mp4 and song.mp3.
      EXPECT_EQ(merged->files_copied, 2u);
      failed = merged->files_failed;
      errors = merged->errors;
    } else {
      auto cloned = clone_drive(fs::PosixFileSystem::instance(), source().string(), chosen.string(), false);
      ASSERT_OK(cloned);
      EXPECT_EQ(cloned->files_copied, 2u);
      failed = cloned->files_failed;
      errors = cloned->errors;
    }
    EXPECT_EQ(failed, 4u);  // Music/Deep/b.mp3, Music/Deep/c.mp3, Gone/g.mp3, track.mp3
    // There are four failures but three messages: the two files under the Music link share one
    // message, which may name either of them.
    ASSERT_EQ(errors.size(), 3u);
    const std::string music_link = " the destination holds a link at " + (chosen / "Music").string();
    errors = sorted(errors);
    EXPECT_EQ(errors[0], "Gone/g.mp3: the destination holds a link at " + (chosen / "Gone").string());
    EXPECT_TRUE(errors[1] == "Music/Deep/b.mp3:" + music_link || errors[1] == "Music/Deep/c.mp3:" + music_link)
        << errors[1];
    // A link in place of a file fails with EEXIST instead of being replaced or followed.
    EXPECT_EQ(errors[2], "track.mp3: File exists (os error 17)");

    EXPECT_EQ(tree_snapshot(other), other_before);
    // The dangling link's target is still not created.
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(temp_ / "nowhere")));
    // Read through the real folder, each link is still a link with its original target.
    EXPECT_EQ(tree_snapshot(real_destination), (Snapshot{{"Gone", "link:" + (temp_ / "nowhere").string()},
                                                         {"Music", "link:" + other.string()},
                                                         {"Video", "folder"},
                                                         {"Video/v.mp4", "file:v"},
                                                         {"song.mp3", "file:song"},
                                                         {"track.mp3", "link:" + (other / "track.mp3").string()}}));
  }
}

// The walk's own guard, for what the checks before it cannot see: a folder
// of the source that is the destination mounted a second time (no link
// says so), and a link in a later source to a folder the merge has made.
TEST_F(DriveCopyTest, TheWalkNeverEntersTheDestinationOrAFolderItHasWritten) {
  write_files(source(), {{"a.mp3", "a"}});
  std::filesystem::create_directories(source() / "X");
  std::filesystem::create_directories(destination());
  // Makes source/X show the destination, as if the destination were mounted there a second time
  // with no link to reveal it.
  AliasFileSystem destination_at_x(destination(), source() / "X");
  auto cloned = clone_drive(destination_at_x, source().string(), destination().string(), false);
  ASSERT_OK(cloned);
  EXPECT_EQ(cloned->files_copied, 1u);
  // The walk reports X as a loop and does not enter it, so only a.mp3 is copied and nothing is
  // copied into itself.
  EXPECT_EQ(cloned->errors, std::vector<std::string>{"Cannot read " + (source() / "X").string() +
                                                     ": Too many levels of symbolic links (os error 40)"});
  EXPECT_EQ(tree_snapshot(destination()), (Snapshot{{"a.mp3", "file:a"}}));

  std::filesystem::remove_all(destination());
  write_files(temp_ / "first", {{"Music/b.mp3", "b"}});
  std::filesystem::create_directories(temp_ / "second");
  // The link in the second source leads to destination/Music, which exists only after the first
  // source has been merged.
  std::filesystem::create_directory_symlink(destination() / "Music", temp_ / "second" / "to copy");
  auto merged = merge_drives(fs::PosixFileSystem::instance(), {(temp_ / "first").string(), (temp_ / "second").string()},
                             destination().string(), false);
  ASSERT_OK(merged);
  EXPECT_EQ(merged->files_copied, 1u);
  // The merge does not enter the link into the folder it has written, so b.mp3 is copied once and
  // "to copy" does not appear.
  EXPECT_EQ(tree_snapshot(destination()), (Snapshot{{"Music", "folder"}, {"Music/b.mp3", "file:b"}}));
}

}  // namespace
}  // namespace velmaris::sync
