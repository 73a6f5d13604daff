/*
 * Tests find_duplicates, which groups the stored media rows of one scan on one drive by exact
 * filename and reports each group's locations and wasted bytes. Each test stores rows through the
 * DedupTest fixture's store_files and calls find_duplicates with the scan id first and the drive
 * name second. It then checks either the compact JSON of the groups or the error text. The
 * expected values pin the group and location order, the waste sum, which rows are left out, and
 * that one unreadable row fails the search.
 */
#include "dedup/name_duplicates.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/json/codec.h"
#include "dedup/dedup_test_fixture.h"

namespace velmaris::dedup {
namespace {

// Decimal megabyte, so 5 * kMB appears as 5000000 in the expected JSON.
constexpr std::uint64_t kMB = 1'000'000;

class NameDuplicatesTest : public DedupTest {};

// Song.mp3 keeps three rows: song.mp3 differs in case, and the corrupt row is dropped. The waste
// of 9000000 is 5 + 4 MB, every location after /d/Pop's 3 MB one. Intro wastes 100. Outro and the
// two empty names form no group.
TEST_F(NameDuplicatesTest, GroupsExactNamesInPathOrderLargestWasteFirst) {
  store_files("Drive", "s1",
              {{"/d/Rock/Song.mp3", 5 * kMB},
               {"/d/Pop/Song.mp3", 3 * kMB},
               {"/d/Other/song.mp3", 7 * kMB},  // another name: case counts
               {"/d/Zed/Song.mp3", 4 * kMB},
               {"/d/Bad/Song.mp3", 1, "mp3", true},  // corrupt: never a copy
               {"/d/a/Intro.mp3", 100},
               {"/d/b/Intro.mp3", 100},
               {"/d/b/Outro.mp3", 100},
               // Names that were not valid UTF-8 on disk are stored empty:
               // unrelated files.
               {"/d/x/\xef\xbf\xbd.mp3", 100, "mp3", false, "audio", std::nullopt, ""},
               {"/d/y/\xef\xbf\xbd.mp3", 100, "mp3", false, "audio", std::nullopt, ""}});

  Result<std::vector<NameDuplicateGroup>> groups = find_duplicates("s1", "Drive");
  ASSERT_OK(groups);
  // The whole JSON is compared, so field names, the path order inside a group and the group order
  // by waste are all fixed by this string.
  EXPECT_EQ(json::write_compact(*groups),
            R"([{"filename":"Song.mp3","locations":[{"path":"/d/Pop/Song.mp3","size_bytes":3000000},)"
            R"({"path":"/d/Rock/Song.mp3","size_bytes":5000000},{"path":"/d/Zed/Song.mp3","size_bytes":4000000}],)"
            R"("total_wasted_bytes":9000000},)"
            R"({"filename":"Intro.mp3","locations":[{"path":"/d/a/Intro.mp3","size_bytes":100},)"
            R"({"path":"/d/b/Intro.mp3","size_bytes":100}],"total_wasted_bytes":100}])");
}

// A scan whose names never repeat and a scan id with no rows both give an empty list, not an
// error.
TEST_F(NameDuplicatesTest, AScanWithoutRepeatsOrWithoutRowsGivesNoGroup) {
  store_files("Drive", "s1", {{"/d/a.mp3", 1}, {"/d/b.mp3", 1}});
  Result<std::vector<NameDuplicateGroup>> groups = find_duplicates("s1", "Drive");
  ASSERT_OK(groups);
  EXPECT_TRUE(groups->empty());
  groups = find_duplicates("unknown", "Drive");
  ASSERT_OK(groups);
  EXPECT_TRUE(groups->empty());
}

// Each case gets its own drive, so a bad row from an earlier case cannot change a later result.
TEST_F(NameDuplicatesTest, TheFirstRowThatCannotBeReadFailsTheWholeSearch) {
  const struct {
    const char* row;
    const char* error;
  } cases[] = {
      {"'/d/x/a.mp3', -1", "Row error: Integer -1 is out of range at index 2"},
      {"'/d/x/a.mp3', 'big'", "Row error: Invalid column type Text at index: 2, name: size_bytes"},
      {"NULL, 1", "Row error: Invalid column type Null at index: 1, name: path"},
  };
  // Counts up to name the drives Drive0, Drive1 and Drive2.
  int drive = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.row);
    const std::string name = "Drive" + std::to_string(drive++);
    store_files(name, "s1", {{"/d/y/a.mp3", 1}, {"/d/z/a.mp3", 1}});
    // A table without NOT NULL, as an older or foreign file may have.
    exec_on(name,
            "PRAGMA writable_schema = ON;"
            "UPDATE sqlite_master SET sql = replace(sql, 'path TEXT NOT NULL', 'path TEXT')"
            " WHERE name = 'media_files';"
            "PRAGMA writable_schema = OFF;");
    // The case text fills the path and size_bytes columns. The expected errors place path at
    // column index 1 and size_bytes at index 2 of the row being read.
    exec_on(name, std::string("INSERT INTO media_files (id, scan_id, filename, path, size_bytes, extension, media_type)"
                              " VALUES ('bad', 's1', 'a.mp3', ") +
                      c.row + ", 'mp3', 'audio')");
    // One unreadable row makes the whole call fail with that row's error; it is not skipped.
    EXPECT_ERR(find_duplicates("s1", name), c.error);
  }
  // Damages Drive0's stored rows so the read itself fails; the storage error arrives with the same
  // "Row error:" prefix.
  break_file_rows("Drive0");
  EXPECT_ERR(find_duplicates("s1", "Drive0"), "Row error: database disk image is malformed");
}

}  // namespace
}  // namespace velmaris::dedup
