/*
 * Tests brand health on two levels: assess_brand_health and rate_brand take brand groups directly,
 * pinning the JSON shape, rating bands and advice thresholds, while analyze_brand_health reads a
 * stored scan's karaoke files through the GigTest fixture and groups them. Groups named 'Unknown'
 * or with empty text count as unbranded; any other text, including lower-case 'unknown', is a
 * brand. The last cases break the drive's database to check that read failures come back as errors
 * rather than partial reports.
 */
#include "gigs/brand_health.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/json/codec.h"
#include "gig_test_fixture.h"

namespace velmaris::gigs {
namespace {

// Advice texts the cases expect verbatim; the helpers below build the two texts that carry
// numbers.
const std::string kLimited =
    "Limited brand variety. Consider adding tracks from more manufacturers for wider song selection.";
const std::string kHeavy =
    "Library is heavily weighted toward one brand. Diversifying reduces risk if licensing changes.";

std::string unbranded_advice(int percent) {
  return std::to_string(percent) +
         "% of karaoke files have no brand detected. These may be custom rips or unnamed downloads.";
}

std::string weak_advice(const std::string& brand, int count) {
  return brand + ": Only " + std::to_string(count) + " tracks. Consider expanding this brand's catalog.";
}

// 1545 files in all: A's 1200 is 77.7%, so it rates Excellent and brings the heavy-weight advice.
// B's 40 and C's 5 both rate Weak, but only B, with more than 10 files, gets advice and is the
// weakest. Unknown's 300 is 19.4%, too low for unbranded advice.
TEST(AssessBrandHealthTest, RatesSharesAndAdvisesOnALibrary) {
  const BrandHealth health =
      assess_brand_health("KJ", "s1", {{"A", 1200, 9000}, {"Unknown", 300, 10}, {"B", 40, 400}, {"C", 5, 50}});
  EXPECT_EQ(json::write_compact(health),
            R"({"drive_name":"KJ","scan_id":"s1","total_karaoke_files":1545,"total_brands_detected":3,"brands":[)"
            R"({"brand":"A","file_count":1200,"total_bytes":9000,"percentage_of_library":77.7,)"
            R"("quality_rating":"Excellent"},)"
            R"({"brand":"B","file_count":40,"total_bytes":400,"percentage_of_library":2.6,"quality_rating":"Weak"},)"
            R"({"brand":"C","file_count":5,"total_bytes":50,"percentage_of_library":0.3,"quality_rating":"Weak"}],)"
            R"("unbranded_count":300,"top_brand":"A","weakest_brand":"B","recommendations":[)"
            R"("B: Only 40 tracks. Consider expanding this brand's catalog.",)"
            R"("Library is heavily weighted toward one brand. Diversifying reduces risk if licensing changes."]})");
}

// Fifty files, all unbranded: the empty-text group joins 'Unknown', no brand is listed, and the
// advice is limited variety plus 100% unbranded.
TEST(AssessBrandHealthTest, UnbrandedFilesAlone) {
  const BrandHealth health = assess_brand_health("KJ", "s1", {{"Unknown", 45, 1}, {"", 5, 1}});
  EXPECT_EQ(health.total_karaoke_files, 50u);
  EXPECT_EQ(health.unbranded_count, 50u);
  EXPECT_TRUE(health.brands.empty());
  EXPECT_EQ(health.total_brands_detected, 0u);
  EXPECT_EQ(health.top_brand, std::nullopt);
  EXPECT_EQ(health.weakest_brand, std::nullopt);
  EXPECT_EQ(health.recommendations, (std::vector<std::string>{kLimited, unbranded_advice(100)}));
}

// With no files at all, the no-karaoke message is the only advice, and top and weakest serialize
// as null.
TEST(AssessBrandHealthTest, NoKaraokeHasOneRecommendation) {
  const BrandHealth health = assess_brand_health("KJ", "s1", {});
  EXPECT_EQ(json::write_compact(health),
            R"({"drive_name":"KJ","scan_id":"s1","total_karaoke_files":0,"total_brands_detected":0,"brands":[],)"
            R"("unbranded_count":0,"top_brand":null,"weakest_brand":null,)"
            R"("recommendations":["No karaoke files detected on this drive."]})");
}

// Bands: 1000 and up Excellent, 500 to 999 Good, 100 to 499 Fair, below 100 Weak.
TEST(AssessBrandHealthTest, RatingBoundaries) {
  const std::pair<std::uint64_t, QualityRating> cases[] = {
      {1000, QualityRating::kExcellent}, {999, QualityRating::kGood}, {500, QualityRating::kGood},
      {499, QualityRating::kFair},       {100, QualityRating::kFair}, {99, QualityRating::kWeak},
      {1, QualityRating::kWeak},
  };
  for (const auto& [count, rating] : cases) {
    SCOPED_TRACE(count);
    EXPECT_EQ(rate_brand(count), rating);
  }
}

TEST(AssessBrandHealthTest, AdviceThresholds) {
  struct Case {
    const char* what;
    std::vector<BrandGroup> groups;
    std::vector<std::string> advice;
    std::optional<std::string> weakest;
  };
  // Three big brands keep the variety and weight advice out of the way.
  auto with_big_three = [](std::vector<BrandGroup> more) {
    std::vector<BrandGroup> groups = {{"X", 1000, 0}, {"Y", 1000, 0}, {"Z", 1000, 0}};
    groups.insert(groups.end(), more.begin(), more.end());
    return groups;
  };
  // Advice comes in a fixed order: limited variety for fewer than three brands, unbranded share
  // above 25%, one line per Weak brand over 10 files, then heavy weight for a brand above half of
  // all files. The weakest is the smallest count among brands over 10 files, the last listed on a
  // tie. In the last case, 40 of 100 unbranded gives 40%.
  const Case cases[] = {
      {"a Weak brand of 10 files gets no advice and is not the weakest", with_big_three({{"W", 10, 0}}), {}, "Z"},
      {"a Weak brand of 11 does, and is", with_big_three({{"W", 11, 0}}), {weak_advice("W", 11)}, "W"},
      {"the weakest is the last of equal counts",
       with_big_three({{"V", 11, 0}, {"W", 11, 0}}),
       {weak_advice("V", 11), weak_advice("W", 11)},
       "W"},
      {"25 of 100 unbranded: no advice of its own",
       {{"A", 75, 0}, {"Unknown", 25, 0}},
       {kLimited, weak_advice("A", 75), kHeavy},
       "A"},
      {"26 of 101 unbranded: advice with 26, in its place",
       {{"A", 75, 0}, {"Unknown", 26, 0}},
       {kLimited, unbranded_advice(26), weak_advice("A", 75), kHeavy},
       "A"},
      {"3 of 8 unbranded: 37.5 rounds up",
       {{"A", 2, 0}, {"B", 2, 0}, {"C", 1, 0}, {"Unknown", 3, 0}},
       {unbranded_advice(38)},
       std::nullopt},
      {"a brand with exactly half is not heavy", {{"A", 500, 0}, {"B", 250, 0}, {"C", 250, 0}}, {}, "C"},
      {"one file more is", {{"A", 501, 0}, {"B", 250, 0}, {"C", 250, 0}}, {kHeavy}, "C"},
      {"\"unknown\" in lower case is a brand, the empty text is not",
       {{"unknown", 60, 0}, {"", 30, 0}, {"Unknown", 10, 0}},
       {kLimited, unbranded_advice(40), weak_advice("unknown", 60), kHeavy},
       "unknown"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const BrandHealth health = assess_brand_health("KJ", "s1", c.groups);
    EXPECT_EQ(health.recommendations, c.advice);
    EXPECT_EQ(health.weakest_brand, c.weakest);
  }
}

class BrandHealthTest : public GigTest {
 protected:
  // One scan file row that counts as karaoke by default; the cases vary only brand, size, media
  // type and the corrupt flag.
  static db::ScanFileRow karaoke(std::optional<std::string_view> brand, std::uint64_t size = 1,
                                 std::string_view media_type = "karaoke", bool corrupt = false) {
    return {.filename = "f.cdg",
            .path = "/m/f.cdg",
            .extension = "cdg",
            .size_bytes = size,
            .media_type = media_type,
            .brand = brand,
            .is_corrupt = corrupt};
  }
};

// Eight of s1's ten files are karaoke (the music_video and audio rows drop out, the corrupt one
// stays). Null, empty and 'Unknown' make the three unbranded, and s2's files on the same drive are
// not counted. SC has two files of 1 and 2 bytes, 25% of 8; SF, ZM and 'unknown' have one each.
TEST_F(BrandHealthTest, GroupsTheScansKaraokeFilesByStoredBrand) {
  store("KJ", "s1", {},
        {karaoke("SF", 10), karaoke("SC", 1), karaoke("SC", 2, "karaoke", true), karaoke("ZM", 5),
         karaoke(std::nullopt, 7), karaoke("", 8), karaoke("Unknown", 9), karaoke("unknown", 3),
         karaoke("SC", 100, "music_video"), karaoke("SF", 100, "audio")});
  store("KJ", "s2", {}, {karaoke("SC"), karaoke("SC"), karaoke("SC")});
  Result<BrandHealth> health = analyze_brand_health("s1", "KJ");
  ASSERT_OK(health);
  EXPECT_EQ(health->total_karaoke_files, 8u);
  EXPECT_EQ(health->unbranded_count, 3u);
  // Largest first, equal counts by brand text (byte order: capitals first).
  std::vector<std::string> order;
  for (const BrandStat& brand : health->brands) order.push_back(brand.brand + "=" + std::to_string(brand.total_bytes));
  EXPECT_EQ(order, (std::vector<std::string>{"SC=3", "SF=10", "ZM=5", "unknown=3"}));
  EXPECT_EQ(health->brands[0].percentage_of_library, 25.0);
  EXPECT_EQ(health->brands[1].percentage_of_library, 12.5);
  EXPECT_EQ(health->top_brand, "SC");
  // No brand has more than 10 files, so there is no weakest.
  EXPECT_EQ(health->weakest_brand, std::nullopt);
}

// A scan id absent from the drive, or a drive with no stored scans, yields an empty report echoing
// the requested names, not an error.
TEST_F(BrandHealthTest, AnUnknownScanOrDriveHasNoKaraoke) {
  store("KJ", "s1", {}, {karaoke("SC")});
  for (auto [scan, drive] : {std::pair{"s9", "KJ"}, std::pair{"s1", "New Drive"}}) {
    SCOPED_TRACE(std::string(scan) + " on " + drive);
    Result<BrandHealth> health = analyze_brand_health(scan, drive);
    ASSERT_OK(health);
    EXPECT_EQ(health->drive_name, drive);
    EXPECT_EQ(health->scan_id, scan);
    EXPECT_EQ(health->total_karaoke_files, 0u);
    EXPECT_EQ(health->recommendations, std::vector<std::string>{"No karaoke files detected on this drive."});
  }
}

// Each block breaks the database a different way: a column that fails while rows are read, a value
// that is not valid UTF-8, and a dropped column that stops the query from being prepared. The
// prefix separates row errors from query errors, and the column name in the UTF-8 error shows null
// brands become 'Unknown' inside the query.
TEST_F(BrandHealthTest, FailuresAreErrorsWithoutAPartialReport) {
  store("KJ", "s1", {}, {karaoke("SC"), karaoke("SF"), karaoke("SF")});
  {
    db::Connection db = open_drive("KJ");
    fail_reading(db, "brand");
    EXPECT_ERR(analyze_brand_health(db, "s1", "KJ"), "Row error: integer overflow");
  }
  {
    db::Connection db = open_drive("KJ");
    replace_column(db, "brand", "CAST(x'ff' AS TEXT)");
    EXPECT_ERR(analyze_brand_health(db, "s1", "KJ"),
               "Row error: Invalid UTF-8 text at index: 0, name: COALESCE(brand, 'Unknown')");
  }
  db::Connection db = open_drive("KJ");
  drop_column(db, "brand");
  EXPECT_ERR(analyze_brand_health(db, "s1", "KJ"), "Query error: no such column: brand");
}

}  // namespace
}  // namespace velmaris::gigs
