/*
 * Tests watch folders: a JSON store of folders, each added with a fresh UUID and the clock's time,
 * and a check that lists the folder's own entries, reports media files modified strictly after the
 * stored last check, then saves the check time and the new count. Time comes from a fixed clock
 * the tests set and advance, and file times are set with utimensat so the comparison can be tested
 * to the nanosecond. The check time is taken before the listing, and saving keeps a folder added
 * to the store while the listing ran. Store faults and failed writes leave the file untouched.
 */
#include "automation/watch_folders.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <string>
#include <vector>

#include "core/fs/fault_injecting_file_system.h"
#include "core/fs/posix_file_system.h"
#include "core/json/codec.h"
#include "support/assert_ok.h"
#include "support/temp_folder.h"
#include "support/uuid_form.h"

namespace velmaris::automation {
namespace {

using testing::read_test_file;
using testing::write_test_file;

template <class R>
std::string error_of(const R& result) {
  // Gives the error text of a failed result and an empty string for a success, so results of
  // different types can be checked in one loop.
  return result ? std::string() : result.error();
}

constexpr std::int64_t kStart = 1741944413;  // 2025-03-14T09:26:53+00:00

// Sets a file's modification time (the link itself is not touched).
void set_modified(const std::filesystem::path& file, std::int64_t seconds, long nanoseconds = 0) {
  // The first timespec is the access time and the second the modification time, both set to the
  // same value; flags 0 makes utimensat follow a symbolic link to its target.
  const timespec times[2] = {{seconds, nanoseconds}, {seconds, nanoseconds}};
  ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, 0), 0) << file;
}

class WatchFoldersTest : public ::testing::Test {
 protected:
  WatchFolder add(const std::string& path, const std::string& label = "Watch") {
    // Adds through the code under test and records a failed add as a test failure, returning an
    // empty folder so the test can go on.
    Result<WatchFolder> folder = add_watch_folder(file_system_, store_, clock_, path, label);
    EXPECT_TRUE(folder.has_value()) << folder.error();
    return folder.value_or(WatchFolder{});
  }
  // Writes a media file with a modification time of kStart + offset.
  void media(const std::string& name, std::int64_t offset, const std::string& bytes = "data") {
    write_test_file(folder_ / name, bytes);
    set_modified(folder_ / name, kStart + offset);
  }
  std::vector<std::string> names(const WatchFolderCheck& check) {
    std::vector<std::string> found;
    for (const NewFile& file : check.new_files) found.push_back(file.filename);
    // Filenames are sorted so comparisons do not depend on the order the listing returned them in.
    std::sort(found.begin(), found.end());
    return found;
  }
  // Reads the record at index back from the store; a missing record fails the test and yields an
  // empty folder.
  WatchFolder stored(std::size_t index) {
    Result<std::vector<WatchFolder>> folders = load_watch_folders(file_system_, store_);
    EXPECT_TRUE(folders.has_value() && folders->size() > index);
    return folders && folders->size() > index ? (*folders)[index] : WatchFolder{};
  }

  testing::TempFolder temp_;
  const std::filesystem::path store_ = temp_ / ".velmaris" / "watch_folders.json";
  const std::filesystem::path folder_ = temp_ / "Downloads";
  fs::FaultInjectingFileSystem file_system_;
  // The clock starts at kStart + 100, so the first check in a test stores a last_checked 100
  // seconds after kStart.
  FixedClock clock_{TimePoint(std::chrono::seconds(kStart + 100))};
};

TEST_F(WatchFoldersTest, AddAppendsRecordsAndWritesTheStoreExactly) {
  EXPECT_EQ(load_watch_folders(file_system_, store_).value(), std::vector<WatchFolder>{});
  EXPECT_FALSE(std::filesystem::exists(temp_ / ".velmaris"));

  // With 589793 microseconds past kStart, created_at is written with six fractional digits and a
  // +00:00 offset.
  clock_.set(TimePoint(std::chrono::seconds(kStart) + std::chrono::microseconds(589793)));
  const WatchFolder first = add("/music/in", "In");
  // Adding the same path twice keeps both records under different ids, and an empty label is
  // accepted.
  const WatchFolder second = add("/music/in", "");
  EXPECT_TRUE(testing::is_uuid_v4_text(first.id)) << first.id;
  EXPECT_NE(first.id, second.id);
  // A new folder is enabled and auto-classified, has never been checked and has a zero count.
  EXPECT_EQ(first, (WatchFolder{first.id, "/music/in", "In", true, true, "2025-03-14T09:26:53.589793+00:00",
                                std::nullopt, 0}));
  EXPECT_EQ(read_test_file(store_), "[\n  {\n    \"id\": \"" + first.id +
                                        "\",\n    \"path\": \"/music/in\",\n    \"label\": \"In\",\n"
                                        "    \"enabled\": true,\n    \"auto_classify\": true,\n"
                                        "    \"created_at\": \"2025-03-14T09:26:53.589793+00:00\",\n"
                                        "    \"last_checked\": null,\n    \"new_files_count\": 0\n  },\n  {\n"
                                        "    \"id\": \"" +
                                        second.id +
                                        "\",\n    \"path\": \"/music/in\",\n    \"label\": \"\",\n"
                                        "    \"enabled\": true,\n    \"auto_classify\": true,\n"
                                        "    \"created_at\": \"2025-03-14T09:26:53.589793+00:00\",\n"
                                        "    \"last_checked\": null,\n    \"new_files_count\": 0\n  }\n]");
}

TEST_F(WatchFoldersTest, StoreFaultsFailEveryCommandAndAreNeverOverwritten) {
  struct Case {
    const char* label;
    std::string bytes;
    const char* prefix;
  };
  // Zero bytes, a non-array, a repeated field and a negative count are parse errors, the repeated
  // field named in the message; bytes that are not UTF-8 give a read error. Load, add and check
  // must all fail with that prefix and leave the file's bytes alone.
  const std::vector<Case> cases = {
      {"zero bytes", "", "Parse error: "},
      {"not an array", "{}", "Parse error: "},
      {"a field twice",
       R"([{"id":"a","path":"/p","label":"l","enabled":true,"auto_classify":true,"created_at":"t",)"
       R"("new_files_count":1,"new_files_count":2}])",
       "Parse error: duplicate field `new_files_count`"},
      {"negative count",
       R"([{"id":"a","path":"/p","label":"l","enabled":true,"auto_classify":true,"created_at":"t",)"
       R"("new_files_count":-1}])",
       "Parse error: "},
      {"not UTF-8", "[\"\xff\"]", "Read error: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    write_test_file(store_, c.bytes);
    for (const std::string& error : {error_of(load_watch_folders(file_system_, store_)),
                                     error_of(add_watch_folder(file_system_, store_, clock_, "/p", "l")),
                                     error_of(check_watch_folder(file_system_, store_, clock_, "a"))}) {
      EXPECT_TRUE(error.starts_with(c.prefix)) << error;
    }
    EXPECT_EQ(read_test_file(store_), c.bytes);
  }
}

TEST_F(WatchFoldersTest, ChecksReportMediaFilesNewerThanTheLastCheck) {
  // All files are dated kStart and are written before the folder is registered.
  media("a.mp3", 0, "12345");
  media("B.MP4", 0);
  media("c.txt", 0);
  media("sub/d.mp3", 0);
  media("._hidden.mp3", 0);
  media(".mp3", 0);
  media("song.", 0);
  media("x.Flac", 0);
  const WatchFolder folder = add(folder_.string());

  // The first check reports every media file of the folder itself.
  Result<WatchFolderCheck> first = check_watch_folder(file_system_, store_, clock_, folder.id);
  ASSERT_OK(first);
  EXPECT_EQ(first->path, folder_.string());
  // Only the folder's own entries count, so sub/d.mp3 is skipped; c.txt is not media, ".mp3" has
  // no extension and "song." an empty one, while "._hidden.mp3" and upper or mixed-case extensions
  // are kept.
  EXPECT_EQ(names(*first), (std::vector<std::string>{"._hidden.mp3", "B.MP4", "a.mp3", "x.Flac"}));
  EXPECT_EQ(first->total_new, 4u);
  const auto a = std::find_if(first->new_files.begin(), first->new_files.end(),
                              [](const NewFile& file) { return file.filename == "a.mp3"; });
  ASSERT_NE(a, first->new_files.end());
  // A reported file carries its name, the joined path, its size in bytes (5 for "12345"), the
  // lower-case extension and its modification time as detected_at.
  EXPECT_EQ(*a, (NewFile{"a.mp3", (folder_ / "a.mp3").string(), 5, "mp3", "2025-03-14T09:26:53+00:00"}));
  // The check stores the clock time, kStart + 100, together with the count it found.
  EXPECT_EQ(stored(0).last_checked, "2025-03-14T09:28:33+00:00");
  EXPECT_EQ(stored(0).new_files_count, 4u);

  // Unchanged: nothing new, the count replaced and the time moved on.
  clock_.advance(std::chrono::seconds(60));
  Result<WatchFolderCheck> second = check_watch_folder(file_system_, store_, clock_, folder.id);
  ASSERT_OK(second);
  EXPECT_TRUE(second->new_files.empty());
  // last_checked moves 60 seconds on, and new_files_count is replaced by 0 rather than added to.
  EXPECT_EQ(stored(0).last_checked, "2025-03-14T09:29:33+00:00");
  EXPECT_EQ(stored(0).new_files_count, 0u);

  // A file copied in with its old time is not new; one modified after the
  // last check is, to the nanosecond.
  media("old.wav", -1000);
  write_test_file(folder_ / "fresh.m4a", "x");
  // The stored last check is now kStart + 160, so fresh.m4a, one nanosecond later, is new, and
  // same.mp3, at exactly that instant, is not.
  set_modified(folder_ / "fresh.m4a", kStart + 160, 1);
  write_test_file(folder_ / "same.mp3", "x");
  set_modified(folder_ / "same.mp3", kStart + 160, 0);  // exactly the last check: not later
  // The clock moves on to kStart + 220, which does not change the bound: files are compared with
  // the stored last check, not with the current time.
  clock_.advance(std::chrono::seconds(60));
  Result<WatchFolderCheck> third = check_watch_folder(file_system_, store_, clock_, folder.id);
  ASSERT_OK(third);
  ASSERT_EQ(names(*third), (std::vector<std::string>{"fresh.m4a"}));
  // detected_at keeps the single nanosecond, written with nine fractional digits.
  EXPECT_EQ(third->new_files[0].detected_at, "2025-03-14T09:29:33.000000001+00:00");
}

TEST_F(WatchFoldersTest, LastCheckedIsReadAsAnyRfc3339InstantOrIgnored) {
  media("early.mp3", 0);
  media("late.mp3", 7200);
  // early.mp3 is dated kStart and late.mp3 two hours later, so each stored last_checked falls
  // before, between or after them.
  const WatchFolder folder = add(folder_.string());
  struct Case {
    const char* last_checked;
    std::vector<std::string> reported;
  };
  const std::vector<Case> cases = {
      {"2025-03-14T10:26:53+00:00", {"late.mp3"}},  // an hour after early.mp3
      {"2025-03-14T12:26:53+02:00", {"late.mp3"}},  // the same instant elsewhere
      {"2025-03-14T11:26:53.5Z", {}},               // after both
      {"2025-03-14T09:26:52.999999999+00:00", {"early.mp3", "late.mp3"}},
      {"yesterday", {"early.mp3", "late.mp3"}},  // not a time stamp: no lower bound
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.last_checked);
    // Saving the one-record list replaces the whole store, so no check time from an earlier case
    // carries into the next one.
    std::vector<WatchFolder> edited = {folder};
    edited[0].last_checked = c.last_checked;
    ASSERT_OK(save_watch_folders(file_system_, store_, edited));
    Result<WatchFolderCheck> check = check_watch_folder(file_system_, store_, clock_, folder.id);
    ASSERT_OK(check);
    EXPECT_EQ(names(*check), c.reported);
  }
}

// Entries are judged through their links: a link to a media file is reported with its target's
// size, while a folder named like media, a dangling link and a link to a folder are not.
TEST_F(WatchFoldersTest, LinksAreFollowed) {
  write_test_file(temp_ / "elsewhere" / "target.mp3", "123456789");
  std::filesystem::create_directories(folder_ / "folder.mp3");
  std::filesystem::create_symlink(temp_ / "elsewhere" / "target.mp3", folder_ / "link.mp3");
  std::filesystem::create_symlink(temp_ / "missing.mp3", folder_ / "broken.mp3");
  std::filesystem::create_symlink(temp_ / "elsewhere", folder_ / "dir.mp3");
  // A stored path with a trailing slash gets no second one.
  const WatchFolder folder = add(folder_.string() + "/");
  Result<WatchFolderCheck> check = check_watch_folder(file_system_, store_, clock_, folder.id);
  ASSERT_OK(check);
  ASSERT_EQ(names(*check), (std::vector<std::string>{"link.mp3"}));
  EXPECT_EQ(check->new_files[0].size_bytes, 9u);
  // The reported path joins the stored folder path and the name with a single slash.
  EXPECT_EQ(check->new_files[0].path, folder_.string() + "/link.mp3");
}

TEST_F(WatchFoldersTest, UnknownIdsFilesAndVanishedFolders) {
  write_test_file(temp_ / "a-file.mp3", "x");
  const WatchFolder file = add((temp_ / "a-file.mp3").string());
  const WatchFolder gone = add((temp_ / "gone").string());
  const WatchFolder later = add(folder_.string());

  EXPECT_EQ(check_watch_folder(file_system_, store_, clock_, "nope").error(), "Watch folder not found");
  // Ids must match exactly: the first eight characters of a real id are not found.
  EXPECT_EQ(check_watch_folder(file_system_, store_, clock_, later.id.substr(0, 8)).error(), "Watch folder not found");

  // A registered file checks with nothing new.
  Result<WatchFolderCheck> of_file = check_watch_folder(file_system_, store_, clock_, file.id);
  ASSERT_OK(of_file);
  EXPECT_EQ(of_file->total_new, 0u);
  // Checking a registered plain file still stores a check time for its record.
  EXPECT_TRUE(stored(0).last_checked.has_value());

  const std::string before = read_test_file(store_);
  // A folder that no longer exists fails with its path in the message, and the store is not
  // rewritten, so no check time is recorded for it.
  EXPECT_EQ(check_watch_folder(file_system_, store_, clock_, gone.id).error(),
            "Watch folder not found: " + (temp_ / "gone").string());
  EXPECT_EQ(read_test_file(store_), before);
}

TEST_F(WatchFoldersTest, TheCheckTimeIsTakenBeforeTheListingAndAConcurrentAddIsKept) {
  media("a.mp3", 0);
  const WatchFolder folder = add(folder_.string());
  // While the folder is listed, time moves on and another command adds a
  // folder to the store.
  file_system_.before(fs::FsOp::kListFolder, [&](const fs::path&, const fs::path&) {
    // The hook runs just before the listing: the clock moves 30 seconds on and another folder is
    // added through the real file system, bypassing the fault-injecting one.
    clock_.advance(std::chrono::seconds(30));
    Result<WatchFolder> added =
        add_watch_folder(fs::PosixFileSystem::instance(), store_, clock_, "/added/meanwhile", "Meanwhile");
    EXPECT_TRUE(added.has_value());
  });
  Result<WatchFolderCheck> check = check_watch_folder(file_system_, store_, clock_, folder.id);
  ASSERT_OK(check);
  Result<std::vector<WatchFolder>> folders = load_watch_folders(file_system_, store_);
  ASSERT_OK(folders);
  ASSERT_EQ(folders->size(), 2u);
  // last_checked is kStart + 100, the time before the hook advanced the clock, and the folder
  // added during the listing is still stored after it.
  EXPECT_EQ((*folders)[0].last_checked, "2025-03-14T09:28:33+00:00");
  EXPECT_EQ((*folders)[0].new_files_count, 1u);
  EXPECT_EQ((*folders)[1].path, "/added/meanwhile");
}

TEST_F(WatchFoldersTest, AFailedSaveReturnsNoFilesAndKeepsTheStore) {
  media("a.mp3", 0);
  const WatchFolder folder = add(folder_.string());
  const std::string before = read_test_file(store_);
  // Every write fails with ENOSPC, so the check returns an error instead of its file list and the
  // store keeps the earlier bytes.
  file_system_.fail_always(fs::FsOp::kWrite, ENOSPC);
  Result<WatchFolderCheck> check = check_watch_folder(file_system_, store_, clock_, folder.id);
  ASSERT_FALSE(check.has_value());
  EXPECT_TRUE(check.error().starts_with("Write error: ")) << check.error();
  EXPECT_EQ(read_test_file(store_), before);
}

TEST(WatchExtensionTest, FindsTheMediaExtension) {
  struct Case {
    const char* name;
    std::optional<std::string> extension;
    bool media;
  };
  // watch_extension gives the lower-cased text after the last dot: none for a name with no dot or
  // a single leading dot, and an empty text for a trailing dot or an extension that is not UTF-8.
  // Only some extensions count as media, cdg and zip among them but not mov, m4v, aac or ogg.
  const Case cases[] = {
      {"a.mp3", "mp3", true},     {"B.MP4", "mp4", true},         {"x.Mp3", "mp3", true},
      {"a.b.MPEG", "mpeg", true}, {"._a.mp3", "mp3", true},       {".mp3", std::nullopt, false},
      {"song.", "", false},       {"noext", std::nullopt, false}, {"clip.mov", "mov", false},
      {"clip.m4v", "m4v", false}, {"a.aac", "aac", false},        {"a.ogg", "ogg", false},
      {"a.\xff\xfe", "", false},  {"a.CDG", "cdg", true},         {"a.ZIP", "zip", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::optional<std::string> extension = watch_extension(c.name);
    EXPECT_EQ(extension, c.extension);
    // An absent extension never counts as media.
    EXPECT_EQ(extension && is_watched_media_extension(*extension), c.media);
  }
}

}  // namespace
}  // namespace velmaris::automation
