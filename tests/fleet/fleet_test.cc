/*
 * Tests for the fleet store of contractors and drive assignments, run against a real database file
 * under the profile fixture's home folder with a clock fixed at noon UTC. FleetTest wraps opening,
 * adding a contractor and reading a drive's history so a failed step records a non-fatal failure
 * and the test goes on. The cases walk a drive's life: check-out, check-in, history order, removal
 * of contractors, and the overview that joins open assignments to the newest stored scan of each
 * drive. One case races eight connections on one drive to pin that exactly one check-out wins.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <latch>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "core/clock.h"
#include "db/profile_test_fixture.h"
#include "db/scan_queries.h"
#include "fleet/contractors.h"
#include "fleet/drive_assignments.h"
#include "fleet/fleet_db.h"
#include "fleet/fleet_overview.h"
#include "support/assert_ok.h"
#include "support/uuid_form.h"

namespace velmaris::fleet {
namespace {

// "YYYY-MM-DD HH:MM:SS": digits where the pattern has them, the separators
// where it has them.
bool is_utc_stamp(std::string_view text) {
  constexpr std::string_view kPattern = "dddd-dd-dd dd:dd:dd";
  if (text.size() != kPattern.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const bool digit = text[i] >= '0' && text[i] <= '9';
    // A 'd' position accepts only an ASCII digit and every other position must match the pattern
    // byte exactly, so a 'T' in place of the space fails at index 10.
    if (kPattern[i] == 'd' ? !digit : text[i] != kPattern[i]) return false;
  }
  return true;
}

using namespace std::chrono;

// Fixture whose helpers report failures with EXPECT rather than ASSERT, so one bad step does not
// hide the assertions after it; the fixed clock is passed to every call that stamps a creation
// time.
class FleetTest : public db::ProfileTest {
 protected:
  db::Connection open() {
    Result<db::Connection> db = open_fleet_db();
    EXPECT_TRUE(db.has_value()) << db.error();
    return std::move(*db);
  }

  Contractor add(db::Connection& db, const std::string& name) {
    Result<Contractor> added = fleet_add_contractor(db, name, clock_);
    EXPECT_TRUE(added.has_value()) << added.error();
    // A failed add yields a default Contractor instead of dereferencing the error.
    return added ? *added : Contractor{};
  }

  // Reduces a drive's history to assignment ids in the order fleet_get_drive_history returns them,
  // so order tests can compare plain vectors; the drive name is passed through byte for byte.
  std::vector<std::string> history_ids(db::Connection& db, const std::string& drive) {
    Result<std::vector<DriveAssignment>> history = fleet_get_drive_history(db, drive);
    EXPECT_TRUE(history.has_value()) << history.error();
    std::vector<std::string> ids;
    if (history) {
      for (const DriveAssignment& assignment : *history) ids.push_back(assignment.id);
    }
    return ids;
  }

  // Noon UTC; the time-zone case relies on this hour to land on the next calendar day fourteen
  // hours east.
  FixedClock clock_{sys_days(year(2025) / 7 / 4) + hours(12)};
};

// Opening creates all four schema objects and the database file, and opening again over an
// existing schema succeeds. Non-database bytes in the file fail at schema setup, and a plain file
// where the data folder belongs fails at open; each error names the step that failed.
TEST_F(FleetTest, OpenCreatesTheDataFolderAndReportsWhatItCannotOpen) {
  {
    // The inner scope closes this connection before the file is overwritten below.
    db::Connection db = open();
    EXPECT_EQ(count_rows(db,
                         "SELECT COUNT(*) FROM sqlite_master WHERE name IN ('contractors', "
                         "'drive_assignments', 'idx_assignments_drive', 'idx_assignments_contractor')"),
              4);
  }
  EXPECT_TRUE(std::filesystem::is_regular_file(home_ / ".velmaris" / "fleet.db"));
  EXPECT_OK(open_fleet_db());  // the schema again changes nothing

  write_file(home_ / ".velmaris" / "fleet.db", kNotADatabase);
  EXPECT_ERR(open_fleet_db(), "Failed to initialize fleet schema: file is not a database");

  std::filesystem::remove_all(home_ / ".velmaris");
  write_file(home_ / ".velmaris", "a file where the data folder belongs");
  EXPECT_ERR(open_fleet_db(), "Failed to open fleet database: unable to open database file");
}

// Names and notes lose leading and trailing Unicode white space (ideographic space, no-break
// space, tab, newline, em space), but drive names are stored byte for byte, so ' KARAOKE A ' and
// 'KARAOKE A' keep separate histories.
TEST_F(FleetTest, NamesAndNotesAreTrimmedOfUnicodeWhiteSpaceButDriveNamesNeverAre) {
  db::Connection db = open();
  const Contractor dj = add(db, "\u3000 DJ Nova\u00a0\t");
  EXPECT_EQ(dj.name, "DJ Nova");
  EXPECT_TRUE(testing::is_uuid_v4_text(dj.id)) << dj.id;
  // Uniqueness is checked on the trimmed name, so ' DJ Nova ' collides with the stored 'DJ Nova'.
  EXPECT_ERR(fleet_add_contractor(db, " DJ Nova ", clock_),
             "Failed to add contractor: UNIQUE constraint failed: contractors.name");

  Result<DriveAssignment> out = fleet_checkout_drive(db, dj.id, " KARAOKE A ", "\n Weekend gig \u2003");
  ASSERT_OK(out);
  EXPECT_EQ(out->drive_name, " KARAOKE A ");
  EXPECT_EQ(out->notes, "Weekend gig");
  EXPECT_EQ(out->contractor_name, "DJ Nova");
  EXPECT_EQ(history_ids(db, "KARAOKE A"), std::vector<std::string>{});
  EXPECT_EQ(history_ids(db, " KARAOKE A "), std::vector<std::string>{out->id});
}

// TZ is set before the add so the reply is rendered in that zone, and restored before the first
// assertion so a failure cannot leak the zone into later tests.
TEST_F(FleetTest, AddedContractorRepliesInLocalTimeAndIsStoredInUtc) {
  const char* saved = std::getenv("TZ");
  const std::optional<std::string> saved_tz = saved ? std::optional<std::string>(saved) : std::nullopt;
  ::setenv("TZ", "FAR-14", 1);  // fourteen hours east of UTC
  db::Connection db = open();
  const Contractor dj = add(db, "DJ Nova");
  if (saved_tz) {
    ::setenv("TZ", saved_tz->c_str(), 1);
  } else {
    ::unsetenv("TZ");
  }
  // Noon UTC plus fourteen hours is 02:00 on the next day, which is what the caller sees.
  EXPECT_EQ(dj.created_at, "2025-07-05 02:00:00");

  Result<FleetOverview> overview = fleet_get_overview(db, db::profiles_dir());
  ASSERT_OK(overview);
  ASSERT_EQ(overview->contractors.size(), 1u);
  // The overview reads the stored value, which must be a UTC stamp and therefore differ from the
  // local reply.
  const std::string stored = overview->contractors[0].created_at;
  EXPECT_TRUE(is_utc_stamp(stored)) << stored;
  EXPECT_NE(stored, dj.created_at);
}

// An unknown contractor is reported only while the drive is free; once the drive is out, the
// busy-drive error wins for known and unknown contractors alike, so the drive is checked first.
TEST_F(FleetTest, CheckOutRefusesADriveThatIsOutBeforeAnUnknownContractor) {
  db::Connection db = open();
  const Contractor dj = add(db, "DJ Nova");
  EXPECT_ERR(fleet_checkout_drive(db, "no-such-id", "KARAOKE A", ""), "Contractor not found");
  // The rejected call must leave no assignment row.
  EXPECT_EQ(count_rows(db, "SELECT COUNT(*) FROM drive_assignments"), 0);

  Result<DriveAssignment> out = fleet_checkout_drive(db, dj.id, "KARAOKE A", "");
  ASSERT_OK(out);
  EXPECT_TRUE(is_utc_stamp(out->checked_out_at)) << out->checked_out_at;
  EXPECT_EQ(out->checked_in_at, std::nullopt);
  for (const std::string& contractor : {dj.id, std::string("no-such-id")}) {
    SCOPED_TRACE(contractor);
    EXPECT_ERR(fleet_checkout_drive(db, contractor, "KARAOKE A", ""),
               "Drive 'KARAOKE A' is already checked out. Check it in first.");
  }
  // Another drive, and other letter case, are free.
  EXPECT_OK(fleet_checkout_drive(db, dj.id, "karaoke a", ""));
}

// A second check-in of the same assignment keeps the earlier stamp: the test backdates
// checked_in_at directly and expects it unchanged, along with the stored notes and the joined
// contractor name.
TEST_F(FleetTest, CheckInStampsOnceAndReportsUnknownAssignments) {
  db::Connection db = open();
  const Contractor dj = add(db, "DJ Nova");
  Result<DriveAssignment> out = fleet_checkout_drive(db, dj.id, "KARAOKE A", "n");
  ASSERT_OK(out);
  Result<DriveAssignment> first = fleet_checkin_drive(db, out->id);
  ASSERT_OK(first);
  ASSERT_TRUE(first->checked_in_at.has_value());
  // Checked in a while later: the first stamp stays.
  exec(db, "UPDATE drive_assignments SET checked_in_at = '2000-01-01 00:00:00'");
  Result<DriveAssignment> second = fleet_checkin_drive(db, out->id);
  ASSERT_OK(second);
  EXPECT_EQ(second->checked_in_at, "2000-01-01 00:00:00");
  EXPECT_EQ(second->notes, "n");
  EXPECT_EQ(second->contractor_name, "DJ Nova");

  // An unknown id surfaces the query's no-row error under the 'Assignment not found' prefix.
  EXPECT_ERR(fleet_checkin_drive(db, "no-such-id"), "Assignment not found: Query returned no rows");
  EXPECT_OK(fleet_checkout_drive(db, dj.id, "KARAOKE A", ""));  // free again
}

TEST_F(FleetTest, HistoryIsNewestFirstWithTiesInTheSameSecondNewestRowFirst) {
  db::Connection db = open();
  const Contractor dj = add(db, "DJ Nova");
  std::vector<std::string> ids;
  for (int i = 0; i < 3; ++i) {
    Result<DriveAssignment> out = fleet_checkout_drive(db, dj.id, "KARAOKE A", "");
    ASSERT_OK(out);
    ASSERT_OK(fleet_checkin_drive(db, out->id));
    ids.push_back(out->id);
  }
  // With all three check-outs in one second, only insertion order can break the tie, and the
  // newest row must come first.
  exec(db, "UPDATE drive_assignments SET checked_out_at = '2025-07-04 12:00:00'");
  EXPECT_EQ(history_ids(db, "KARAOKE A"), (std::vector<std::string>{ids[2], ids[1], ids[0]}));
  // Moving the oldest row to a later time puts it first, and the tied pair keeps its newest-first
  // order behind it.
  exec(db, "UPDATE drive_assignments SET checked_out_at = '2025-07-05 00:00:00' WHERE id = '" + ids[0] + "'");
  EXPECT_EQ(history_ids(db, "KARAOKE A"), (std::vector<std::string>{ids[0], ids[2], ids[1]}));
  EXPECT_EQ(history_ids(db, "NEVER OUT"), std::vector<std::string>{});
}

TEST_F(FleetTest, FailureAfterTheInsertLeavesNoAssignmentBehind) {
  db::Connection db = open();
  const Contractor dj = add(db, "DJ Nova");
  // Stamps a time that cannot be read back as text.
  exec(db,
       "CREATE TRIGGER bad_stamp AFTER INSERT ON drive_assignments BEGIN "
       "UPDATE drive_assignments SET checked_out_at = X'35' WHERE id = NEW.id; END");
  // The trigger's blob makes reading the new row back fail after the insert has run, so the zero
  // count below shows the insert was undone.
  EXPECT_ERR(fleet_checkout_drive(db, dj.id, "KARAOKE A", ""),
             "Query error: Invalid column type Blob at index: 0, name: checked_out_at");
  EXPECT_EQ(count_rows(db, "SELECT COUNT(*) FROM drive_assignments"), 0);
  EXPECT_FALSE(db.in_transaction());
}

// Each thread opens its own connection before the latch, so all eight reach fleet_checkout_drive
// together; a failed open is stored as its own error and fails the message check.
TEST_F(FleetTest, ConcurrentCheckOutsOfOneDriveOnSeparateConnectionsLetExactlyOneThrough) {
  constexpr int kCallers = 8;
  std::string contractor_id;
  {
    db::Connection db = open();
    contractor_id = add(db, "DJ Nova").id;
  }
  // Every slot starts as an error, so a thread that never writes its result cannot count as a
  // success.
  std::vector<Result<DriveAssignment>> results(kCallers, Err("not run"));
  std::latch ready(kCallers);
  std::vector<std::thread> callers;
  for (int i = 0; i < kCallers; ++i) {
    callers.emplace_back([&, i] {
      Result<db::Connection> db = open_fleet_db();
      ready.arrive_and_wait();
      if (!db) {
        results[i] = Err(db.error());
        return;
      }
      results[i] = fleet_checkout_drive(*db, contractor_id, "KARAOKE A", "");
    });
  }
  for (std::thread& caller : callers) caller.join();
  int succeeded = 0;
  for (const Result<DriveAssignment>& result : results) {
    if (result) {
      ++succeeded;
    } else {
      EXPECT_EQ(result.error(), "Drive 'KARAOKE A' is already checked out. Check it in first.");
    }
  }
  // Exactly one success, and every loser must see the busy-drive message rather than a database
  // lock or busy error.
  EXPECT_EQ(succeeded, 1);
  db::Connection db = open();
  EXPECT_EQ(count_rows(db, "SELECT COUNT(*) FROM drive_assignments"), 1);
}

// Removing a contractor deletes its checked-in assignments with it but is refused while any of its
// assignments is open; removing an unknown id succeeds and changes nothing.
TEST_F(FleetTest, RemovingAContractorTakesItsClosedHistoryAndRefusesWhileItHoldsADrive) {
  db::Connection db = open();
  const Contractor nova = add(db, "DJ Nova");
  const Contractor vega = add(db, "DJ Vega");
  for (const char* drive : {"A", "B"}) {
    Result<DriveAssignment> out = fleet_checkout_drive(db, nova.id, drive, "");
    ASSERT_OK(out);
    ASSERT_OK(fleet_checkin_drive(db, out->id));
  }
  Result<DriveAssignment> held = fleet_checkout_drive(db, vega.id, "A", "");
  ASSERT_OK(held);

  EXPECT_ERR(fleet_remove_contractor(db, vega.id),
             "Cannot remove contractor with active drive assignments. Check in all drives first.");
  EXPECT_OK(fleet_remove_contractor(db, nova.id));
  // Nova's history on A is gone, and only Vega's open assignment remains.
  EXPECT_EQ(history_ids(db, "A"), std::vector<std::string>{held->id});
  EXPECT_EQ(history_ids(db, "B"), std::vector<std::string>{});
  EXPECT_EQ(count_rows(db, "SELECT COUNT(*) FROM drive_assignments"), 1);
  EXPECT_OK(fleet_remove_contractor(db, "no-such-id"));
  EXPECT_EQ(count_rows(db, "SELECT COUNT(*) FROM contractors"), 1);

  ASSERT_OK(fleet_checkin_drive(db, held->id));
  // Once checked in, Vega can be removed, and its history goes with it.
  EXPECT_OK(fleet_remove_contractor(db, vega.id));
  EXPECT_EQ(count_rows(db, "SELECT COUNT(*) FROM contractors"), 0);
  EXPECT_EQ(count_rows(db, "SELECT COUNT(*) FROM drive_assignments"), 0);
}

// Four drives get scans, Alpha twice with different scan times, so the overview must pick each
// drive's newest scan.
TEST_F(FleetTest, OverviewJoinsNewestScansToHoldersByExactNameInByteOrder) {
  store_scan("beta", "scan-beta", {}, 7);
  store_scan("Alpha", "scan-alpha-old", {}, 1);
  store_scan("Alpha", "scan-alpha-new", {}, 2);
  set_scanned_at("Alpha", "scan-alpha-old", "2025-01-01 00:00:00");
  set_scanned_at("Alpha", "scan-alpha-new", "2025-02-01 00:00:00");
  store_scan("Zulu", "scan-zulu", {}, 3);

  db::Connection db = open();
  // With no assignment yet, the active count is zero.
  Result<FleetOverview> empty = fleet_get_overview(db, db::profiles_dir());
  ASSERT_OK(empty);
  EXPECT_EQ(empty->active_assignments, 0u);

  const Contractor vega = add(db, "vega");
  const Contractor nova = add(db, "Nova");
  Result<DriveAssignment> zulu = fleet_checkout_drive(db, vega.id, "Zulu", "");
  ASSERT_OK(zulu);
  ASSERT_OK(fleet_checkout_drive(db, nova.id, "no profile", ""));
  // 'alpha' differs from 'Alpha' only in case and must not pick up Alpha's scan.
  ASSERT_OK(fleet_checkout_drive(db, nova.id, "alpha", ""));  // not Alpha

  Result<FleetOverview> overview = fleet_get_overview(db, db::profiles_dir());
  ASSERT_OK(overview);
  std::vector<std::string> names;
  // Byte order puts every capital before any lower-case letter, so 'Zulu' comes before 'alpha' and
  // 'beta'.
  for (const FleetDrive& drive : overview->drives) names.push_back(drive.drive_name);
  // The drives out without a profile are rows of their own.
  EXPECT_EQ(names, (std::vector<std::string>{"Alpha", "Zulu", "alpha", "beta", "no profile"}));
  // Alpha shows its newer scan, with that scan's file count of 2, and no holder.
  EXPECT_EQ(overview->drives[0].scan_id, "scan-alpha-new");
  EXPECT_EQ(overview->drives[0].total_files, 2u);
  EXPECT_EQ(overview->drives[0].assigned_to, std::nullopt);
  EXPECT_EQ(overview->drives[1].assigned_to, "vega");
  EXPECT_EQ(overview->drives[1].assignment_id, zulu->id);
  EXPECT_EQ(overview->drives[1].checked_out_at, zulu->checked_out_at);
  EXPECT_EQ(overview->drives[2].assigned_to, "Nova");
  // A drive that is out with no scan has no scan fields and a zero file count.
  EXPECT_EQ(overview->drives[2].scan_id, std::nullopt);
  EXPECT_EQ(overview->drives[2].scanned_at, std::nullopt);
  EXPECT_EQ(overview->drives[2].total_files, 0u);
  // Five drives: four scanned plus 'no profile'; three assignments are open.
  EXPECT_EQ(overview->total_drives, 5u);
  EXPECT_EQ(overview->active_assignments, 3u);
  ASSERT_EQ(overview->contractors.size(), 2u);
  // Contractors are listed in byte order too, so 'Nova' comes before 'vega'.
  EXPECT_EQ(overview->contractors[0].name, "Nova");
  EXPECT_EQ(overview->contractors[1].name, "vega");
}

// Checked out, then the drive's only scan deleted: the drive stays in the
// overview with its holder, is checked in from there, and the contractor can
// then be removed.
TEST_F(FleetTest, ADriveWhoseScansWereDeletedWhileOutCanStillBeCheckedIn) {
  store_scan("KARAOKE A", "only-scan", {}, 4);
  db::Connection db = open();
  const Contractor dj = add(db, "DJ Nova");
  Result<DriveAssignment> out = fleet_checkout_drive(db, dj.id, "KARAOKE A", "Friday");
  ASSERT_OK(out);
  ASSERT_OK(db::delete_scan("only-scan", "KARAOKE A"));

  // With its scan deleted, the drive stays listed only through its open assignment.
  Result<FleetOverview> orphaned = fleet_get_overview(db, db::profiles_dir());
  ASSERT_OK(orphaned);
  ASSERT_EQ(orphaned->drives.size(), 1u);
  const FleetDrive& drive = orphaned->drives[0];
  EXPECT_EQ(drive.drive_name, "KARAOKE A");
  EXPECT_EQ(drive.scan_id, std::nullopt);
  EXPECT_EQ(drive.total_files, 0u);
  EXPECT_EQ(drive.assigned_to, "DJ Nova");
  EXPECT_EQ(drive.checked_out_at, out->checked_out_at);
  ASSERT_EQ(drive.assignment_id, out->id);
  EXPECT_EQ(orphaned->total_drives, 1u);
  EXPECT_EQ(orphaned->active_assignments, 1u);

  ASSERT_OK(fleet_checkin_drive(db, *drive.assignment_id));
  Result<FleetOverview> returned = fleet_get_overview(db, db::profiles_dir());
  ASSERT_OK(returned);
  // After check-in nothing lists the drive, so the overview has no drives at all.
  EXPECT_TRUE(returned->drives.empty());
  EXPECT_EQ(returned->active_assignments, 0u);
  EXPECT_OK(fleet_remove_contractor(db, dj.id));
}

}  // namespace
}  // namespace velmaris::fleet
