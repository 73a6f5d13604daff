/*
 * Runs one fleet session in order against a fresh HOME: two drives are stored, a contractor is
 * added, and a drive is checked out. The test then meets each refusal, checks the drive in twice,
 * reads its history and removes the contractor. Each step relies on the state left by the ones
 * before it. answer<T> calls a command and reads its JSON into T, so most checks compare typed
 * fields instead of text.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "commands/command_test_fixture.h"
#include "core/json/codec.h"
#include "fleet/fleet_records.h"
#include "support/assert_ok.h"

namespace velmaris::commands {
namespace {

// A whole fleet session as the Fleet view drives it, on a fresh HOME.
class FleetCommandsTest : public CommandTest {
 protected:
  // On a failed call or parse, answer records a failure and returns a default T, so later checks
  // fail instead of reading an empty Result.
  template <class T>
  T answer(std::string_view command, std::string args) {
    Result<std::string> json = call(command, std::move(args));
    EXPECT_TRUE(json.has_value()) << command << ": " << json.error();
    if (!json) return T{};
    Result<T> read = json::read_text<T>(*json);
    EXPECT_TRUE(read.has_value()) << read.error();
    return read ? *read : T{};
  }
};

TEST_F(FleetCommandsTest, AddCheckOutRefuseCheckInRemove) {
  // The scans have no rows but file counts of 12 and 3, and the overview reports total_files 12
  // for KARAOKE A from that count.
  store_scan("KARAOKE A", "scan-a", {}, 12);
  store_scan("DJ B", "scan-b", {}, 3);

  FleetOverview empty = answer<FleetOverview>("fleet_get_overview", "{}");
  EXPECT_EQ(empty.total_drives, 2u);
  EXPECT_TRUE(empty.contractors.empty());

  // Leading and trailing spaces are trimmed from the name.
  const Contractor nova = answer<Contractor>("fleet_add_contractor", R"({"name":"  DJ Nova "})");
  EXPECT_EQ(nova.name, "DJ Nova");
  // A second contractor with the same name is refused, and the database's uniqueness error is
  // passed through inside the message.
  EXPECT_ERR(call("fleet_add_contractor", R"({"name":"DJ Nova"})"),
             "Failed to add contractor: UNIQUE constraint failed: contractors.name");
  EXPECT_ERR(call("fleet_add_contractor", "{}"),
             "invalid args `name` for command `fleet_add_contractor`: command fleet_add_contractor missing required "
             "key name");

  // Notes are trimmed the same way.
  const DriveAssignment out = answer<DriveAssignment>(
      "fleet_checkout_drive", R"({"contractorId":")" + nova.id + R"(","driveName":"KARAOKE A","notes":" Friday "})");
  EXPECT_EQ(out.notes, "Friday");
  // Contractor "nobody" does not exist, yet the refusal names the busy drive, so the checkout
  // state is tested before the contractor is looked up.
  EXPECT_ERR(call("fleet_checkout_drive", R"({"contractorId":"nobody","driveName":"KARAOKE A","notes":""})"),
             "Drive 'KARAOKE A' is already checked out. Check it in first.");
  // With a free drive, the unknown contractor is what gets reported.
  EXPECT_ERR(call("fleet_checkout_drive", R"({"contractorId":"nobody","driveName":"DJ B","notes":""})"),
             "Contractor not found");
  EXPECT_ERR(call("fleet_remove_contractor", R"({"contractorId":")" + nova.id + R"("})"),
             "Cannot remove contractor with active drive assignments. Check in all drives first.");

  const FleetOverview overview = answer<FleetOverview>("fleet_get_overview", "{}");
  // The overview lists DJ B first and KARAOKE A second, the latter assigned to DJ Nova.
  ASSERT_EQ(overview.drives.size(), 2u);
  EXPECT_EQ(overview.drives[0].drive_name, "DJ B");
  EXPECT_EQ(overview.drives[1].assigned_to, "DJ Nova");
  EXPECT_EQ(overview.drives[1].total_files, 12u);
  EXPECT_EQ(overview.active_assignments, 1u);

  Result<std::string> checked_in = call("fleet_checkin_drive", R"({"assignmentId":")" + out.id + R"("})");
  ASSERT_OK(checked_in);
  // Checking in the same assignment a second time succeeds with the same answer.
  EXPECT_EQ(call("fleet_checkin_drive", R"({"assignmentId":")" + out.id + R"("})"), *checked_in);
  EXPECT_ERR(call("fleet_checkin_drive", R"({"assignmentId":"nobody"})"),
             "Assignment not found: Query returned no rows");

  const auto history = answer<std::vector<DriveAssignment>>("fleet_get_drive_history", R"({"driveName":"KARAOKE A"})");
  ASSERT_EQ(history.size(), 1u);
  // The history entry, written back to compact JSON, equals the check-in answer.
  EXPECT_EQ(json::write_compact(history[0]), *checked_in);

  EXPECT_EQ(call("fleet_remove_contractor", R"({"contractorId":")" + nova.id + R"("})"), "null");
  // Once the contractor is removed, the drive's history is empty as well.
  EXPECT_EQ(call("fleet_get_drive_history", R"({"driveName":"KARAOKE A"})"), "[]");
  EXPECT_EQ(answer<FleetOverview>("fleet_get_overview", "{}").contractors.size(), 0u);
}

}  // namespace
}  // namespace velmaris::commands
