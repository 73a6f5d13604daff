/*
 * Tests get_content_tag_counts, which counts the files carrying each of three content tags in one
 * scan of one drive's profile database. The cases cover exact, case-sensitive tag matching,
 * corrupt files still counting, separation between scans, zeros for an unknown scan or drive, rows
 * written under a schema older than the content tag, and an open failure returned as the error.
 */
#include "db/content_tag_counts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "profile_test_fixture.h"
#include "support/assert_ok.h"

namespace velmaris::db {
namespace {

class ContentTagCountsTest : public ProfileTest {
 protected:
  // Only the tag, the corrupt flag and the media type vary. Names and paths are shared because
  // they play no part in the counts.
  static ScanFileRow tagged(std::optional<std::string_view> tag, bool corrupt = false,
                            std::string_view media_type = "music_video") {
    ScanFileRow row;
    row.filename = "f";
    row.path = "/f";
    row.media_type = media_type;
    row.is_corrupt = corrupt;
    row.content_tag = tag;
    return row;
  }
};

// dj_service counts 2, one of them an audio file, while DJ_SERVICE and an untagged row count
// nowhere. Scan s2's rows never reach s1's figures.
TEST_F(ContentTagCountsTest, CountsEachTagOfTheScanOnly) {
  store_scan("DJ", "s1",
             {tagged("dj_service"), tagged("dj_service", false, "audio"), tagged("promo_pack", true),
              tagged("karaoke_video"), tagged(std::nullopt), tagged("DJ_SERVICE"), tagged("music_video")},
             7);
  store_scan("DJ", "s2", {tagged("dj_service"), tagged("promo_pack")}, 2);

  Result<ContentTagCounts> counts = get_content_tag_counts("s1", "DJ");
  ASSERT_OK(counts);
  EXPECT_EQ(counts->dj_service, 2u);
  EXPECT_EQ(counts->promo_pack, 1u) << "a corrupt file counts";
  EXPECT_EQ(counts->karaoke_video, 1u);
}

TEST_F(ContentTagCountsTest, UnknownScansAndDrivesGiveZeros) {
  store_scan("DJ", "s1", {tagged("dj_service")}, 1);
  // An unknown scan id and a drive with no database both give zeros rather than an error. The
  // second creates the drive's empty database on the way.
  for (auto [scan, drive] : {std::pair{"missing", "DJ"}, std::pair{"s1", "Never Scanned"}}) {
    SCOPED_TRACE(std::string(scan) + " on " + drive);
    Result<ContentTagCounts> counts = get_content_tag_counts(scan, drive);
    ASSERT_OK(counts);
    EXPECT_EQ(counts->dj_service + counts->promo_pack + counts->karaoke_video, 0u);
  }
  EXPECT_TRUE(std::filesystem::exists(profiles() / "Never_Scanned.db"));
}

TEST_F(ContentTagCountsTest, RowsFromBeforeTheMigrationCountNowhere) {
  std::filesystem::create_directories(profiles());
  {
    Connection old = open_file(profiles() / "Old.db");
    // The database is built with the schema from before the content tag existed, holding one row.
    // The call still succeeds, and that row adds to no count.
    exec(old, schema_before_content_tag() +
                  "INSERT INTO scans VALUES ('s1', 'Old', '/m', 1, 1, 0, 1, 0, 0, 0, 0, 1, '2020-01-01 "
                  "00:00:00');"
                  "INSERT INTO media_files (id, scan_id, filename, path, extension, size_bytes, media_type)"
                  " VALUES ('f1', 's1', 'v.mp4', '/m/v.mp4', 'mp4', 1, 'music_video');");
  }
  Result<ContentTagCounts> counts = get_content_tag_counts("s1", "Old");
  ASSERT_OK(counts);
  EXPECT_EQ(counts->dj_service + counts->promo_pack + counts->karaoke_video, 0u);
}

TEST_F(ContentTagCountsTest, AnOpenFailureIsTheError) {
  // A file that is not a database makes schema setup fail, and that message is returned unchanged.
  write_file(profiles() / "Text.db", kNotADatabase);
  EXPECT_ERR(get_content_tag_counts("s", "Text"), "Failed to initialize schema: file is not a database");
}

}  // namespace
}  // namespace velmaris::db
