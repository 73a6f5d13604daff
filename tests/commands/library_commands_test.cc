/*
 * Tests the tag, activity-log, audit-trail, achievement and cross-profile search commands through
 * the fixture's call helper, against the data folder of a fresh HOME. Each test seeds a store,
 * either through the commands themselves or by writing its JSON file under data() directly, then
 * compares the answers as exact JSON text. A first read creates the folder it needs. A stored tags
 * file of the wrong shape makes the next set fail with the JSON decoder's text. The log and audit
 * reads apply a default or a given limit.
 */
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "commands/command_test_fixture.h"
#include "core/json/codec.h"
#include "profiles/activity_log.h"
#include "support/assert_ok.h"

namespace velmaris::commands {
namespace {

// The tag, log, achievement and search commands as the page calls them, on
// the data folder of a fresh HOME.
class LibraryCommandsTest : public CommandTest {
 protected:
  // The data folder under HOME that the commands read and write; every seeded store file is
  // written below it.
  std::filesystem::path data() const { return home_ / ".velmaris"; }
};

TEST_F(LibraryCommandsTest, TagsAreSetReadSearchedAndListed) {
  // Reading tags before any were set answers an empty list and already creates the tags folder,
  // which the next line checks.
  EXPECT_EQ(call("get_file_tags", R"({"filePath":"/m/a.mp3"})"), "[]");
  EXPECT_TRUE(std::filesystem::is_directory(data() / "tags"));

  EXPECT_EQ(call("set_file_tags", R"({"filePath":"/m/a.mp3","tags":["Wedding","slow"]})"), "null");
  EXPECT_EQ(call("get_file_tags", R"({"filePath":"/m/a.mp3"})"), R"(["Wedding","slow"])");
  // The search matches part of a tag and ignores case: "WED" finds "Wedding".
  EXPECT_EQ(call("search_by_tag", R"({"tag":"WED"})"), R"([{"file_path":"/m/a.mp3","tags":["Wedding","slow"]}])");
  EXPECT_EQ(call("get_all_tags", "{}"), R"([{"file_path":"/m/a.mp3","tags":["Wedding","slow"]}])");
  // Setting an empty list removes the file's entry, so get_all_tags answers [] rather than an
  // entry with no tags.
  EXPECT_EQ(call("set_file_tags", R"({"filePath":"/m/a.mp3","tags":[]})"), "null");
  EXPECT_EQ(call("get_all_tags", "{}"), "[]");

  EXPECT_ERR(call("set_file_tags", R"({"filePath":"/m/a.mp3","tags":"gig"})"),
             "invalid args `tags` for command `set_file_tags`: invalid type: string \"gig\", expected a sequence");

  // The tags store is replaced with a JSON array where the decoder expects a map. The next set
  // fails with the decoder's text, and get_all_tags still answers [].
  testing::write_test_file(data() / "tags" / "file_tags.json", "[]");
  EXPECT_ERR(call("set_file_tags", R"({"filePath":"/m/a.mp3","tags":["x"]})"),
             "JSON error: invalid type: sequence, expected a map");
  EXPECT_EQ(call("get_all_tags", "{}"), "[]");
}

TEST_F(LibraryCommandsTest, ActivityLogTakesTwoHundredUnlessToldOtherwise) {
  // With no log file yet, the read answers [] and creates the data folder.
  EXPECT_EQ(call("get_activity_log", "{}"), "[]");
  EXPECT_TRUE(std::filesystem::is_directory(data()));

  std::vector<ActivityEntry> entries;
  // 250 entries, more than the default of 200, so the default limit shows in the count.
  for (int i = 0; i < 250; ++i) entries.push_back({"2025-01-01 00:00:00", "a" + std::to_string(i), "d"});
  testing::write_test_file(data() / "activity_log.json", json::write_pretty(entries));
  // Any failed call or unreadable answer counts as 0, so it shows up as a count mismatch.
  const auto count = [&](const std::string& args) {
    Result<std::string> answer = call("get_activity_log", args);
    if (!answer) return std::size_t{0};
    Result<std::vector<ActivityEntry>> read = json::read_text<std::vector<ActivityEntry>>(*answer);
    return read ? read->size() : std::size_t{0};
  };
  EXPECT_EQ(count("{}"), 200u);
  // An explicit null limit acts like an absent one and gives the default of 200.
  EXPECT_EQ(count(R"({"limit":null})"), 200u);
  // A limit above the stored count returns all 250, and a limit of 0 returns none.
  EXPECT_EQ(count(R"({"limit":1000})"), 250u);
  EXPECT_EQ(count(R"({"limit":0})"), 0u);
  // A negative limit is refused while the argument is decoded as usize.
  EXPECT_ERR(call("get_activity_log", R"({"limit":-1})"),
             "invalid args `limit` for command `get_activity_log`: invalid value: integer `-1`, expected usize");

  // What the cleanup wizard records reaches the page.
  ASSERT_OK(profiles::log_activity("wizard_move_files", "Moved 3 files into folders on DJ"));
  // After log_activity adds a 251st entry, a limit of 1 returns that entry rather than one of the
  // 250 seeded ones.
  Result<std::string> newest = call("get_activity_log", R"({"limit":1})");
  ASSERT_OK(newest);
  EXPECT_TRUE(newest->ends_with(R"(,"action":"wizard_move_files","details":"Moved 3 files into folders on DJ"}])"))
      << *newest;
}

TEST_F(LibraryCommandsTest, AuditTrailFiltersAndLimits) {
  EXPECT_EQ(call("get_audit_trail", "{}"), "[]");
  // Three entries, two of them on drive B. Filtering on B with a limit of 1 gives t2, the first B
  // entry in file order.
  testing::write_test_file(data() / "audit_trail.json",
                           R"([{"timestamp":"t1","drive_name":"A","event_type":"e","description":"1"},)"
                           R"( {"timestamp":"t2","drive_name":"B","event_type":"e","description":"2"},)"
                           R"( {"timestamp":"t3","drive_name":"B","event_type":"e","description":"3"}])");
  EXPECT_EQ(call("get_audit_trail", R"({"driveFilter":"B","limit":1})"),
            R"([{"timestamp":"t2","drive_name":"B","event_type":"e","description":"2"}])");
  Result<std::string> all = call("get_audit_trail", R"({"driveFilter":null,"limit":null})");
  ASSERT_OK(all);
  // Each entry is a flat object, so counting '{' counts records: a null filter and a null limit
  // return all three.
  EXPECT_EQ(std::count(all->begin(), all->end(), '{'), 3);
}

TEST_F(LibraryCommandsTest, AchievementsAndSearchAnswerInTheirRecords) {
  // One unlocked id out of 21 gives 1/21 = 4.76 percent, which is written as 5.0, so the
  // percentage is rounded to a whole number.
  testing::write_test_file(data() / "achievements.json", R"(["organized"])");
  Result<std::string> achievements = call("get_achievements", "{}");
  ASSERT_OK(achievements);
  EXPECT_TRUE(achievements->starts_with(R"({"total":21,"unlocked":1,"percentage":5.0,"achievements":[)"))
      << *achievements;
  // Only the opening quote of unlocked_at is matched, so its value is not pinned.
  EXPECT_NE(achievements->find(R"("id":"organized","name":"Organized","description":"Run folder organization )"
                               R"(analysis","icon":"📁","unlocked":true,"unlocked_at":")"),
            std::string::npos);

  // A row with a title and no artist. The lower-case query "waterloo" finds it, and the unset
  // artist comes back as null.
  db::ScanFileRow row;
  row.filename = "Abba - Waterloo.mp3";
  row.path = "/media/DJ/Abba - Waterloo.mp3";
  row.extension = "mp3";
  row.size_bytes = 4096;
  row.media_type = "audio";
  row.title = "Waterloo";
  store_scan("DJ", "s1", {row}, 1);
  EXPECT_EQ(call("search_all_profiles", R"({"query":"waterloo"})"),
            R"([{"drive_name":"DJ","filename":"Abba - Waterloo.mp3","path":"/media/DJ/Abba - Waterloo.mp3",)"
            R"("size_bytes":4096,"media_type":"audio","artist":null,"title":"Waterloo"}])");
}

}  // namespace
}  // namespace velmaris::commands
