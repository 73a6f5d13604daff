/*
 * Tests assess_insurance and generate_insurance_report. assess_insurance turns per-type file
 * counts and a total size into an estimated value, replacement hours, a risk level and message, a
 * size display, a per-type breakdown and recommendations. generate_insurance_report reads those
 * figures for one scan from a drive's profile database. The pure cases fix each threshold at its
 * edge and the rounding of every stored or shown number. The database cases store scans through
 * ScanWriter in a fresh HOME, then check what the report reads back and how unreadable rows fail.
 */
#include "profiles/insurance_report.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "core/json/codec.h"
#include "db/profile_test_fixture.h"
#include "support/assert_ok.h"

namespace velmaris::profiles {
namespace {

using namespace std::chrono_literals;

// Sizes count binary gigabytes: the GB and TB display and the 500 and 1000 GiB risk edges are all
// multiples of 2^30 bytes.
constexpr std::uint64_t kGiB = std::uint64_t{1} << 30;
// The half second checks that generated_at keeps milliseconds.
const TimePoint kNow =
    TimePoint(std::chrono::sys_days(std::chrono::year(2026) / 3 / 5).time_since_epoch() + 9h + 15min + 56s + 500ms);

// Per-type counts in price-table order: karaoke, music video, audio, visual, other.
InsuranceFigures figures_of(std::array<std::uint64_t, 5> counts, std::uint64_t size_bytes = 0) {
  // total_files is always the sum of the five counts, so no case can set it inconsistently.
  // Per-type sizes stay zero unless a test fills them.
  InsuranceFigures figures;
  figures.counts = counts;
  for (std::uint64_t count : counts) figures.total_files += count;
  figures.total_size_bytes = size_bytes;
  return figures;
}

// The texts are listed in the order reports give them. The clone and keep lines appear in every
// report checked here.
const std::string kBackup = "Maintain at least one verified backup copy of this drive";
const std::string kOffsite = "Consider off-site backup (cloud or second physical location)";
const std::string kKaraoke = "Large karaoke library \u2014 use Velmaris Compare to verify backup accuracy";
const std::string kHealth = "Run Drive Health Monitor regularly to catch failing drives early";
const std::string kClone = "Use Clone Validator after every drive clone to confirm 100% match";
const std::string kKeep = "Keep this insurance report for your records";
const std::string kLowMessage = "LOW: Small library. Replacement would be manageable but still worth backing up.";

// The cases fit these prices per file: karaoke 0.3, music video 1.5, audio 1.0, visual 0.1, other
// 0.05. A value above 1000, 5000 or 10000 moves the level to Medium, High or Critical.
// Independently, a size above 500 GiB lifts the level to at least High, and a size above 1000 GiB
// lifts it to Critical.
TEST(AssessInsuranceTest, RiskBandsHoldAtTheirEdges) {
  struct Case {
    const char* name;
    InsuranceFigures figures;
    RiskLevel level;
    std::string message;
  };
  // The dollar figure in a message has no decimals and rounds ties to even. For example, 1003
  // music videos at 1.5 give 1504.5, shown as $1504, while 1001 give 1501.5, shown as $1502.
  const Case cases[] = {
      {"empty scan", figures_of({0, 0, 0, 0, 0}), RiskLevel::kLow, kLowMessage},
      {"V = 1000 exactly stays Low", figures_of({0, 0, 0, 10000, 0}), RiskLevel::kLow, kLowMessage},
      {"V = 1000.1 is Medium", figures_of({0, 0, 0, 10001, 0}), RiskLevel::kMedium,
       "MEDIUM: $1000 in content. A backup would save significant time and money if this drive fails."},
      {"2000 music videos", figures_of({0, 2000, 0, 0, 0}), RiskLevel::kMedium,
       "MEDIUM: $3000 in content. A backup would save significant time and money if this drive fails."},
      {"V = 1504.5 written ties to even", figures_of({0, 1003, 0, 0, 0}), RiskLevel::kMedium,
       "MEDIUM: $1504 in content. A backup would save significant time and money if this drive fails."},
      {"V = 1501.5 written ties to even", figures_of({0, 1001, 0, 0, 0}), RiskLevel::kMedium,
       "MEDIUM: $1502 in content. A backup would save significant time and money if this drive fails."},
      {"V = 5000 exactly stays Medium", figures_of({0, 0, 0, 50000, 0}), RiskLevel::kMedium,
       "MEDIUM: $5000 in content. A backup would save significant time and money if this drive fails."},
      {"V = 5000.1 is High", figures_of({0, 0, 0, 50001, 0}), RiskLevel::kHigh,
       "HIGH RISK: $5000 in content at risk. Strongly recommend maintaining a verified backup."},
      {"V = 10000 exactly stays High", figures_of({0, 0, 0, 100000, 0}), RiskLevel::kHigh,
       "HIGH RISK: $10000 in content at risk. Strongly recommend maintaining a verified backup."},
      {"V = 10000.1 is Critical", figures_of({0, 0, 0, 100001, 0}), RiskLevel::kCritical,
       "CRITICAL: This drive contains $10000 in content. A drive failure would be devastating. Immediate backup "
       "required."},
      {"500 GiB exactly stays Low", figures_of({1, 0, 0, 0, 0}, 500 * kGiB), RiskLevel::kLow, kLowMessage},
      {"500 GiB and a byte is High", figures_of({1, 0, 0, 0, 0}, 500 * kGiB + 1), RiskLevel::kHigh,
       "HIGH RISK: $0 in content at risk. Strongly recommend maintaining a verified backup."},
      {"1000 GiB exactly is High", figures_of({0, 0, 0, 0, 0}, 1000 * kGiB), RiskLevel::kHigh,
       "HIGH RISK: $0 in content at risk. Strongly recommend maintaining a verified backup."},
      {"1001 GiB is Critical", figures_of({0, 0, 10, 0, 0}, 1001 * kGiB), RiskLevel::kCritical,
       "CRITICAL: This drive contains $10 in content. A drive failure would be devastating. Immediate backup "
       "required."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const InsuranceReport report = assess_insurance("DJ", "s1", c.figures, kNow);
    EXPECT_EQ(report.risk_level, c.level);
    EXPECT_EQ(report.risk_message, c.message);
  }
}

// Each extra recommendation needs its figure to strictly exceed its threshold. A value above 500
// adds the backup copy and above 2000 adds off-site. More than 10000 karaoke tracks adds karaoke
// advice, and more than 50000 files in total adds health advice. For instance, 1334 music videos
// at 1.5 give 2001.
TEST(AssessInsuranceTest, RecommendationsFollowTheirThresholds) {
  struct Case {
    const char* name;
    InsuranceFigures figures;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {"empty scan", figures_of({0, 0, 0, 0, 0}), {kClone, kKeep}},
      {"V = 500 exactly adds nothing", figures_of({0, 0, 0, 0, 10000}), {kClone, kKeep}},
      {"V = 500.05 adds the backup copy", figures_of({0, 0, 0, 0, 10001}), {kBackup, kClone, kKeep}},
      {"V = 2000 exactly has no off-site", figures_of({0, 0, 0, 20000, 0}), {kBackup, kClone, kKeep}},
      {"V = 2001 adds off-site", figures_of({0, 1334, 0, 0, 0}), {kBackup, kOffsite, kClone, kKeep}},
      {"2000 music videos", figures_of({0, 2000, 0, 0, 0}), {kBackup, kOffsite, kClone, kKeep}},
      {"10000 karaoke adds no karaoke advice", figures_of({10000, 0, 0, 0, 0}), {kBackup, kOffsite, kClone, kKeep}},
      {"10001 karaoke adds it", figures_of({10001, 0, 0, 0, 0}), {kBackup, kOffsite, kKaraoke, kClone, kKeep}},
      {"50000 files add no health advice", figures_of({0, 0, 0, 0, 50000}), {kBackup, kOffsite, kClone, kKeep}},
      {"50001 files add it", figures_of({0, 0, 0, 0, 50001}), {kBackup, kOffsite, kHealth, kClone, kKeep}},
      {"all six", figures_of({20000, 0, 0, 0, 40000}), {kBackup, kOffsite, kKaraoke, kHealth, kClone, kKeep}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(assess_insurance("DJ", "s1", c.figures, kNow).recommendations, c.expected);
  }
}

// The unit switches on the raw byte count, not the rounded figure. One byte under 1000 GiB still
// shows 1000.0 GB, while 1000 GiB is divided by 1024 and shows 1.0 TB.
TEST(AssessInsuranceTest, SizeDisplaySwitchesToTerabytesAtOneThousandGigabytes) {
  struct Case {
    std::uint64_t bytes;
    const char* display;
  };
  // One decimal is shown, with ties going to even: 0.25 shows 0.2 and 1.25 TB shows 1.2.
  const Case cases[] = {
      {0, "0.0 GB"},
      {10 * kGiB, "10.0 GB"},
      {kGiB / 4, "0.2 GB"},      // 0.25: a tie, to even
      {kGiB / 4 * 3, "0.8 GB"},  // 0.75: a tie, to even
      {static_cast<std::uint64_t>(999.96 * static_cast<double>(kGiB)), "1000.0 GB"},
      {1000 * kGiB - 1, "1000.0 GB"},
      {1000 * kGiB, "1.0 TB"},
      {1024 * kGiB, "1.0 TB"},
      {1280 * kGiB, "1.2 TB"},  // 1.25: a tie, to even
      {1536 * kGiB, "1.5 TB"},
      {std::uint64_t{1} << 50, "1024.0 TB"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    EXPECT_EQ(assess_insurance("DJ", "s1", figures_of({0, 0, 0, 0, 0}, c.bytes), kNow).total_size_display, c.display);
  }
}

// Unlike the display, the stored value rounds to cents and hours round to one decimal, with ties
// away from zero. The cases fit 120 files per hour: 30 files give 0.25, stored as 0.3.
TEST(AssessInsuranceTest, StoredValuesAreRoundedHalfAwayFromZero) {
  struct Case {
    std::uint64_t visual_files;
    double value;
    double hours;
  };
  const Case cases[] = {
      {3, 0.3, 0.0},     // 0.1 × 3 is 0.30000000000000004 before rounding to cents
      {30, 3.0, 0.3},    // 0.25 h: a tie, away from zero
      {90, 9.0, 0.8},    // 0.75 h
      {100, 10.0, 0.8},  // 0.8333 h
      {120, 12.0, 1.0}, {100001, 10000.1, 833.3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.visual_files);
    const InsuranceReport report = assess_insurance("DJ", "s1", figures_of({0, 0, 0, c.visual_files, 0}), kNow);
    EXPECT_EQ(report.estimated_value_usd, c.value);
    EXPECT_EQ(report.replacement_hours, c.hours);
  }
}

// Types with no files get no line, and the rest follow price-table order. Each line carries its
// count, size, value, price and a notes text built from the price.
TEST(AssessInsuranceTest, BreakdownListsTypesWithFilesInPriceOrder) {
  InsuranceFigures figures = figures_of({0, 3, 0, 7, 2});
  // sizes is indexed like counts, so 300 bytes belong to the three music videos.
  figures.sizes = {0, 300, 0, 700, 200};
  const InsuranceReport report = assess_insurance("DJ", "s1", figures, kNow);
  ASSERT_EQ(report.breakdown.size(), 3u);
  const std::string expected[] = {
      R"({"media_type":"Music Videos","file_count":3,"size_bytes":300,"estimated_value_usd":4.5,)"
      R"("price_per_file":1.5,"notes":"$1.50/file avg replacement cost"})",
      R"({"media_type":"Visual Assets","file_count":7,"size_bytes":700,"estimated_value_usd":0.7,)"
      R"("price_per_file":0.1,"notes":"$0.10/file avg replacement cost"})",
      R"({"media_type":"Other Files","file_count":2,"size_bytes":200,"estimated_value_usd":0.1,)"
      R"("price_per_file":0.05,"notes":"$0.05/file avg replacement cost"})",
  };
  // The last check shows the total is rounded once from the raw sum of line values, not summed
  // from rounded lines.
  for (std::size_t line = 0; line < 3; ++line) EXPECT_EQ(json::write_compact(report.breakdown[line]), expected[line]);
  // 4.5 + 0.7000000000000001 + 0.1: the total is rounded from the sum.
  EXPECT_EQ(report.estimated_value_usd, 5.3);
}

// Stores a scan with the given row and files, through the writer.
class GenerateInsuranceReportTest : public db::ProfileTest {
 protected:
  // Opens the drive's profile database by its name, adds each file, then commits the scan row. A
  // failing step records a fatal failure and returns from this helper only.
  static void store(const std::string& drive_name, const std::string& scan_id, const db::ScanRow& row,
                    const std::vector<db::ScanFileRow>& files) {
    Result<db::Connection> db = db::open_profile_db(drive_name);
    ASSERT_OK(db);
    Result<db::ScanWriter> writer = db::ScanWriter::begin(*db, scan_id);
    ASSERT_OK(writer);
    for (const db::ScanFileRow& file : files) ASSERT_OK(writer->add_file(file));
    ASSERT_OK(writer->commit(row));
  }

  // path repeats filename and the extension is always mp3. Only media_type and size differ between
  // files.
  static db::ScanFileRow file(std::string_view name, std::string_view media_type, std::uint64_t size) {
    db::ScanFileRow row;
    row.filename = name;
    row.path = name;
    row.extension = "mp3";
    row.media_type = media_type;
    row.size_bytes = size;
    return row;
  }

  FixedClock clock_{kNow};
};

// Breakdown counts come from the scan row, and sizes from the file rows. 100 karaoke tracks of
// 1000 bytes sum to 100000 and are worth 30.0, and 100 files take 0.833 hours, stored as 0.8.
TEST_F(GenerateInsuranceReportTest, HundredKaraokeTracksGiveTheWholeRecord) {
  db::ScanRow row{.drive_name = "KJ Drive", .drive_path = "/media/KJ Drive"};
  row.total_files = 100;
  row.total_size_bytes = 10 * kGiB;
  row.karaoke_count = 100;
  std::vector<db::ScanFileRow> files;
  std::vector<std::string> names;
  for (int i = 0; i < 100; ++i) names.push_back("track" + std::to_string(i) + ".mp3");
  for (const std::string& name : names) files.push_back(file(name, "karaoke", 1000));
  files.push_back(file("ignored.mp4", "music_video", 5));  // no count in the row: no line
  store("KJ Drive", "scan-1", row, files);

  Result<InsuranceReport> report = generate_insurance_report("scan-1", "KJ Drive", clock_);
  ASSERT_OK(report);
  EXPECT_EQ(json::write_compact(*report),
            R"({"drive_name":"KJ Drive","scan_id":"scan-1","total_files":100,"total_size_bytes":10737418240,)"
            R"("total_size_display":"10.0 GB","estimated_value_usd":30.0,"replacement_hours":0.8,"breakdown":[)"
            R"({"media_type":"Karaoke Tracks","file_count":100,"size_bytes":100000,"estimated_value_usd":30.0,)"
            R"("price_per_file":0.3,"notes":"$0.30/file avg replacement cost"}],"risk_level":"Low",)"
            R"("risk_message":"LOW: Small library. Replacement would be manageable but still worth backing up.",)"
            R"("recommendations":["Use Clone Validator after every drive clone to confirm 100% match",)"
            R"("Keep this insurance report for your records"],"generated_at":"2026-03-05T09:15:56.500+00:00"})");
}

// Two scans share the database. Only the requested scan's rows are summed, so audio is 10 + 20 =
// 30 and the old scan's 999 bytes are left out.
TEST_F(GenerateInsuranceReportTest, SizesAreSummedPerTypeOfThisScanOnly) {
  db::ScanRow row{.drive_name = "DJ", .drive_path = "/media/DJ"};
  row.total_files = 5;
  row.audio_count = 2;
  row.visual_count = 2;
  row.other_count = 1;
  store("DJ", "old", row, {file("old.mp3", "audio", 999)});
  store("DJ", "new", row, {file("a.mp3", "audio", 10), file("b.mp3", "audio", 20), file("c.jpg", "visual", 7)});

  Result<InsuranceReport> report = generate_insurance_report("new", "DJ", clock_);
  ASSERT_OK(report);
  ASSERT_EQ(report->breakdown.size(), 3u);
  EXPECT_EQ(report->breakdown[0].media_type, "Audio Files");
  EXPECT_EQ(report->breakdown[0].size_bytes, 30u);
  EXPECT_EQ(report->breakdown[1].media_type, "Visual Assets");
  EXPECT_EQ(report->breakdown[1].size_bytes, 7u);
  // Counted in the scan row but without file rows: a line of size 0.
  EXPECT_EQ(report->breakdown[2].media_type, "Other Files");
  EXPECT_EQ(report->breakdown[2].size_bytes, 0u);
}

TEST_F(GenerateInsuranceReportTest, ScanIdIsBoundNotSpliced) {
  store("DJ", "s1", db::ScanRow{.drive_name = "DJ", .drive_path = "/media/DJ"}, {});
  // This id would match any row if pasted into the query text. Finding no scan shows it is passed
  // as a bound value.
  EXPECT_ERR(generate_insurance_report("x' OR '1'='1", "DJ", clock_), "Scan not found: Query returned no rows");
}

TEST_F(GenerateInsuranceReportTest, UnreadableScanRowsFail) {
  store("DJ", "s1", db::ScanRow{.drive_name = "DJ", .drive_path = "/media/DJ"}, {});
  EXPECT_ERR(generate_insurance_report("nope", "DJ", clock_), "Scan not found: Query returned no rows");

  // A drive never scanned: its database is created, empty, and stays.
  EXPECT_ERR(generate_insurance_report("s1", "Elsewhere", clock_), "Scan not found: Query returned no rows");
  EXPECT_TRUE(std::filesystem::exists(profiles() / "Elsewhere.db"));

  struct Case {
    const char* update;
    const char* error;
  };
  // Each update puts a negative number, a real or text into a count column. The error keeps the
  // Scan not found prefix and appends the database layer's message with the column index.
  const Case cases[] = {
      {"UPDATE scans SET karaoke_count = -1", "Scan not found: Integer -1 is out of range at index 2"},
      {"UPDATE scans SET other_count = 1.5", "Scan not found: Invalid column type Real at index: 6, name: other_count"},
      {"UPDATE scans SET total_files = 'many'",
       "Scan not found: Invalid column type Text at index: 0, name: total_files"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.update);
    store("Bad", "s1", db::ScanRow{.drive_name = "Bad", .drive_path = "/media/Bad"}, {});
    db::Connection db = open_file(profiles() / "Bad.db");
    exec(db, c.update);
    EXPECT_ERR(generate_insurance_report("s1", "Bad", clock_), c.error);
    // Emptying scans lets the next case store s1 afresh in the same Bad database.
    exec(db, "DELETE FROM scans");
  }
}

// A negative size in one type makes that type's sum unreadable. The report still succeeds, giving
// that line size 0 while the other type keeps its sum.
TEST_F(GenerateInsuranceReportTest, AFailingSizeSumGivesSizeZero) {
  db::ScanRow row{.drive_name = "DJ", .drive_path = "/media/DJ"};
  row.total_files = 2;
  row.audio_count = 1;
  row.visual_count = 1;
  store("DJ", "s1", row, {file("a.mp3", "audio", 10), file("b.jpg", "visual", 5)});
  db::Connection db = open_file(profiles() / "DJ.db");
  exec(db, "UPDATE media_files SET size_bytes = -100 WHERE media_type = 'audio'");

  Result<InsuranceReport> report = generate_insurance_report("s1", "DJ", clock_);
  ASSERT_OK(report);
  ASSERT_EQ(report->breakdown.size(), 2u);
  EXPECT_EQ(report->breakdown[0].size_bytes, 0u);
  EXPECT_EQ(report->breakdown[1].size_bytes, 5u);
}

}  // namespace
}  // namespace velmaris::profiles
