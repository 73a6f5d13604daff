/*
 * Checks how the achievement summary is built from a JSON list of unlocked ids in a store file.
 * Each test writes the store bytes by hand, then calls get_achievements through the fixture with a
 * fixed clock. A malformed or absent store counts as nothing unlocked, and listed ids unlock only
 * on an exact match. The percentage is the rounded whole share of the 21 builtins, and the builtin
 * table's order and icons are pinned.
 */
#include "profiles/achievements.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/fs/posix_file_system.h"
#include "core/json/codec.h"
#include "core/text/utf8_decode.h"
#include "support/temp_folder.h"

namespace velmaris::profiles {
namespace {

using namespace std::chrono_literals;
using testing::write_test_file;

// 2025-06-01 12:00:00.250 UTC.
const TimePoint kNow = TimePoint(std::chrono::sys_days(std::chrono::year(2025) / 6 / 1)) + 12h + 250ms;

// The store sits one folder below the temp folder, so a test can delete that folder to model a
// missing store.
class AchievementsTest : public ::testing::Test {
 protected:
  AchievementSummary summary() { return get_achievements(file_system_, store_, clock_); }

  testing::TempFolder temp_;
  const std::filesystem::path store_ = temp_ / "data" / "achievements.json";
  // This is the real file system rather than a fault-injecting one, since these tests only vary
  // the bytes on disk.
  fs::PosixFileSystem& file_system_ = fs::PosixFileSystem::instance();
  // Stamps come from this clock, so advancing it changes unlocked_at on the next call.
  FixedClock clock_{kNow};
};

TEST_F(AchievementsTest, ABadOrMissingStoreLocksEverything) {
  const struct {
    std::string name;
    std::optional<std::string> bytes;  // nullopt: no file
  } cases[] = {
      {"no file", std::nullopt},
      {"empty file", ""},
      {"an object", R"({"first_scan": true})"},
      {"a number in the array", R"(["first_scan", 1])"},
      {"trailing text", R"(["first_scan"] x)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Clearing the folder each round keeps a file left by an earlier case from reaching the
    // no-file case.
    std::filesystem::remove_all(store_.parent_path());
    if (c.bytes) write_test_file(store_, *c.bytes);
    AchievementSummary locked = summary();
    // Every bad case still yields the full builtin list of 21, all locked, rather than an error or
    // an empty list.
    EXPECT_EQ(locked.total, 21u);
    EXPECT_EQ(locked.unlocked, 0u);
    EXPECT_EQ(locked.percentage, 0.0);
    ASSERT_EQ(locked.achievements.size(), 21u);
    for (const Achievement& achievement : locked.achievements) {
      EXPECT_FALSE(achievement.unlocked) << achievement.id;
      EXPECT_EQ(achievement.unlocked_at, std::nullopt) << achievement.id;
    }
  }
  // Reading never creates the folder.
  std::filesystem::remove_all(store_.parent_path());
  (void)summary();
  EXPECT_FALSE(std::filesystem::exists(store_.parent_path()));
}

TEST_F(AchievementsTest, UnlocksExactIdsOnceAndStampsTheCall) {
  // The list holds a duplicate, a different case and an unknown id. Only the two exact builtin ids
  // count, once each, so 2 of 21 gives about 9.5, shown as 10.
  write_test_file(store_, R"(["first_scan", "first_scan", "FIRST_SCAN", "no_such_id", "twenty_gigs"])");
  AchievementSummary first = summary();
  EXPECT_EQ(first.unlocked, 2u);
  EXPECT_EQ(first.percentage, 10.0);
  for (const Achievement& achievement : first.achievements) {
    SCOPED_TRACE(achievement.id);
    const bool expected = achievement.id == "first_scan" || achievement.id == "twenty_gigs";
    EXPECT_EQ(achievement.unlocked, expected);
    // unlocked_at is not read from the store. It is the clock's time at the call, with
    // milliseconds and an offset.
    EXPECT_EQ(achievement.unlocked_at,
              expected ? std::optional<std::string>("2025-06-01T12:00:00.250+00:00") : std::nullopt);
  }
  EXPECT_EQ(json::write_compact(first.achievements[0]),
            R"({"id":"first_scan","name":"First Scan","description":"Complete your first drive scan",)"
            R"("icon":"🔍","unlocked":true,"unlocked_at":"2025-06-01T12:00:00.250+00:00","category":"Scanning"})");

  // With the same store, a call one second later reports a stamp one second later.
  clock_.advance(1s);
  EXPECT_EQ(summary().achievements[0].unlocked_at, "2025-06-01T12:00:01.250+00:00");
}

TEST_F(AchievementsTest, PercentageIsTheWholeShareRoundedHalfAway) {
  const std::vector<std::string> ids = [] {
    std::vector<std::string> all;
    for (const AchievementDefinition& builtin : builtin_achievements()) all.emplace_back(builtin.id);
    return all;
  }();
  const struct {
    std::size_t unlocked;
    double percentage;
  } cases[] = {{0, 0.0}, {1, 5.0}, {2, 10.0}, {3, 14.0}, {7, 33.0}, {10, 48.0}, {11, 52.0}, {20, 95.0}, {21, 100.0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.unlocked);
    // The store lists the first n builtin ids in table order.
    write_test_file(store_, json::write_compact(std::vector<std::string>(ids.begin(), ids.begin() + c.unlocked)));
    AchievementSummary counted = summary();
    EXPECT_EQ(counted.unlocked, c.unlocked);
    EXPECT_EQ(counted.percentage, c.percentage);
  }
  write_test_file(store_, R"(["first_scan"])");
  // Serialised, the summary puts total, unlocked and percentage ahead of the list, and the
  // percentage keeps its .0.
  const std::string written = json::write_compact(summary());
  EXPECT_TRUE(written.starts_with(R"({"total":21,"unlocked":1,"percentage":5.0,"achievements":[{"id":"first_scan",)"))
      << written;
}

TEST_F(AchievementsTest, BuiltinsAreInTheirOrderWithOneCodePointIcons) {
  const struct {
    std::string id;
    char32_t icon;
  } expected[] = {
      {"first_scan", 0x1F50D},    {"speed_demon", 0x26A1},       {"library_giant", 0x1F3D4},
      {"terabyte_club", 0x1F48E}, {"first_compare", 0x2696},     {"perfect_match", 0x1F3AF},
      {"multi_compare", 0x1F500}, {"corrupt_hunter", 0x1F6E1},   {"clean_machine", 0x2728},
      {"organized", 0x1F4C1},     {"gig_ready", 0x1F7E2},        {"perfect_score", 0x1F4AF},
      {"fleet_manager", 0x1F465}, {"drive_scheduler", 0x1F4C5},  {"first_sync", 0x1F504},
      {"sync_package", 0x1F4E6},  {"songbook_creator", 0x1F4D6}, {"clone_verified", 0x2705},
      {"ten_scans", 0x1F3C5},     {"five_gigs", 0x1F3A4},        {"twenty_gigs", 0x1F690},
  };
  std::span<const AchievementDefinition> builtins = builtin_achievements();
  // Both the count and the order are pinned, so adding or reordering builtins also shifts the
  // achievements[0] checks in the earlier test.
  ASSERT_EQ(builtins.size(), std::size(expected));
  for (std::size_t i = 0; i < builtins.size(); ++i) {
    SCOPED_TRACE(expected[i].id);
    EXPECT_EQ(builtins[i].id, expected[i].id);
    const text::DecodedCodePoint icon = text::decode_first_code_point(builtins[i].icon);
    EXPECT_EQ(icon.code_point, expected[i].icon);
    EXPECT_TRUE(icon.valid);
    EXPECT_EQ(icon.length, builtins[i].icon.size());  // nothing after it, no variation selector
  }
}

}  // namespace
}  // namespace velmaris::profiles
