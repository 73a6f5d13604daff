/*
 * Tests the on-disk tag store, a JSON object that maps each file path to a list of tags, through
 * set_file_tags, get_file_tags, get_all_tags and search_by_tag. The fixture sends every call
 * through one fault-injecting file system and one store path inside a temporary folder. A test can
 * therefore fail a chosen operation and then check that the bytes on disk did not change. The
 * cases cover a missing store, exact storage of lists, the written layout, repeated keys,
 * case-insensitive substring search, unreadable stores, failed writes and many writers at once.
 */
#include "profiles/file_tags.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <iterator>
#include <latch>
#include <string>
#include <thread>
#include <vector>

#include "core/fs/fault_injecting_file_system.h"
#include "core/fs/posix_file_system.h"
#include "support/assert_ok.h"
#include "support/temp_folder.h"

namespace velmaris::profiles {
namespace {

using Tags = std::vector<std::string>;
using testing::read_test_file;
using testing::write_test_file;

// The wrappers let each test name only the path and the tags. temp_ is declared before store_, so
// the folder already exists when store_ is built from it.
class FileTagsTest : public ::testing::Test {
 protected:
  Status set(const std::string& file_path, Tags tags) {
    return set_file_tags(file_system_, store_, file_path, std::move(tags));
  }
  Tags get(const std::string& file_path) { return get_file_tags(file_system_, store_, file_path); }
  // The hit paths are sorted so a case can compare against a sorted list, whatever order
  // search_by_tag returns them in.
  std::vector<std::string> paths_found(std::string_view tag) {
    std::vector<std::string> paths;
    for (const FileTags& entry : search_by_tag(file_system_, store_, tag)) paths.push_back(entry.file_path);
    std::sort(paths.begin(), paths.end());
    return paths;
  }

  testing::TempFolder temp_;
  // The store sits in a subfolder that does not exist when a test starts, so the first successful
  // set has to create both the folder and the file.
  const std::filesystem::path store_ = temp_ / "tags" / "file_tags.json";
  // Calls pass straight through until a test calls fail_always, and clear_failures turns that off
  // again.
  fs::FaultInjectingFileSystem file_system_;
};

// Reading a missing store gives empty results and creates nothing. Setting an empty list still
// writes a store, but keeps no entry for the path, so the file holds just {}.
TEST_F(FileTagsTest, MissingStoreReadsEmptyAndAnEmptyListCreatesIt) {
  EXPECT_EQ(get("/Volumes/A/song.mp3"), Tags{});
  EXPECT_TRUE(search_by_tag(file_system_, store_, "").empty());
  EXPECT_TRUE(get_all_tags(file_system_, store_).empty());
  EXPECT_FALSE(std::filesystem::exists(store_));

  ASSERT_OK(set("/Volumes/A/song.mp3", {}));
  EXPECT_EQ(read_test_file(store_), "{}");
}

// Paths are compared byte for byte, so the two case variants are separate entries. Tags keep their
// order, duplicates, surrounding spaces and empty strings. An empty list deletes the path's entry
// instead of storing an empty list, which leaves only the lower-case path.
TEST_F(FileTagsTest, StoresListsExactlyAndReplacesOrRemovesThemWhole) {
  ASSERT_OK(set("/Volumes/A/song.mp3", {"wedding", "wedding", "Explicit"}));
  ASSERT_OK(set("/volumes/a/song.mp3", {" slow ", ""}));
  EXPECT_EQ(get("/Volumes/A/song.mp3"), (Tags{"wedding", "wedding", "Explicit"}));
  EXPECT_EQ(get("/volumes/a/song.mp3"), (Tags{" slow ", ""}));

  ASSERT_OK(set("/Volumes/A/song.mp3", {"clean"}));
  EXPECT_EQ(get("/Volumes/A/song.mp3"), Tags{"clean"});

  ASSERT_OK(set("/Volumes/A/song.mp3", {}));
  EXPECT_EQ(get("/Volumes/A/song.mp3"), Tags{});
  std::vector<FileTags> all = get_all_tags(file_system_, store_);
  ASSERT_EQ(all.size(), 1u);
  EXPECT_EQ(all[0].file_path, "/volumes/a/song.mp3");
}

// Each entry and each tag goes on its own line. A quote inside a path is escaped with a backslash,
// and nothing follows the closing brace.
TEST_F(FileTagsTest, WritesOneElementPerLineWithTwoSpaceIndent) {
  ASSERT_OK(set("/b \"x\".mp3", {"gig"}));
  ASSERT_OK(set("/a.mp3", {"wedding", "Explicit"}));
  // Entry order is not promised; this store keeps its paths sorted.
  EXPECT_EQ(read_test_file(store_),
            "{\n"
            "  \"/a.mp3\": [\n"
            "    \"wedding\",\n"
            "    \"Explicit\"\n"
            "  ],\n"
            "  \"/b \\\"x\\\".mp3\": [\n"
            "    \"gig\"\n"
            "  ]\n"
            "}");
}

// A hand-written store that repeats a key reads as the last value given for that key.
TEST_F(FileTagsTest, ALaterRepeatOfAPathWins) {
  write_test_file(store_, R"({"/a.mp3": ["first"], "/a.mp3": ["second"]})");
  EXPECT_EQ(get("/a.mp3"), Tags{"second"});
}

// A tag matches when the lowered query is a substring of the lowered tag, using full Unicode
// lowering. A leading space in the query therefore misses "explicit".
TEST_F(FileTagsTest, SearchIgnoresCaseByFullMappingAndFindsPartsOfTags) {
  ASSERT_OK(set("/explicit.mp3", {"clean", "explicit"}));
  ASSERT_OK(set("/wedding.mp3", {"Wedding-Ready"}));
  ASSERT_OK(set("/greek.mp3", {"ΟΔΟΣ"}));
  ASSERT_OK(set("/turkish.mp3", {"İstanbul"}));
  ASSERT_OK(set("/german.mp3", {"STRASSE"}));

  // The German case shows this is lowering, not folding: STRASSE lowers to strasse, which does not
  // contain ß. The empty query matches every path that has any tag.
  const struct {
    std::string query;
    std::vector<std::string> paths;
  } cases[] = {
      {"EXPLICIT", {"/explicit.mp3"}},
      {"plic", {"/explicit.mp3"}},
      {" explicit", {}},
      {"wed", {"/wedding.mp3"}},
      // Full mapping: a final capital sigma lowers to "ς", not "σ".
      {"οδος", {"/greek.mp3"}},
      {"ΟΔΟΣ", {"/greek.mp3"}},
      {"οδοσ", {}},
      // "İ" lowers to "i" and a combining dot above.
      {"i\u0307stan", {"/turkish.mp3"}},
      {"straße", {}},
      {"", {"/explicit.mp3", "/german.mp3", "/greek.mp3", "/turkish.mp3", "/wedding.mp3"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("query \"" + c.query + "\"");
    EXPECT_EQ(paths_found(c.query), c.paths);
  }

  // A hit carries its whole stored list.
  std::vector<FileTags> hits = search_by_tag(file_system_, store_, "EXPL");
  // Only the explicit track matches the query, and its hit returns both stored tags, not just the
  // matching one.
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_EQ(hits[0].tags, (Tags{"clean", "explicit"}));
}

// A store that is there but cannot be used reads as empty, and a change
// refuses to replace it.
TEST_F(FileTagsTest, NeverReplacesAStoreItCannotRead) {
  // Three cases pin the exact decoder message. For trailing text, invalid UTF-8 and an empty file,
  // only the JSON error prefix is checked.
  const struct {
    std::string name;
    std::string bytes;
    std::string error;
  } cases[] = {
      {"an array", R"(["/a.mp3"])", "JSON error: invalid type: sequence, expected a map"},
      {"a string for a list", R"({"/a.mp3": "gig"})", "JSON error: invalid type: string \"gig\", expected a sequence"},
      {"a number in a list", R"({"/a.mp3": ["gig", 1]})", "JSON error: invalid type: integer `1`, expected a string"},
      {"trailing text", R"({"/a.mp3": ["gig"]} x)", ""},
      {"not UTF-8", "{\"/a\xff.mp3\": [\"gig\"]}", ""},
      {"empty", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    write_test_file(store_, c.bytes);
    EXPECT_EQ(get("/a.mp3"), Tags{});
    EXPECT_TRUE(get_all_tags(file_system_, store_).empty());
    EXPECT_TRUE(search_by_tag(file_system_, store_, "").empty());

    // A set on a store that cannot be parsed returns the parse error instead of writing a new
    // store holding only /b.mp3.
    Status changed = set("/b.mp3", {"new"});
    ASSERT_FALSE(changed.has_value());
    if (c.error.empty()) {
      EXPECT_TRUE(changed.error().starts_with("JSON error: ")) << changed.error();
    } else {
      EXPECT_EQ(changed.error(), c.error);
    }
    // The original bytes must still be on disk after the refused set.
    EXPECT_EQ(read_test_file(store_), c.bytes);
  }

  write_test_file(store_, R"({"/a.mp3": ["gig"]})");
  // With reads failing, get still returns empty. set refuses with the read error, so the
  // unreadable store is never overwritten by a store built from nothing.
  file_system_.fail_always(fs::FsOp::kReadFile, EACCES);
  EXPECT_EQ(get("/a.mp3"), Tags{});
  EXPECT_ERR(set("/b.mp3", {"new"}), "Read error: Permission denied (os error 13)");
  file_system_.clear_failures();
  EXPECT_EQ(read_test_file(store_), R"({"/a.mp3": ["gig"]})");
}

// The new content is written, but the final rename fails with ENOSPC.
TEST_F(FileTagsTest, AFailedWriteLeavesTheOldStore) {
  ASSERT_OK(set("/a.mp3", {"gig"}));
  const std::string before = read_test_file(store_);
  file_system_.fail_always(fs::FsOp::kRename, ENOSPC);
  EXPECT_ERR(set("/a.mp3", {"other"}), "Write error: No space left on device (os error 28)");
  EXPECT_EQ(read_test_file(store_), before);
  // Exactly one entry must remain in the store's folder, the old store, so no side file is left
  // behind.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(store_.parent_path()), {}), 1);
}

// Fifty threads are released together by the latch, and each sets its own path. Every entry must
// be present afterwards, so no writer's read-then-write may drop another writer's entry.
TEST_F(FileTagsTest, ParallelChangesOfDifferentFilesAllSurvive) {
  constexpr int kWriters = 50;
  // The real POSIX file system is used instead of the fixture's, so every thread works on actual
  // files with no injected faults.
  fs::FileSystem& real = fs::PosixFileSystem::instance();
  std::latch start(kWriters);
  std::vector<std::thread> writers;
  // There is one slot per thread, so each thread writes only its own string and needs no lock. An
  // empty string means success.
  std::vector<std::string> errors(kWriters);
  for (int i = 0; i < kWriters; ++i) {
    writers.emplace_back([&, i] {
      start.arrive_and_wait();
      Status done = set_file_tags(real, store_, "/song" + std::to_string(i) + ".mp3", {"tag" + std::to_string(i)});
      if (!done) errors[i] = done.error();
    });
  }
  for (std::thread& writer : writers) writer.join();

  for (int i = 0; i < kWriters; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(errors[i], "");
    EXPECT_EQ(get_file_tags(real, store_, "/song" + std::to_string(i) + ".mp3"), Tags{"tag" + std::to_string(i)});
  }
  EXPECT_EQ(get_all_tags(real, store_).size(), static_cast<std::size_t>(kWriters));
}

}  // namespace
}  // namespace velmaris::profiles
