/*
 * Tests the calendar and gig-log commands as tables of calls run in order, each row seeing the
 * state left by the rows before it. Every answer or refusal is compared as exact text. booking
 * builds a schedule entry for one fixed drive, event and venue, in the same field order the
 * commands answer with. The log test also checks that logging writes gig_history.json into the
 * data folder.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "commands/command_test_fixture.h"
#include "support/assert_ok.h"

namespace velmaris::commands {
namespace {

// The calendar and log commands as the page calls them, on a fresh HOME.
class GigCommandsTest : public CommandTest {
 protected:
  std::filesystem::path data() const { return home_ / ".velmaris"; }
};

// The status defaults to Scheduled, and callers pass another variant to vary it.
std::string booking(const std::string& id, const std::string& date, const std::string& status = "Scheduled") {
  return R"({"id":")" + id +
         R"(","drive_name":"KARAOKE A","dj_name":"DJ","event_name":"Prom","venue":"Gym",)"
         R"("date":")" +
         date + R"(","time_start":"20:00","time_end":"23:00","status":")" + status +
         R"(","notes":"","created_at":"2025-07-01T10:00:00.000Z"})";
}

TEST_F(GigCommandsTest, CalendarAnswersAndRefusalsReachThePage) {
  // The last day the window reaches, whatever the date of the run.
  const std::string date = "9999-12-31";
  struct Case {
    const char* command;
    std::string args;
    std::string answer;  // or the rejection text
  };
  // Adding b2 on the same drive and day answers with a conflict naming b1, even though b2 is
  // Cancelled, and b2 is still stored, as the later listing shows. A 7-day window excludes the far
  // date. The largest u32, 4294967295, reaches it but lists only b1, leaving out the cancelled
  // entry. One more than that is refused as not a u32.
  const Case cases[] = {
      {"get_schedules", "{}", "[]"},
      {"get_upcoming_gigs", R"({"days":7})", "[]"},
      {"add_schedule", R"({"entry":)" + booking("b1", date) + "}", "[]"},
      {"add_schedule", R"({"entry":)" + booking("b2", date, "Cancelled") + "}",
       R"([{"drive_name":"KARAOKE A","existing":)" + booking("b1", date) + R"(,"conflicting":)" +
           booking("b2", date, "Cancelled") +
           R"(,"message":"Drive 'KARAOKE A' is already scheduled for 'Prom' at )"
           R"(Gym on )" +
           date + R"("}])"},
      {"get_upcoming_gigs", R"({"days":7})", "[]"},
      {"get_upcoming_gigs", R"({"days":4294967295})", "[" + booking("b1", date) + "]"},
      {"get_schedules", "{}", "[" + booking("b1", date) + "," + booking("b2", date, "Cancelled") + "]"},
      {"remove_schedule", R"({"id":"b2"})", R"("Removed")"},
      {"get_schedules", "{}", "[" + booking("b1", date) + "]"},
      {"get_upcoming_gigs", R"({"days":4294967296})",
       "invalid args `days` for command `get_upcoming_gigs`: invalid value: integer `4294967296`, expected u32"},
      {"add_schedule", R"({"entry":{"id":"x"}})",
       "invalid args `entry` for command `add_schedule`: missing field `drive_name`"},
      {"add_schedule", R"({"entry":)" + booking("b3", date, "Postponed") + "}",
       "invalid args `entry` for command `add_schedule`: unknown variant `Postponed`, expected one of `Scheduled`, "
       "`InProgress`, `Completed`, `Cancelled`"},
      {"remove_schedule", "{}",
       "invalid args `id` for command `remove_schedule`: command remove_schedule missing required key id"},
  };
  // Each row's value or error is compared as one string, so a refusal in the wrong place shows up
  // as a text mismatch.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.command) + " " + c.args);
    Result<std::string> answer = call(c.command, c.args);
    EXPECT_EQ(answer ? *answer : answer.error(), c.answer);
  }
}

TEST_F(GigCommandsTest, LogAnswersAndRefusalsReachThePage) {
  const std::string entry =
      R"({"id":"g1","drive_name":"KARAOKE A","gig_name":"Prom","venue":"Gym","date":"2025-03-14","dj_name":"DJ",)"
      R"("notes":"","created_at":"2025-03-15T01:00:00.000Z"})";
  struct Case {
    const char* command;
    std::string args;
    std::string answer;
  };
  // Before logging, the stats are zero with null last date and venue; after one entry, they take
  // that entry's date and venue.
  const Case cases[] = {
      {"get_gig_history", "{}", "[]"},
      {"get_drive_gig_stats", R"({"driveName":"KARAOKE A"})",
       R"({"drive_name":"KARAOKE A","total_gigs":0,"last_gig_date":null,"last_venue":null,)"
       R"("songs_added_since_last":0})"},
      {"log_gig", R"({"entry":)" + entry + "}", R"("Gig logged")"},
      {"get_gig_history", "{}", "[" + entry + "]"},
      {"get_drive_gig_stats", R"({"driveName":"KARAOKE A"})",
       R"({"drive_name":"KARAOKE A","total_gigs":1,"last_gig_date":"2025-03-14","last_venue":"Gym",)"
       R"("songs_added_since_last":0})"},
      {"log_gig", R"({"entry":{"id":"g2"}})", "invalid args `entry` for command `log_gig`: missing field `drive_name`"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.command) + " " + c.args);
    Result<std::string> answer = call(c.command, c.args);
    EXPECT_EQ(answer ? *answer : answer.error(), c.answer);
  }
  // The logged entry is kept in gig_history.json under the data folder.
  EXPECT_TRUE(std::filesystem::is_regular_file(data() / "gig_history.json"));
}

}  // namespace
}  // namespace velmaris::commands
