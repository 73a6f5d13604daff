/*
 * Checks how a built-in song list is split into found and missing songs by the file names of one
 * scan on one drive. Most tests store names with the GigTest fixture and call top_n_coverage with
 * a scan id, a drive name and a list type. Others call it on an open connection whose media_files
 * has been shadowed by a temporary view, so that reading fails, a column is absent or a name is
 * NULL. coverage_of is also called directly with a SongMatcher fed names by hand, to pin down how
 * the percentage is rounded.
 */
#include "gigs/song_coverage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gig_test_fixture.h"

namespace velmaris::gigs {
namespace {

// No members of its own: each test gets the profile setup of GigTest.
class SongCoverageTest : public GigTest {};

// Keeps the songs' order, so a comparison of the result also checks the order of found and
// missing.
std::vector<std::string> titles(const std::vector<SongRef>& songs) {
  std::vector<std::string> result;
  for (const SongRef& song : songs) result.push_back(song.title);
  return result;
}

TEST_F(SongCoverageTest, SplitsTheListIntoFoundAndMissingInListOrder) {
  store_names("KJ", "s1",
              {"BABY SHARK.mp4",                         // a title in capitals
               "SC1001 - Idina Menzel - Let It Go.cdg",  // a title among other words
               "the tokens live.mp3"});                  // an artist in a long name
  // This file is stored under scan s2, so it must not count toward the coverage of s1.
  store_names("KJ", "s2", {"Hakuna Matata.cdg"});        // another scan's file

  Result<SongListCoverage> coverage = top_n_coverage("s1", "KJ", "kids");
  ASSERT_OK(coverage);
  EXPECT_EQ(coverage->drive_name, "KJ");
  EXPECT_EQ(coverage->list_name, "Top 30 Kids/Family");
  EXPECT_EQ(coverage->list_type, "kids");
  EXPECT_EQ(coverage->total_in_list, 30u);
  EXPECT_EQ(coverage->found_count, 3u);
  EXPECT_EQ(coverage->missing_count, 27u);
  // Three of the thirty songs are found, which gives exactly 10.0.
  EXPECT_EQ(coverage->coverage_percentage, 10.0);
  // Found songs come in list order, not in the order the files were stored: Baby Shark was stored
  // first but comes last.
  EXPECT_EQ(titles(coverage->found), (std::vector<std::string>{"Let It Go", "The Lion Sleeps Tonight", "Baby Shark"}));
  ASSERT_EQ(coverage->missing.size(), 27u);
  EXPECT_EQ(coverage->missing.front().title, "How Far I'll Go");
  EXPECT_EQ(coverage->missing.back().title, "Celebration");
  EXPECT_EQ(coverage->found.front().artist, "Idina Menzel");
  EXPECT_EQ(coverage->found.front().category, "Disney");
}

TEST_F(SongCoverageTest, TheListTypeIsMatchedExactlyAndEchoedAsGiven) {
  store_names("KJ", "s1", {});
  struct Case {
    std::string list_type;
    std::string list_name;
    std::uint32_t total;
  };
  // Only "wedding" is a keyword here. The others differ from "kids" by case, by a leading space or
  // by being empty, so they fall back to the karaoke list of 100. The wedding list holds 86 songs
  // although its name says 100.
  const Case cases[] = {
      {"wedding", "Top 100 Wedding Songs", 86},
      {"Kids", "Top 100 Karaoke Songs", 100},
      {" kids", "Top 100 Karaoke Songs", 100},
      {"", "Top 100 Karaoke Songs", 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.list_type);
    Result<SongListCoverage> coverage = top_n_coverage("s1", "KJ", c.list_type);
    ASSERT_OK(coverage);
    // The result carries list_type exactly as passed in, not the keyword of the list it chose.
    EXPECT_EQ(coverage->list_type, c.list_type);
    EXPECT_EQ(coverage->list_name, c.list_name);
    EXPECT_EQ(coverage->total_in_list, c.total);
    EXPECT_EQ(coverage->missing.size(), c.total);
    EXPECT_EQ(coverage->coverage_percentage, 0.0);
  }
}

TEST_F(SongCoverageTest, AnUnknownScanOrDriveHoldsNothing) {
  store_names("KJ", "s1", {"let it go.cdg"});
  // Scan s9 was never stored, and "New Drive" has no scan at all; each should find nothing rather
  // than fail.
  for (auto [scan, drive] : {std::pair{"s9", "KJ"}, std::pair{"s1", "New Drive"}}) {
    SCOPED_TRACE(std::string(scan) + " on " + drive);
    Result<SongListCoverage> coverage = top_n_coverage(scan, drive, "kids");
    ASSERT_OK(coverage);
    EXPECT_EQ(coverage->found_count, 0u);
    EXPECT_EQ(coverage->missing_count, 30u);
    EXPECT_EQ(coverage->coverage_percentage, 0.0);
  }
  // Asking about an unknown drive still leaves its profile database behind, with the space in its
  // name written as an underscore.
  EXPECT_TRUE(std::filesystem::exists(profiles() / "New_Drive.db"));
}

TEST(CoverageOfTest, PercentageIsRoundedToOneDecimalHalfAwayFromZero) {
  struct Case {
    std::size_t total;
    std::size_t found;
    double percentage;
  };
  // For example, 1 of 16 is 6.25%, or 62.5 tenths; rounding away from zero gives 63 tenths, so
  // 6.3, where rounding half to even would give 6.2.
  const Case cases[] = {
      {8, 1, 12.5},    {3, 1, 33.3},  {3, 2, 66.7},
      {86, 43, 50.0},  {100, 0, 0.0}, {16, 1, 6.3},  // 62.5 tenths: away from zero, not to even
      {80, 1, 1.3},                                  // 12.5 tenths
      {30, 30, 100.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.found << " of " << c.total);
    std::vector<std::string> names;
    // The trailing x keeps any name from being the start of another one; for example, t1x is not
    // the start of t10x.
    for (std::size_t song = 0; song < c.total; ++song) names.push_back("t" + std::to_string(song) + "x");
    std::vector<SongEntry> songs;
    for (const std::string& name : names) songs.push_back({name, "a", "c"});
    const SongList list{"k", "List", songs};
    SongMatcher matcher(songs);
    for (std::size_t song = 0; song < c.found; ++song) matcher.add_name(names[song]);
    const SongListCoverage coverage = coverage_of(list, matcher, 0, "D", "k");
    EXPECT_EQ(coverage.found_count, c.found);
    EXPECT_EQ(coverage.missing_count, c.total - c.found);
    EXPECT_EQ(coverage.coverage_percentage, c.percentage);
  }
}

// fail_reading lets the first stored row read and fails the second one, so an error must be
// returned rather than the one song already matched.
TEST_F(SongCoverageTest, AFailureWhileReadingTheNamesIsAnErrorNotAPartialCoverage) {
  store_names("KJ", "s1", {"let it go.cdg", "baby shark.cdg"});
  db::Connection db = open_drive("KJ");
  fail_reading(db, "filename");
  EXPECT_ERR(top_n_coverage(db, "s1", "KJ", "kids"), "Query error: integer overflow");
}

// Without the column the statement fails to prepare, and the database's own message follows "Query
// error: ".
TEST_F(SongCoverageTest, AStatementThatCannotBePreparedIsAQueryError) {
  store_names("KJ", "s1", {"let it go.cdg"});
  db::Connection db = open_drive("KJ");
  drop_column(db, "filename");
  EXPECT_ERR(top_n_coverage(db, "s1", "KJ", "kids"), "Query error: no such column: filename");
}

// The first stored row reads as NULL. The row after it must still be read and matched, so a NULL
// name is passed over without ending the read.
TEST_F(SongCoverageTest, ANameThatIsNotTextIsSkipped) {
  store_names("KJ", "s1", {"unread.mp3", "let it go.cdg"});
  db::Connection db = open_drive("KJ");
  replace_column(db, "filename",
                 "CASE WHEN rowid = (SELECT MIN(rowid) FROM main.media_files) THEN NULL ELSE filename END");
  Result<SongListCoverage> coverage = top_n_coverage(db, "s1", "KJ", "kids");
  ASSERT_OK(coverage);
  EXPECT_EQ(titles(coverage->found), std::vector<std::string>{"Let It Go"});
}

}  // namespace
}  // namespace velmaris::gigs
