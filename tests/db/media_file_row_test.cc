/*
 * Checks read_media_file_row against rows built inline with a VALUES clause, so no table is
 * needed. A good row must fill a MediaFileRow from its six leading columns. A bad row must fail
 * with a message giving the type or text found, the column index and the column name.
 */
#include "db/media_file_row.h"

#include <gtest/gtest.h>

#include <string>

#include "profile_test_fixture.h"
#include "support/assert_ok.h"

namespace velmaris::db {
namespace {

class MediaFileRowTest : public ProfileTest {
 protected:
  // Reads one row made of the six values given as SQL literals.
  Result<MediaFileRow> read(const std::string& values) {
    Connection db = open_file(home_ / "rows.db");
    // Aliasing column1..column7 gives each position the name the read reports in its errors; the
    // seventh, artist, is there only to show that it is ignored.
    Result<Statement> query = db.prepare(
        "SELECT column1 AS filename, column2 AS path, column3 AS extension, column4 AS size_bytes,"
        " column5 AS media_type, column6 AS content_tag, column7 AS artist FROM (VALUES (" +
        values + "))");
    if (!query) return Err(query.error());
    // The statement must be stepped onto its row before read_media_file_row reads it; a failed
    // step is returned as the error.
    if (auto row = query->step_to_row(); !row) return Err(row.error());
    return read_media_file_row(*query);
  }
};

TEST_F(MediaFileRowTest, ReadsTheSixLeadingColumns) {
  // 9223372036854775807 is the largest signed 64-bit value, so size_bytes keeps the full range.
  Result<MediaFileRow> row = read("'Song.mp3', '/m/Song.mp3', 'mp3', 9223372036854775807, 'audio', 'promo_pack', NULL");
  ASSERT_OK(row);
  EXPECT_EQ(row->filename, "Song.mp3");
  EXPECT_EQ(row->path, "/m/Song.mp3");
  EXPECT_EQ(row->extension, "mp3");
  EXPECT_EQ(row->size_bytes, 9223372036854775807);
  EXPECT_EQ(row->media_type, "audio");
  EXPECT_EQ(row->content_tag, "promo_pack");

  // A NULL content tag is absent; a negative size is a signed value like any
  // other; the artist column after the six is not read at all.
  row = read("'', '/m/x', '', -5, 'other', NULL, 12.5");
  ASSERT_OK(row);
  EXPECT_EQ(row->size_bytes, -5);
  EXPECT_EQ(row->content_tag, std::nullopt);
}

TEST_F(MediaFileRowTest, TheFirstBadColumnFailsTheRead) {
  struct Case {
    const char* values;
    const char* error;
  };
  // The last case breaks several columns yet reports only index 0, so columns are checked left to
  // right and the read stops at the first failure; '12' and 1.0 show size_bytes takes no text or
  // real even when the value is whole.
  const Case cases[] = {
      {"NULL, '/p', 'mp3', 1, 'audio', NULL, NULL", "Invalid column type Null at index: 0, name: filename"},
      {"'a', 7, 'mp3', 1, 'audio', NULL, NULL", "Invalid column type Integer at index: 1, name: path"},
      {"'a', '/p', x'6d70', 1, 'audio', NULL, NULL", "Invalid column type Blob at index: 2, name: extension"},
      {"'a', '/p', 'mp3', '12', 'audio', NULL, NULL", "Invalid column type Text at index: 3, name: size_bytes"},
      {"'a', '/p', 'mp3', 1.0, 'audio', NULL, NULL", "Invalid column type Real at index: 3, name: size_bytes"},
      {"'a', '/p', 'mp3', 1, CAST(x'ff' AS TEXT), NULL, NULL", "Invalid UTF-8 text at index: 4, name: media_type"},
      {"'a', '/p', 'mp3', 1, 'audio', 3, NULL", "Invalid column type Integer at index: 5, name: content_tag"},
      {"NULL, 7, NULL, NULL, NULL, NULL, NULL", "Invalid column type Null at index: 0, name: filename"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.values);
    EXPECT_ERR(read(c.values), c.error);
  }
}

}  // namespace
}  // namespace velmaris::db
