/*
 * Exercises the activity log and the audit trail's read path against JSON files in a temp folder.
 * ActivityLogTest records through log_activity with a fixed clock and a fault-injecting file
 * system. It checks the pretty newest-first layout, the cap of 501 entries applied on write, that
 * malformed files read empty and are replaced, that a failed write keeps the old bytes, and that
 * concurrent writers lose no entry. AuditTrailTest writes audit files by hand and checks
 * read_audit_trail's exact drive-name filter, its file-order limit and its all-or-nothing parsing.
 */
#include "profiles/activity_log.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <latch>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "core/fs/fault_injecting_file_system.h"
#include "core/fs/posix_file_system.h"
#include "core/json/codec.h"
#include "support/assert_ok.h"
#include "support/temp_folder.h"
#include "support/utc_zone.h"

namespace velmaris::profiles {
namespace {

using namespace std::chrono_literals;
using testing::read_test_file;
using testing::write_test_file;

// 2025-03-14 21:07:45 UTC.
const TimePoint kRecorded = TimePoint(std::chrono::sys_days(std::chrono::year(2025) / 3 / 14)) + 21h + 7min + 45s;

// Builds a hand-made log in file order, so index i holds prefix plus i. All entries share one
// timestamp.
std::vector<ActivityEntry> numbered_entries(int count, const std::string& prefix) {
  std::vector<ActivityEntry> entries;
  for (int i = 0; i < count; ++i) {
    entries.push_back({"2025-01-01 00:00:00", prefix + std::to_string(i), "details " + std::to_string(i)});
  }
  return entries;
}

class ActivityLogTest : public ::testing::Test {
 protected:
  // Details default to a fixed word because most tests look only at the action.
  Status log(const std::string& action, const std::string& details = "done") {
    return log_activity(file_system_, store_, clock_, action, details);
  }
  std::vector<ActivityEntry> read(std::size_t limit) { return read_activity_log(file_system_, store_, limit); }

  testing::UtcZone zone_;  // log times are local; the tests run in UTC
  testing::TempFolder temp_;
  const std::filesystem::path store_ = temp_ / "activity_log.json";
  // Used so that one test can make writes fail with a chosen errno.
  fs::FaultInjectingFileSystem file_system_;
  FixedClock clock_{kRecorded};
};

TEST_F(ActivityLogTest, WritesNewestFirstInThePrettyLayout) {
  // A missing file reads as an empty log, not as an error.
  EXPECT_TRUE(read(1000).empty());
  ASSERT_OK(log("wizard_rename", "Renamed a → b"));
  clock_.advance(1s);
  ASSERT_OK(log("wizard_remove_junk", "Trashed 2 items (1 KB moved to the drive's trash, .kelv_trash) on \"DJ\""));
  // New entries go to the front, and the file is a two-space indented array. Quotes inside details
  // are escaped, while the arrow stays as raw UTF-8. The timestamp is local time with no zone,
  // which is UTC here through zone_.
  EXPECT_EQ(read_test_file(store_),
            "[\n"
            "  {\n"
            "    \"timestamp\": \"2025-03-14 21:07:46\",\n"
            "    \"action\": \"wizard_remove_junk\",\n"
            "    \"details\": \"Trashed 2 items (1 KB moved to the drive's trash, .kelv_trash) on \\\"DJ\\\"\"\n"
            "  },\n"
            "  {\n"
            "    \"timestamp\": \"2025-03-14 21:07:45\",\n"
            "    \"action\": \"wizard_rename\",\n"
            "    \"details\": \"Renamed a → b\"\n"
            "  }\n"
            "]");
  // The limit keeps the first entries of the file, which are the newest, and 0 returns none.
  EXPECT_EQ(read(1).size(), 1u);
  EXPECT_EQ(read(1)[0].action, "wizard_remove_junk");
  EXPECT_TRUE(read(0).empty());
}

TEST_F(ActivityLogTest, KeepsTheNewEntryAndFiveHundredEarlierOnes) {
  // After 600 writes, 501 entries remain: the newest, a599, plus the 500 before it, back to a99
  // (599 - 500).
  for (int i = 0; i < 600; ++i) ASSERT_OK(log("a" + std::to_string(i)));
  std::vector<ActivityEntry> entries = read(1000);
  ASSERT_EQ(entries.size(), 501u);
  EXPECT_EQ(entries.front().action, "a599");
  EXPECT_EQ(entries.back().action, "a99");
}

TEST_F(ActivityLogTest, ALongerLogPlacedByHandIsReadWholeAndCutByTheNextWrite) {
  // Reading applies no cap, so all 800 entries come back. The cut happens only on the next write
  // and keeps the front of the file, old0 to old499, behind the new entry.
  write_test_file(store_, json::write_pretty(numbered_entries(800, "old")));
  EXPECT_EQ(read(1000).size(), 800u);
  ASSERT_OK(log("new"));
  std::vector<ActivityEntry> entries = read(1000);
  ASSERT_EQ(entries.size(), 501u);
  EXPECT_EQ(entries[0].action, "new");
  EXPECT_EQ(entries[1].action, "old0");
  EXPECT_EQ(entries[500].action, "old499");
}

TEST_F(ActivityLogTest, AMalformedLogReadsEmptyAndIsReplacedByTheNewEntry) {
  // Each case makes the whole file unreadable: a missing or repeated field, a wrong type, an
  // object instead of an array, text after the array, or an invalid UTF-8 byte.
  const struct {
    std::string name;
    std::string bytes;
  } cases[] = {
      {"missing details", R"([{"timestamp": "t", "action": "a"}])"},
      {"a field given twice", R"([{"timestamp": "t", "action": "a", "action": "b", "details": "d"}])"},
      {"a number for a string", R"([{"timestamp": 1, "action": "a", "details": "d"}])"},
      {"an object", R"({"timestamp": "t", "action": "a", "details": "d"})"},
      {"trailing text", R"([{"timestamp": "t", "action": "a", "details": "d"}] [])"},
      {"not UTF-8", "[{\"timestamp\": \"t\", \"action\": \"\xc3\", \"details\": \"d\"}]"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    write_test_file(store_, c.bytes);
    EXPECT_TRUE(read(1000).empty());
    // Logging over a bad file starts a new list instead of failing or keeping the bad bytes, so
    // only the new entry remains.
    ASSERT_OK(log("fresh"));
    std::vector<ActivityEntry> entries = read(1000);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].action, "fresh");
  }

  // Keys the record does not declare are ignored.
  write_test_file(store_, R"([{"timestamp": "t", "action": "a", "details": "d", "extra": 5}])");
  EXPECT_EQ(read(1000).size(), 1u);
}

TEST_F(ActivityLogTest, AFailedWriteLeavesTheOldLogWhole) {
  ASSERT_OK(log("kept"));
  const std::string before = read_test_file(store_);
  // Every write from here on fails with ENOSPC, and the error text carries the OS message and
  // number.
  file_system_.fail_always(fs::FsOp::kWrite, ENOSPC);
  EXPECT_ERR(log("lost"), "Write error: No space left on device (os error 28)");
  // The bytes are unchanged, so a failed write neither truncates nor partly replaces the log.
  EXPECT_EQ(read_test_file(store_), before);
}

TEST_F(ActivityLogTest, ParallelRecordingsAllKeepTheirEntry) {
  constexpr int kWriters = 50;
  // The writers use the real file system rather than the fixture's, and they share clock_, which
  // none of them advances.
  fs::FileSystem& real = fs::PosixFileSystem::instance();
  // The latch releases all 50 threads together, so their read-modify-write cycles overlap.
  std::latch start(kWriters);
  std::vector<std::thread> writers;
  for (int i = 0; i < kWriters; ++i) {
    writers.emplace_back([&, i] {
      start.arrive_and_wait();
      EXPECT_OK(log_activity(real, store_, clock_, "action" + std::to_string(i), "details"));
    });
  }
  for (std::thread& writer : writers) writer.join();

  std::set<std::string> actions;
  for (const ActivityEntry& entry : read_activity_log(real, store_, 1000)) actions.insert(entry.action);
  // All 50 distinct actions must be present. With fewer than 501 entries the cap cannot hide a
  // lost update, and order is not checked because thread scheduling decides it.
  EXPECT_EQ(actions.size(), static_cast<std::size_t>(kWriters));
}

class AuditTrailTest : public ::testing::Test {
 protected:
  // Collects descriptions in the order read_audit_trail returns them, which the cases show is file
  // order.
  std::vector<std::string> descriptions(const std::optional<std::string>& filter, std::size_t limit) {
    std::vector<std::string> found;
    for (const AuditTrailEntry& entry : read_audit_trail(file_system_, store_, filter, limit)) {
      found.push_back(entry.description);
    }
    return found;
  }

  testing::TempFolder temp_;
  const std::filesystem::path store_ = temp_ / "audit_trail.json";
  fs::PosixFileSystem& file_system_ = fs::PosixFileSystem::instance();
};

TEST_F(AuditTrailTest, FiltersByExactDriveNameBeforeTheLimit) {
  write_test_file(store_, R"([{"timestamp":"t1","drive_name":"Other","event_type":"scan","description":"1"},)"
                          R"({"timestamp":"t2","drive_name":"karaoke a","event_type":"scan","description":"2"},)"
                          R"({"timestamp":"t3","drive_name":"Karaoke A","event_type":"scan","description":"3"},)"
                          R"({"timestamp":"t4","drive_name":"Other","event_type":"scan","description":"4"},)"
                          R"({"timestamp":"t5","drive_name":"Karaoke A","event_type":"sync","description":"5"},)"
                          R"({"timestamp":"t6","drive_name":"Karaoke A","event_type":"sync","description":"6"}])");
  // The filter is exact and case-sensitive, and an empty filter matches everything. The filter
  // runs before the limit, so a limit of 2 with a filter gives the first two matches, 3 and 5, not
  // the file's first two rows.
  const struct {
    std::string name;
    std::optional<std::string> filter;
    std::size_t limit;
    std::vector<std::string> expected;
  } cases[] = {
      {"no filter", std::nullopt, 500, {"1", "2", "3", "4", "5", "6"}},
      {"empty filter", "", 500, {"1", "2", "3", "4", "5", "6"}},
      {"empty filter, limit 2", "", 2, {"1", "2"}},
      {"exact name", "Karaoke A", 500, {"3", "5", "6"}},
      {"filter before limit", "Karaoke A", 2, {"3", "5"}},
      {"other case", "KARAOKE A", 500, {}},
      {"limit 0", std::nullopt, 0, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(descriptions(c.filter, c.limit), c.expected);
  }

  std::vector<AuditTrailEntry> first = read_audit_trail(file_system_, store_, std::nullopt, 1);
  ASSERT_EQ(first.size(), 1u);
  // Serialisation keeps the field order timestamp, drive_name, event_type, description.
  EXPECT_EQ(json::write_compact(first[0]),
            R"({"timestamp":"t1","drive_name":"Other","event_type":"scan","description":"1"})");
}

TEST_F(AuditTrailTest, AnythingButAListOfEntriesReadsEmpty) {
  // One bad entry empties the whole result. A missing or repeated field, a null for a string, an
  // object, or broken JSON each read as no entries.
  const struct {
    std::string name;
    std::string bytes;
  } cases[] = {
      {"an object", R"({"timestamp":"t","drive_name":"D","event_type":"e","description":"d"})"},
      {"a missing field", R"([{"timestamp":"t","drive_name":"D","event_type":"e"}])"},
      {"a field twice", R"([{"timestamp":"t","drive_name":"D","drive_name":"E","event_type":"e","description":"d"}])"},
      {"null for a string", R"([{"timestamp":null,"drive_name":"D","event_type":"e","description":"d"}])"},
      {"malformed", "[{"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    write_test_file(store_, c.bytes);
    EXPECT_EQ(descriptions(std::nullopt, 500), std::vector<std::string>{});
  }
  // A missing file also reads empty.
  std::filesystem::remove(store_);
  EXPECT_EQ(descriptions(std::nullopt, 500), std::vector<std::string>{});
}

}  // namespace
}  // namespace velmaris::profiles
