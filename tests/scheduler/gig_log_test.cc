/*
 * Tests the gig history log: log_gig appends an entry, load_gig_history reads the list back and
 * get_drive_gig_stats summarises one drive's entries. The tests run against the real POSIX file
 * system in a temporary folder. They write stores directly in the pretty JSON layout when they
 * need set contents, and they read the file back to check that failed commands leave it untouched.
 */
#include "scheduler/gig_log.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/fs/posix_file_system.h"
#include "core/json/codec.h"
#include "support/assert_ok.h"
#include "support/temp_folder.h"

namespace velmaris::scheduler {
namespace {

using testing::read_test_file;
using testing::write_test_file;

// Builds an entry with a fixed gig name, DJ, empty notes and creation stamp; only the id, drive,
// date and venue vary.
GigEntry gig(std::string id, std::string drive, std::string date, std::string venue = "Venue") {
  return GigEntry{.id = std::move(id),
                  .drive_name = std::move(drive),
                  .gig_name = "Gig",
                  .venue = std::move(venue),
                  .date = std::move(date),
                  .dj_name = "DJ",
                  .notes = "",
                  .created_at = "2025-03-15T01:00:00.000Z"};
}

class GigLogTest : public ::testing::Test {
 protected:
  // In a data folder that does not exist yet.
  std::filesystem::path store() const { return temp_ / ".velmaris" / "gig_history.json"; }
  // Every test uses the one instance returned by instance(), so no faults can be injected here.
  fs::FileSystem& file_system() { return fs::PosixFileSystem::instance(); }

  testing::TempFolder temp_;
};

// The expected text puts venue before date, matching GigEntry's field order. Logging the same
// entry again shows that log_gig does not deduplicate by id.
TEST_F(GigLogTest, FirstEntryCreatesTheDataFolderAndTheStoreWithVenueBeforeDate) {
  EXPECT_EQ(log_gig(file_system(), store(), gig("g1", "KARAOKE A", "2025-03-14", "The Loft")), "Gig logged");
  EXPECT_EQ(read_test_file(store()),
            "[\n"
            "  {\n"
            "    \"id\": \"g1\",\n"
            "    \"drive_name\": \"KARAOKE A\",\n"
            "    \"gig_name\": \"Gig\",\n"
            "    \"venue\": \"The Loft\",\n"
            "    \"date\": \"2025-03-14\",\n"
            "    \"dj_name\": \"DJ\",\n"
            "    \"notes\": \"\",\n"
            "    \"created_at\": \"2025-03-15T01:00:00.000Z\"\n"
            "  }\n"
            "]");
  // The same entry again is kept twice.
  EXPECT_EQ(log_gig(file_system(), store(), gig("g1", "KARAOKE A", "2025-03-14", "The Loft")), "Gig logged");
  Result<std::vector<GigEntry>> logged = load_gig_history(file_system(), store());
  ASSERT_OK(logged);
  EXPECT_EQ(logged->size(), 2u);
}

// Stats count only entries whose drive name equals the query exactly, and take the last date and
// venue from the entry with the greatest date string; on equal dates the later entry wins. As
// text, '2025-9-30' beats '2025-12-01' because '9' sorts after '1'.
TEST_F(GigLogTest, StatisticsTakeTheExactDriveAndTheGreatestDateAsText) {
  struct Case {
    const char* what;
    std::vector<GigEntry> logged;
    std::uint32_t total;
    std::optional<std::string> date;
    std::optional<std::string> venue;
  };
  const std::vector<Case> cases = {
      {"no entries", {}, 0, std::nullopt, std::nullopt},
      {"other letter case is another drive", {gig("1", "karaoke a", "2025-03-14")}, 0, std::nullopt, std::nullopt},
      {"a tie goes to the later entry",
       {gig("1", "KARAOKE A", "2025-03-14", "First"), gig("2", "KARAOKE A", "2025-03-14", "Second")},
       2,
       "2025-03-14",
       "Second"},
      {"dates compare as text",
       {gig("1", "KARAOKE A", "2025-9-30", "Old"), gig("2", "KARAOKE A", "2025-12-01", "New")},
       2,
       "2025-9-30",
       "Old"},
      {"the greatest date wherever it stands",
       {gig("1", "KARAOKE A", "2025-06-01", "June"), gig("2", "KARAOKE A", "2025-01-01", "January"),
        gig("3", "OTHER", "2026-01-01", "Elsewhere")},
       2,
       "2025-06-01",
       "June"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    write_test_file(store(), json::write_pretty(c.logged));
    Result<GigStats> stats = get_drive_gig_stats(file_system(), store(), "KARAOKE A");
    ASSERT_OK(stats);
    EXPECT_EQ(stats->drive_name, "KARAOKE A");
    EXPECT_EQ(stats->total_gigs, c.total);
    EXPECT_EQ(stats->last_gig_date, c.date);
    EXPECT_EQ(stats->last_venue, c.venue);
    // songs_added_since_last is 0 in every case shown here.
    EXPECT_EQ(stats->songs_added_since_last, 0u);
  }
}

// A missing field and an id written as a number both make every command fail with a parse error,
// and log_gig must not rewrite the log.
TEST_F(GigLogTest, DamagedLogIsRefusedAndNeverRewritten) {
  std::string without_notes = json::write_pretty(std::vector{gig("1", "A", "2025-03-14")});
  without_notes.erase(without_notes.find("    \"notes\": \"\",\n"), std::string("    \"notes\": \"\",\n").size());
  for (const std::string& bytes : {without_notes, std::string("[{\"id\": 1}]")}) {
    SCOPED_TRACE(bytes);
    write_test_file(store(), bytes);
    // Turns each result into its error text, or into a marker that fails the prefix check if a
    // command wrongly succeeds.
    const auto error_of = [](const auto& result) { return result ? std::string("(succeeded)") : result.error(); };
    for (const std::string& error : {error_of(log_gig(file_system(), store(), gig("2", "A", "2025-03-15"))),
                                     error_of(load_gig_history(file_system(), store())),
                                     error_of(get_drive_gig_stats(file_system(), store(), "A"))}) {
      EXPECT_TRUE(error.starts_with("Parse error: ")) << error;
    }
    EXPECT_EQ(read_test_file(store()), bytes);
  }
}

// The total of 50 shows that no concurrent append was lost.
TEST_F(GigLogTest, ParallelEntriesAreAllKept) {
  constexpr int kEntries = 50;
  std::vector<std::thread> threads;
  for (int i = 0; i < kEntries; ++i) {
    threads.emplace_back([this, i] { EXPECT_OK(log_gig(file_system(), store(), gig(std::to_string(i), "A", "d"))); });
  }
  for (std::thread& thread : threads) thread.join();
  Result<GigStats> stats = get_drive_gig_stats(file_system(), store(), "A");
  ASSERT_OK(stats);
  EXPECT_EQ(stats->total_gigs, static_cast<std::uint32_t>(kEntries));
}

}  // namespace
}  // namespace velmaris::scheduler
