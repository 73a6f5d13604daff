/*
 * Tests check_gig_ready, which rates a stored scan through a fixed list of checks (corrupt files,
 * media content, drive size, scan freshness, folder structure, and karaoke variety only when
 * branded karaoke exists) and subtracts their deductions from 100. Each case starts from
 * healthy_row, changes one field, stores it under a fresh scan id through the GigTest fixture and
 * rates it with a clock fixed a quarter second past noon. The overall light and message follow the
 * score alone. The last cases break the database to show that failed counts come back as errors.
 */
#include "gigs/gig_readiness.h"

#include <fmt/chrono.h>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "core/json/codec.h"
#include "gig_test_fixture.h"

namespace velmaris::gigs {
namespace {

using namespace std::chrono_literals;

// Sizes are multiples of 2^30 bytes, so 50 * kGiB is shown as 50.0 GB.
constexpr std::uint64_t kGiB = std::uint64_t{1} << 30;
// The extra 250 ms keeps ages a fraction of a second off whole seconds, which the future-scan
// cases use to show hour counts truncating toward zero.
const TimePoint kNow = std::chrono::sys_days{std::chrono::year(2026) / 3 / 10} + 12h + 250ms;

std::string stamp(TimePoint time) {
  // Floors to whole seconds in the 'YYYY-MM-DD HH:MM:SS' form the freshness check parses; kNow -
  // 1h becomes 11:00:00 and drops the 250 ms.
  return fmt::format("{:%Y-%m-%d %H:%M:%S}", std::chrono::floor<std::chrono::seconds>(time));
}

// A scan with nothing to complain about but no karaoke: five Green checks.
db::ScanRow healthy_row() {
  db::ScanRow row;
  row.total_files = 320;
  // 100 GiB is above the 50 GiB line, and 200 + 101 playable files are above the 100-file line;
  // the 19 visual files are not counted as media.
  row.total_size_bytes = 100 * kGiB;
  row.music_video_count = 200;
  row.audio_count = 101;
  row.visual_count = 19;
  // One hour old, inside the 24-hour Green band.
  row.scanned_at = stamp(kNow - 1h);
  return row;
}

db::ScanFileRow file(std::string_view path, std::string_view filename, std::optional<std::string_view> brand = {}) {
  // A karaoke file row in which only path, name and brand vary: the folder check reads paths, the
  // variety check reads brands.
  return {.filename = filename, .path = path, .extension = "cdg", .media_type = "karaoke", .brand = brand};
}

class GigReadinessTest : public GigTest {
 protected:
  Result<GigReadiness> ready(const std::string& scan_id, const std::string& drive = "KJ") const {
    // Rates through the drive-name overload with the fixed clock.
    return check_gig_ready(scan_id, drive, clock_);
  }

  // Stores a new scan of "KJ" and rates it.
  Result<GigReadiness> store_and_rate(const db::ScanRow& row, const std::vector<db::ScanFileRow>& files = {}) {
    // A fresh id on every call keeps loop cases from sharing a scan row.
    const std::string scan_id = "s" + std::to_string(++scans_);
    store("KJ", scan_id, row, files);
    return ready(scan_id);
  }

  FixedClock clock_{kNow};
  int scans_ = 0;
};

// A compact 'name=status' list appended to failing assertions to show which checks cost points.
std::string statuses(const GigReadiness& readiness) {
  std::string text;
  for (const ReadinessCheck& check : readiness.checks)
    text += check.name + "=" + json::write_compact(check.status) + " ";
  return text;
}

// Each case compares one check in full and the total score, so the score is 100 minus that check's
// deduction. Bands: corrupt 1 to 5 Yellow and 6 up Red; media over 100 Green and 1 to 100 Yellow;
// size over 50 GiB Green and over 10 GiB Yellow; age under 24 h Green and under 168 h Yellow, with
// days shown as whole numbers.
TEST_F(GigReadinessTest, EachCheckAtItsBoundaries) {
  using R = ReadinessStatus;
  struct Case {
    const char* what;
    std::function<void(db::ScanRow&)> change;
    ReadinessCheck expected;
    std::uint32_t score;
  };
  const char* const kCorrupt = "Corrupt Files";
  const char* const kMedia = "Media Content";
  const char* const kSize = "Drive Size";
  const char* const kFresh = "Scan Freshness";
  const std::string quarantine = "Go to Corrupt Manager to quarantine these files";
  const std::string replace = "These files will cause playback errors. Quarantine or replace them immediately.";
  const std::string rescan = "Consider rescanning to catch any recent changes";
  const std::string stale = "Rescan this drive before the gig to ensure accuracy";
  // Deductions read off the scores: corrupt Yellow 10 and Red 25, media Yellow 15 and Red 50, size
  // Yellow 0 and Red 10, freshness Yellow 5 and Red 15, and an unreadable time Yellow 10. A future
  // scan time gives a negative age in hours, truncated toward zero. The T, fraction, Z and offset
  // variants all fail to parse.
  const Case cases[] = {
      {"no corrupt file",
       [](db::ScanRow&) {},
       {kCorrupt, R::kGreen, "No corrupt or zero-byte files detected", std::nullopt},
       100},
      {"1 corrupt",
       [](db::ScanRow& r) { r.corrupt_count = 1; },
       {kCorrupt, R::kYellow, "1 corrupt/suspect files found", quarantine},
       90},
      {"5 corrupt",
       [](db::ScanRow& r) { r.corrupt_count = 5; },
       {kCorrupt, R::kYellow, "5 corrupt/suspect files found", quarantine},
       90},
      {"6 corrupt",
       [](db::ScanRow& r) { r.corrupt_count = 6; },
       {kCorrupt, R::kRed, "6 corrupt/suspect files \u2014 FIX BEFORE GIG", replace},
       75},

      {"101 media",
       [](db::ScanRow&) {},
       {kMedia, R::kGreen, "301 playable media files", "Karaoke: 0 | Videos: 200 | Audio: 101"},
       100},
      {"100 media",
       [](db::ScanRow& r) { r.karaoke_count = 50, r.music_video_count = 0, r.audio_count = 50; },
       {kMedia, R::kYellow, "Only 100 media files \u2014 drive may be incomplete",
        "Karaoke: 50 | Videos: 0 | Audio: 50"},
       85},
      {"1 medium, visual files not counted",
       [](db::ScanRow& r) { r.music_video_count = 0, r.audio_count = 1, r.visual_count = 500; },
       {kMedia, R::kYellow, "Only 1 media files \u2014 drive may be incomplete", "Karaoke: 0 | Videos: 0 | Audio: 1"},
       85},
      {"no media",
       [](db::ScanRow& r) { r.music_video_count = 0, r.audio_count = 0; },
       {kMedia, R::kRed, "No playable media files found!",
        "This drive has no karaoke, video, or audio files. Wrong drive?"},
       50},

      {"just over 50 GB",
       [](db::ScanRow& r) { r.total_size_bytes = 50 * kGiB + 1; },
       {kSize, R::kGreen, "50.0 GB \u2014 good library size", std::nullopt},
       100},
      {"exactly 50 GB",
       [](db::ScanRow& r) { r.total_size_bytes = 50 * kGiB; },
       {kSize, R::kYellow, "50.0 GB \u2014 small library", "Consider syncing more content before the gig"},
       100},
      {"just over 10 GB",
       [](db::ScanRow& r) { r.total_size_bytes = 10 * kGiB + 1; },
       {kSize, R::kYellow, "10.0 GB \u2014 small library", "Consider syncing more content before the gig"},
       100},
      {"exactly 10 GB",
       [](db::ScanRow& r) { r.total_size_bytes = 10 * kGiB; },
       {kSize, R::kRed, "10.0 GB \u2014 very small. Missing content?",
        "This drive may not have enough songs for a full gig"},
       90},

      {"23 h 59 min",
       [](db::ScanRow& r) { r.scanned_at = stamp(kNow - 23h - 59min); },
       {kFresh, R::kGreen, "Scanned 23 hours ago \u2014 up to date", std::nullopt},
       100},
      {"24 h",
       [](db::ScanRow& r) { r.scanned_at = stamp(kNow - 24h); },
       {kFresh, R::kYellow, "Scanned 1 days ago", rescan},
       95},
      {"167 h 59 min",
       [](db::ScanRow& r) { r.scanned_at = stamp(kNow - 167h - 59min); },
       {kFresh, R::kYellow, "Scanned 6 days ago", rescan},
       95},
      {"168 h",
       [](db::ScanRow& r) { r.scanned_at = stamp(kNow - 168h); },
       {kFresh, R::kRed, "Scanned 7 days ago \u2014 STALE", stale},
       85},
      {"400 days",
       [](db::ScanRow& r) { r.scanned_at = stamp(kNow - 400 * 24h); },
       {kFresh, R::kRed, "Scanned 400 days ago \u2014 STALE", stale},
       85},
      {"2 h in the future",
       [](db::ScanRow& r) { r.scanned_at = stamp(kNow + 2h + 1s); },  // −7200.25 s
       {kFresh, R::kGreen, "Scanned -2 hours ago \u2014 up to date", std::nullopt},
       100},
      {"just under 2 h in the future: toward zero",
       [](db::ScanRow& r) { r.scanned_at = stamp(kNow + 2h); },  // −7199.75 s
       {kFresh, R::kGreen, "Scanned -1 hours ago \u2014 up to date", std::nullopt},
       100},
      {"a T between date and time",
       [](db::ScanRow& r) { r.scanned_at = "2026-03-10T11:00:00"; },
       {kFresh, R::kYellow, "Could not determine scan age", std::nullopt},
       90},
      {"a fraction of a second",
       [](db::ScanRow& r) { r.scanned_at = "2026-03-10 11:00:00.5"; },
       {kFresh, R::kYellow, "Could not determine scan age", std::nullopt},
       90},
      {"a zone suffix",
       [](db::ScanRow& r) { r.scanned_at = "2026-03-10 11:00:00Z"; },
       {kFresh, R::kYellow, "Could not determine scan age", std::nullopt},
       90},
      {"an offset",
       [](db::ScanRow& r) { r.scanned_at = "2026-03-10 11:00:00+00:00"; },
       {kFresh, R::kYellow, "Could not determine scan age", std::nullopt},
       90},
  };
  // Each case starts again from the healthy row, so only its own change costs points.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    db::ScanRow row = healthy_row();
    c.change(row);
    Result<GigReadiness> readiness = store_and_rate(row);
    ASSERT_OK(readiness);
    // Five checks, because healthy_row has no karaoke and so leaves out the variety check.
    ASSERT_EQ(readiness->checks.size(), 5u) << statuses(*readiness);
    const auto check = std::find_if(readiness->checks.begin(), readiness->checks.end(),
                                    [&](const ReadinessCheck& one) { return one.name == c.expected.name; });
    ASSERT_NE(check, readiness->checks.end());
    // Comparing JSON text checks name, status, message and details together, null details
    // included.
    EXPECT_EQ(json::write_compact(*check), json::write_compact(c.expected));
    EXPECT_EQ(readiness->score, c.score) << statuses(*readiness);
  }
}

// Five karaoke files with five distinct brands add the sixth check; 200 + 101 + 5 gives the 306
// media files, every check is Green, and the score is 100.
TEST_F(GigReadinessTest, ChecksComeInOrderAndSixGreensScoreOneHundred) {
  db::ScanRow row = healthy_row();
  row.karaoke_count = 5;
  store("KJ", "s1", row,
        {file("/m/a.cdg", "a.cdg", "SC"), file("/m/b.cdg", "b.cdg", "SF"), file("/m/c.cdg", "c.cdg", "ZM"),
         file("/m/d.cdg", "d.cdg", "PHM"), file("/m/e.cdg", "e.cdg", "CB")});
  Result<GigReadiness> readiness = ready("s1", "KJ");
  ASSERT_OK(readiness);
  EXPECT_EQ(
      json::write_compact(*readiness),
      R"({"drive_name":"KJ","scan_id":"s1","overall_status":"Green",)"
      R"("overall_message":"Drive is ziz-evare! No critical issues found.","checks":[)"
      R"({"name":"Corrupt Files","status":"Green","message":"No corrupt or zero-byte files detected","details":null},)"
      R"({"name":"Media Content","status":"Green","message":"306 playable media files",)"
      R"("details":"Karaoke: 5 | Videos: 200 | Audio: 101"},)"
      R"({"name":"Drive Size","status":"Green","message":"100.0 GB — good library size","details":null},)"
      R"({"name":"Scan Freshness","status":"Green","message":"Scanned 1 hours ago — up to date","details":null},)"
      R"({"name":"Folder Structure","status":"Green","message":"Clean folder structure — no naming issues",)"
      R"("details":null},)"
      R"({"name":"Karaoke Variety","status":"Green","message":"5 karaoke brands detected — good variety",)"
      R"("details":null}],)"
      R"("score":100,"total_files":320,"total_size_display":"100.0 GB","scanned_at":"2026-03-10 11:00:00"})");
}

TEST_F(GigReadinessTest, TheOverallLightFollowsTheScoreAlone) {
  using R = ReadinessStatus;
  struct Case {
    const char* what;
    std::function<void(db::ScanRow&)> change;
    std::uint32_t score;
    ReadinessStatus overall;
    const char* message;
  };
  const char* const kGreen = "Drive is ziz-evare! No critical issues found.";
  const char* const kYellow = "Drive is usable but has some issues to address.";
  const char* const kRed = "CRITICAL ISSUES \u2014 Fix before using at a gig!";
  const Case cases[] = {
      {"a red size check alone", [](db::ScanRow& r) { r.total_size_bytes = kGiB; }, 90, R::kGreen, kGreen},
      {"six corrupt files alone", [](db::ScanRow& r) { r.corrupt_count = 6; }, 75, R::kYellow, kYellow},
      {"85", [](db::ScanRow& r) { r.corrupt_count = 1, r.scanned_at = stamp(kNow - 24h); }, 85, R::kYellow, kYellow},
      {"60", [](db::ScanRow& r) { r.corrupt_count = 6, r.music_video_count = 0, r.audio_count = 100; }, 60, R::kYellow,
       kYellow},
      {"55",
       [](db::ScanRow& r) {
         r.corrupt_count = 6, r.music_video_count = 0, r.audio_count = 100, r.scanned_at = stamp(kNow - 48h);
       },
       55, R::kRed, kRed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    db::ScanRow row = healthy_row();
    c.change(row);
    Result<GigReadiness> readiness = store_and_rate(row);
    ASSERT_OK(readiness);
    EXPECT_EQ(readiness->score, c.score) << statuses(*readiness);
    EXPECT_EQ(readiness->overall_status, c.overall);
    EXPECT_EQ(readiness->overall_message, c.message);
  }
}

TEST_F(GigReadinessTest, DeductionsStopAtZero) {
  // A default row has no media counts, so the media check is Red as well, and with no karaoke
  // there are five checks.
  db::ScanRow row;
  row.corrupt_count = 6;
  row.total_size_bytes = 10 * kGiB;
  row.scanned_at = stamp(kNow - 8 * 24h);
  std::vector<std::string> paths;
  // Every path has a folder name ending in a space, so eleven distinct paths make the folder check
  // Red.
  for (int i = 0; i < 11; ++i) paths.push_back("/m/Folder " + std::to_string(i) + " /a.cdg");
  std::vector<db::ScanFileRow> files;
  for (const std::string& path : paths) files.push_back(file(path, "a.cdg"));
  store("KJ", "s1", row, files);
  Result<GigReadiness> readiness = ready("s1");
  ASSERT_OK(readiness);
  // 75 − 50 − 10 − 15 − 15 would be below zero.
  EXPECT_EQ(readiness->score, 0u);
  // At a score of zero the overall light is Red.
  EXPECT_EQ(readiness->overall_status, ReadinessStatus::kRed);
  EXPECT_EQ(readiness->overall_message, "CRITICAL ISSUES \u2014 Fix before using at a gig!");
  EXPECT_EQ(statuses(*readiness),
            "Corrupt Files=\"Red\" Media Content=\"Red\" Drive Size=\"Red\" Scan Freshness=\"Red\" "
            "Folder Structure=\"Red\" ");
  EXPECT_EQ(readiness->checks[4].message, "11 naming issues \u2014 may cause problems");
}

// The folder check counts distinct paths with a naming issue: a folder ending in a space, a double
// space, or a space before the extension; the same path twice counts once. Up to 10 is Yellow
// (−5), 11 or more Red (−15).
TEST_F(GigReadinessTest, NamingIssuesCountDistinctPaths) {
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, std::string>> files;  // path, file name
    ReadinessCheck expected;
    std::uint32_t score;
  };
  const std::string organize = "Check Organize view for details. May cause sorting issues in some DJ software.";
  const std::string significant = "Significant naming issues detected. Run Organize analysis for details.";
  // Builds count files whose paths differ only in the number formatted into form, so each one is a
  // distinct issue.
  auto numbered = [](int count, const std::string& form) {
    std::vector<std::pair<std::string, std::string>> files;
    for (int i = 0; i < count; ++i) files.emplace_back(fmt::format(fmt::runtime(form), i), "a.cdg");
    return files;
  };
  const Case cases[] = {
      {"clean names",
       {{"/m/A/a b.cdg", "a b.cdg"}, {"/m/A.B/c.cdg", "c.cdg"}},
       {"Folder Structure", ReadinessStatus::kGreen, "Clean folder structure \u2014 no naming issues", std::nullopt},
       100},
      {"a folder ending in a space, twice the same path",
       {{"/m/Hits /a.cdg", "a.cdg"}, {"/m/Hits /a.cdg", "a.cdg"}},
       {"Folder Structure", ReadinessStatus::kYellow, "1 folder/file naming issues", organize},
       95},
      {"a double space, a space before the extension",
       {{"/m/A  B/a.cdg", "a.cdg"}, {"/m/x/song .cdg", "song .cdg"}},
       {"Folder Structure", ReadinessStatus::kYellow, "2 folder/file naming issues", organize},
       95},
      {"10 paths",
       numbered(10, "/m/F{} /a.cdg"),
       {"Folder Structure", ReadinessStatus::kYellow, "10 folder/file naming issues", organize},
       95},
      {"11 paths",
       numbered(11, "/m/F{} /a.cdg"),
       {"Folder Structure", ReadinessStatus::kRed, "11 naming issues \u2014 may cause problems", significant},
       85},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<db::ScanFileRow> files;
    for (const auto& [path, name] : c.files) files.push_back(file(path, name));
    Result<GigReadiness> readiness = store_and_rate(healthy_row(), files);
    ASSERT_OK(readiness);
    ASSERT_EQ(readiness->checks.size(), 5u);
    // checks[4] is the folder check, the last of five when there is no karaoke.
    EXPECT_EQ(json::write_compact(readiness->checks[4]), json::write_compact(c.expected));
    EXPECT_EQ(readiness->score, c.score);
  }
}

// The variety check appears only when the scan row counts karaoke and at least one file has a
// non-empty brand. Brands are counted case-sensitively, so 'sc' and 'SC' make five. Fewer than
// five is Yellow but costs nothing, so every score stays 100.
TEST_F(GigReadinessTest, KaraokeVarietyOnlyForKaraokeWithBrands) {
  struct Case {
    const char* what;
    std::uint64_t karaoke_count;
    std::vector<std::optional<std::string_view>> brands;  // one file each
    std::optional<ReadinessCheck> expected;
  };
  const std::string more = "Consider adding content from more manufacturers";
  const Case cases[] = {
      {"karaoke without brands", 3, {std::nullopt, "", std::nullopt}, std::nullopt},
      {"brands but no karaoke in the scan row", 0, {"SC", "SF"}, std::nullopt},
      {"one brand, empty and missing ones aside",
       4,
       {"SC", "SC", "", std::nullopt},
       ReadinessCheck{"Karaoke Variety", ReadinessStatus::kYellow, "Only 1 karaoke brand(s) \u2014 limited selection",
                      more}},
      {"four brands",
       4,
       {"SC", "SF", "ZM", "PHM"},
       ReadinessCheck{"Karaoke Variety", ReadinessStatus::kYellow, "Only 4 karaoke brand(s) \u2014 limited selection",
                      more}},
      {"five brands, letter case apart",
       5,
       {"SC", "SF", "ZM", "PHM", "sc"},
       ReadinessCheck{"Karaoke Variety", ReadinessStatus::kGreen, "5 karaoke brands detected \u2014 good variety",
                      std::nullopt}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    db::ScanRow row = healthy_row();
    row.karaoke_count = c.karaoke_count;
    std::vector<std::string> paths;
    // Paths differ only by index and have no naming issue, so the folder check stays Green.
    for (std::size_t i = 0; i < c.brands.size(); ++i) paths.push_back("/m/" + std::to_string(i) + ".cdg");
    std::vector<db::ScanFileRow> files;
    for (std::size_t i = 0; i < c.brands.size(); ++i) files.push_back(file(paths[i], "x.cdg", c.brands[i]));
    Result<GigReadiness> readiness = store_and_rate(row, files);
    ASSERT_OK(readiness);
    ASSERT_EQ(readiness->checks.size(), c.expected ? 6u : 5u) << statuses(*readiness);
    if (c.expected) {
      EXPECT_EQ(json::write_compact(readiness->checks[5]), json::write_compact(*c.expected));
    }
    EXPECT_EQ(readiness->score, 100u);
  }
}

// Summary fields echo the stored scan row: drive name and scanned_at are rewritten in the database
// before rating and come back unchanged, even though 'yesterday' cannot be parsed. Sizes show in
// GB with one decimal below 1000 GiB and in TB from there: 999.9 GB, 1.0 TB, 0.0 GB.
TEST_F(GigReadinessTest, SummaryFieldsComeFromTheScanRow) {
  struct Case {
    std::uint64_t bytes;
    const char* display;
  };
  const Case cases[] = {{9999 * kGiB / 10, "999.9 GB"}, {1000 * kGiB, "1.0 TB"}, {0, "0.0 GB"}};
  int scan = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.display);
    db::ScanRow row = healthy_row();
    row.total_size_bytes = c.bytes;
    const std::string scan_id = "s" + std::to_string(++scan);
    store("Gig Drive", scan_id, row);
    // The row's drive name, whatever name opened the database.
    {
      db::Connection db = open_drive("Gig Drive");
      exec(db, "UPDATE scans SET drive_name = 'Renamed', scanned_at = 'yesterday' WHERE id = '" + scan_id + "'");
    }
    Result<GigReadiness> readiness = ready(scan_id, "Gig Drive");
    ASSERT_OK(readiness);
    EXPECT_EQ(readiness->drive_name, "Renamed");
    EXPECT_EQ(readiness->scan_id, scan_id);
    EXPECT_EQ(readiness->total_files, 320u);
    EXPECT_EQ(readiness->total_size_display, c.display);
    EXPECT_EQ(readiness->scanned_at, "yesterday");
  }
}

// A missing scan, a drive never scanned and a row whose corrupt_count is out of range all come
// back as 'Profile not found' with the underlying reason appended.
TEST_F(GigReadinessTest, AScanRowThatCannotBeReadIsProfileNotFound) {
  store("KJ", "s1", healthy_row());
  EXPECT_ERR(ready("nope"), "Profile not found: Query returned no rows");
  EXPECT_ERR(ready("s1", "Never Scanned"), "Profile not found: Query returned no rows");
  {
    db::Connection db = open_drive("KJ");
    exec(db, "UPDATE scans SET corrupt_count = -1 WHERE id = 's1'");
  }
  EXPECT_ERR(ready("s1"), "Profile not found: Integer -1 is out of range at index 10");
}

// A count query that fails must fail the whole rating rather than pass as zero issues, whether the
// path column is dropped or breaks while read or the brand column breaks while read. Dropping the
// brand column alone is no error: rating succeeds, just without the variety check.
TEST_F(GigReadinessTest, AFailedCountIsAQueryErrorNeverAPass) {
  db::ScanRow row = healthy_row();
  row.karaoke_count = 2;
  store("KJ", "s1", row, {file("/m/a.cdg", "a.cdg", "SC"), file("/m/b.cdg", "b.cdg", "SF")});
  struct Case {
    const char* what;
    std::function<void(db::Connection&)> break_it;
    const char* error;  // nullptr: no error, and no variety check
  };
  const Case cases[] = {
      {"naming issues not prepared", [](db::Connection& db) { drop_column(db, "path"); },
       "Query error: no such column: path"},
      {"naming issues failing while counted", [](db::Connection& db) { fail_reading(db, "path"); },
       "Query error: integer overflow"},
      {"brands failing while counted", [](db::Connection& db) { fail_reading(db, "brand"); },
       "Query error: integer overflow"},
      {"brands not prepared", [](db::Connection& db) { drop_column(db, "brand"); }, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    db::Connection db = open_drive("KJ");
    c.break_it(db);
    // Rates through the connection overload, so the broken database is the one read.
    Result<GigReadiness> readiness = check_gig_ready(db, "s1", clock_);
    if (c.error != nullptr) {
      EXPECT_ERR(readiness, c.error);
      continue;
    }
    ASSERT_OK(readiness);
    EXPECT_EQ(readiness->checks.size(), 5u) << statuses(*readiness);
  }
}

}  // namespace
}  // namespace velmaris::gigs
