/*
 * Tests export_insurance_html, which renders an InsuranceReport to a page and writes it into
 * Desktop under HOME. The file is named from the drive name and the clock's day, and the call
 * returns its full path. Each test runs in a fresh HOME with a fixed clock and a fault-injecting
 * file system, so the expected name and page are known beforehand and any single write step can be
 * made to fail. The cases check name and content, replacement of a same-day file, Desktop
 * creation, refusal of symlinks and NUL bytes, the old file kept on failure, and the fallback when
 * HOME is relative.
 */
#include "profiles/insurance_export.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <string>

#include "core/fs/fault_injecting_file_system.h"
#include "db/profile_test_fixture.h"
#include "profiles/insurance_page.h"
#include "support/assert_ok.h"
#include "support/temp_folder.h"

namespace velmaris::profiles {
namespace {

// The page is rendered with exactly this time, and its day appears in the file name as year, month
// and day digits.
const TimePoint kExportTime = TimePoint(std::chrono::sys_days(std::chrono::year(2025) / 3 / 14).time_since_epoch());

// A minimal report; only the drive name varies, because it feeds the file name.
InsuranceReport small_report(std::string drive_name) {
  InsuranceReport report;
  report.drive_name = std::move(drive_name);
  report.scan_id = "s1";
  report.total_size_display = "0.0 GB";
  report.risk_message = "LOW";
  report.recommendations = {"Keep this insurance report for your records"};
  return report;
}

// A fresh HOME for each test.
class ExportInsuranceHtmlTest : public db::ProfileTest {
 protected:
  std::filesystem::path desktop() const { return home_ / "Desktop"; }

  FixedClock clock_{kExportTime};
  fs::FaultInjectingFileSystem file_system_;
};

TEST_F(ExportInsuranceHtmlTest, WritesThePageOnTheDesktopAndReturnsItsPath) {
  std::filesystem::create_directory(desktop());
  const InsuranceReport report = small_report("KJ/Main Drive");

  // Both the slash and the space in the drive name become underscores, so the name stays a single
  // path component.
  Result<std::string> path = export_insurance_html(report, clock_, file_system_);
  ASSERT_OK(path);
  const std::filesystem::path expected = desktop() / "VELMARIS_Insurance_KJ_Main_Drive_20250314.html";
  EXPECT_EQ(*path, expected.string());
  // The snapshot must show exactly one file holding the rendered page, so no extra file such as a
  // partial page remains.
  EXPECT_EQ(testing::tree_snapshot(desktop()),
            (std::map<std::string, std::string>{
                {expected.filename().string(), "file:" + render_insurance_page(report, kExportTime)}}));
}

// The older file is far longer than the new page. An in-place write without truncation would leave
// its tail, so the test demands exact content and a single file.
TEST_F(ExportInsuranceHtmlTest, ReplacesAnEarlierExportOfTheSameDay) {
  const std::filesystem::path file = desktop() / "VELMARIS_Insurance_DJ_20250314.html";
  testing::write_test_file(file,
                           "an older, much longer page that must not leave a tail behind " + std::string(5000, 'x'));
  const InsuranceReport report = small_report("DJ");

  ASSERT_OK(export_insurance_html(report, clock_, file_system_));
  EXPECT_EQ(testing::read_test_file(file), render_insurance_page(report, kExportTime));
  EXPECT_EQ(testing::tree_snapshot(desktop()).size(), 1u);
}

// While a regular file sits where Desktop should be, export fails with ENOTDIR and leaves that
// file alone. Once the file is removed, export creates the folder itself.
TEST_F(ExportInsuranceHtmlTest, AMissingDesktopIsCreatedAndAFileInItsPlaceIsAnError) {
  testing::write_test_file(desktop(), "not a folder");
  EXPECT_ERR(export_insurance_html(small_report("DJ"), clock_, file_system_),
             "Write error: Not a directory (os error 20)");
  EXPECT_EQ(testing::read_test_file(desktop()), "not a folder");

  std::filesystem::remove(desktop());
  Result<std::string> path = export_insurance_html(small_report("DJ"), clock_, file_system_);
  ASSERT_OK(path);
  EXPECT_EQ(*path, (desktop() / "VELMARIS_Insurance_DJ_20250314.html").string());
  EXPECT_EQ(testing::read_test_file(*path), render_insurance_page(small_report("DJ"), kExportTime));
}

TEST_F(ExportInsuranceHtmlTest, AFailedWriteKeepsTheOldFileAndLeavesNoPartialPage) {
  const std::filesystem::path file = desktop() / "VELMARIS_Insurance_DJ_20250314.html";
  testing::write_test_file(file, "old page");
  struct Case {
    fs::FsOp op;
    int error;
    const char* text;
  };
  // Failing the write, the sync or the final rename each yields a Write error carrying the OS
  // message. The Desktop must still hold only the old page afterwards.
  const Case cases[] = {
      {fs::FsOp::kWrite, ENOSPC, "Write error: No space left on device (os error 28)"},
      {fs::FsOp::kSync, EIO, "Write error: Input/output error (os error 5)"},
      {fs::FsOp::kRename, EACCES, "Write error: Permission denied (os error 13)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(fs::fs_op_name(c.op));
    // Failures from the previous case are cleared first, so only this case's operation fails.
    file_system_.clear_failures();
    file_system_.fail_always(c.op, c.error);
    EXPECT_ERR(export_insurance_html(small_report("DJ"), clock_, file_system_), c.text);
    EXPECT_EQ(testing::tree_snapshot(desktop()),
              (std::map<std::string, std::string>{{file.filename().string(), "file:old page"}}));
  }
}

TEST_F(ExportInsuranceHtmlTest, NeverWritesThroughWhatIsNotARegularFile) {
  std::filesystem::create_directory(desktop());
  const std::filesystem::path file = desktop() / "VELMARIS_Insurance_DJ_20250314.html";
  const std::filesystem::path elsewhere = home_ / "elsewhere.txt";
  testing::write_test_file(elsewhere, "keep me");
  // The target name is a symlink to a file outside the Desktop. Export must refuse with Not a
  // regular file and leave both the link and the file it points to untouched.
  std::filesystem::create_symlink(elsewhere, file);

  EXPECT_ERR(export_insurance_html(small_report("DJ"), clock_, file_system_),
             "Write error: Not a regular file: " + file.string());
  EXPECT_EQ(testing::read_test_file(elsewhere), "keep me");
  EXPECT_TRUE(std::filesystem::is_symlink(file));
}

TEST_F(ExportInsuranceHtmlTest, ADriveNameWithANulByteWritesNothing) {
  std::filesystem::create_directory(desktop());
  // The explicit length of 12 keeps the NUL and the "/../../x" after it inside the string. Export
  // rejects the name with EINVAL and the Desktop stays empty.
  EXPECT_ERR(export_insurance_html(small_report(std::string("DJ\0/../../x", 12)), clock_, file_system_),
             "Write error: Invalid argument (os error 22)");
  EXPECT_TRUE(std::filesystem::is_empty(desktop()));
}

// A relative HOME is not used. Export falls back to /tmp/Desktop.
TEST_F(ExportInsuranceHtmlTest, AnUnusableHomeFallsBackToTmp) {
  ::setenv("HOME", "relative/home", 1);
  // Recorded so the cleanup removes /tmp/Desktop only if it did not exist before.
  const bool had_desktop = std::filesystem::exists(std::filesystem::symlink_status("/tmp/Desktop"));
  Result<std::string> path = export_insurance_html(small_report("DJ"), clock_, file_system_);
  // Whatever /tmp holds, the file is never written under the working folder.
  if (path) {
    EXPECT_EQ(*path, "/tmp/Desktop/VELMARIS_Insurance_DJ_20250314.html");
    std::filesystem::remove(*path);
    if (!had_desktop) std::filesystem::remove("/tmp/Desktop");  // only when empty
  } else {
    // Because /tmp is shared, a Write error is also accepted here; the only firm demand is that no
    // relative folder appears.
    EXPECT_TRUE(path.error().starts_with("Write error: ")) << path.error();
  }
  EXPECT_FALSE(std::filesystem::exists("relative"));
}

}  // namespace
}  // namespace velmaris::profiles
