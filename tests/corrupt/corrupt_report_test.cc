/*
 * Tests the corrupt-file report. summarize_corrupt_files counts and tallies a list of CorruptFile.
 * get_corrupt_report reads the flagged rows of one scan on one drive profile, through the database
 * fixture db::ProfileTest. Rows are stored with store_scan from the row helper, and the report's
 * files and summary are then checked.
 */
#include "corrupt/corrupt_report.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/json/codec.h"
#include "db/profile_test_fixture.h"
#include "support/assert_ok.h"

namespace velmaris::corrupt {
namespace {

using CorruptReportTest = db::ProfileTest;

// Uses the name as both filename and path; by default the row is a corrupt audio file.
db::ScanFileRow row(std::string_view id, std::string_view name, std::string_view extension, std::uint64_t size,
                    bool corrupt = true, std::string_view media_type = "audio") {
  return db::ScanFileRow{.id = id,
                         .filename = name,
                         .path = name,
                         .extension = extension,
                         .size_bytes = size,
                         .media_type = media_type,
                         .is_corrupt = corrupt};
}

// Fills only extension, size and media type, the fields the summary reads.
CorruptFile file_of(std::string extension, std::uint64_t size, std::string media_type = "audio") {
  CorruptFile file;
  file.extension = std::move(extension);
  file.size_bytes = size;
  file.media_type = std::move(media_type);
  return file;
}

TEST(SummarizeCorruptFilesTest, CountsSizeBandsAndTalliesKeysAsStored) {
  const struct {
    std::uint64_t size;
    const char* band;
  } sizes[] = {{0, "zero"}, {1, "sub"}, {1023, "sub"}, {1024, "none"}};
  for (const auto& test_case : sizes) {
    SCOPED_TRACE(test_case.size);
    const CorruptSummary summary = summarize_corrupt_files({file_of("mp3", test_case.size)});
    EXPECT_EQ(summary.zero_byte_count, std::string_view(test_case.band) == "zero" ? 1u : 0u);
    EXPECT_EQ(summary.sub_1kb_count, std::string_view(test_case.band) == "sub" ? 1u : 0u);
  }

  const CorruptSummary summary = summarize_corrupt_files({
      file_of("mp4", 5, "music_video"),
      file_of("MP4", 7, "music_video"),
      file_of("mp4", 0, "music_video"),
      file_of("", 2000, "other"),
  });
  // The totals are 4 files, 1 of zero bytes, 2 under 1 KB (5 and 7) and 5+7+0+2000 = 2012 bytes.
  // Extension keys gain a leading dot and keep their case, so mp4 and MP4 are tallied apart, and
  // an empty extension is keyed "(no ext)".
  EXPECT_EQ(
      summary,
      (CorruptSummary{4, 1, 2, 2012, {{"music_video", 3}, {"other", 1}}, {{".mp4", 2}, {".MP4", 1}, {"(no ext)", 1}}}));
}

TEST_F(CorruptReportTest, ListsTheFlaggedFilesOfTheScanSmallestFirstThenByNameBytewise) {
  // fine.mp3 is not flagged and other-scan.mp3 belongs to s2, so neither may appear in the s1
  // report.
  store_scan("DJ", "s1",
             {row("1", "b.mp3", "mp3", 10), row("2", "B.mp3", "mp3", 10), row("3", "a.mp3", "mp3", 0),
              row("4", "big.mp3", "mp3", 2000), row("5", "fine.mp3", "mp3", 1, false)});
  store_scan("DJ", "s2", {row("6", "other-scan.mp3", "mp3", 0)});

  Result<CorruptReport> report = get_corrupt_report("s1", "DJ");
  ASSERT_OK(report);
  std::vector<std::string> order;
  for (const CorruptFile& file : report->files) order.push_back(file.filename);
  // a.mp3 is first at size 0. At size 10, "B.mp3" sorts before "b.mp3" because 'B' is 0x42 and 'b'
  // is 0x62. big.mp3 comes last, and the sizes sum to 10+10+0+2000 = 2020.
  EXPECT_EQ(order, (std::vector<std::string>{"a.mp3", "B.mp3", "b.mp3", "big.mp3"}));
  EXPECT_EQ(report->files[0], (CorruptFile{"3", "a.mp3", "a.mp3", "mp3", 0, "audio", "s1"}));
  EXPECT_EQ(report->summary.total_count, 4u);
  EXPECT_EQ(report->summary.total_size_bytes, 2020u);
}

TEST_F(CorruptReportTest, AnUnknownScanOrDriveGivesAnEmptyReport) {
  store_scan("DJ", "s1", {row("1", "a.mp3", "mp3", 0)});
  // Neither an unknown scan on a known drive nor a drive with no profile is an error; both give
  // the empty summary and file list.
  for (const char* drive : {"DJ", "Never Scanned"}) {
    SCOPED_TRACE(drive);
    Result<CorruptReport> report = get_corrupt_report("nope", drive);
    ASSERT_OK(report);
    EXPECT_EQ(json::write_compact(*report),
              R"({"summary":{"total_count":0,"zero_byte_count":0,"sub_1kb_count":0,"total_size_bytes":0,)"
              R"("by_type":{},"by_extension":{}},"files":[]})");
  }
}

TEST_F(CorruptReportTest, AnUnreadableRowFailsTheWholeReport) {
  store_scan("DJ", "s1", {row("1", "a.mp3", "mp3", 0), row("2", "b.mp3", "mp3", 5)});
  db::Connection db = open_file(profiles() / "DJ.db");
  // A negative size cannot be read as an unsigned size, and the whole report fails instead of
  // skipping that row.
  exec(db, "UPDATE media_files SET size_bytes = -5 WHERE id = '2'");
  EXPECT_ERR(get_corrupt_report("s1", "DJ"), "Row error: Integer -5 is out of range at index 4");
}

}  // namespace
}  // namespace velmaris::corrupt
