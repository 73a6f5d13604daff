/*
 * Tests export_comparison_report end to end. It renders the page for the fixed clock's day, writes
 * it into Desktop under the test home, and replies with the written path. Writes go through a
 * FaultInjectingFileSystem, so single write, sync or rename steps can be made to fail, or the
 * process killed at one of them. Each test then inspects the desktop with tree_snapshot. The
 * expected content is always render_comparison_page for the same result and day, so these tests
 * check placement and failure handling, not the page itself.
 */
#include "db/comparison_report.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <map>
#include <string>

#include "core/fs/fault_injecting_file_system.h"
#include "core/fs/posix_file_system.h"
#include "core/fs/temporary_files.h"
#include "db/comparison_report_page.h"
#include "db/profile_test_fixture.h"
#include "support/assert_ok.h"
#include "support/killed_child.h"
#include "support/temp_folder.h"

namespace velmaris::db {
namespace {

// Noon UTC: the same calendar day in every time zone within twelve hours.
const TimePoint kExportTime =
    TimePoint(std::chrono::sys_days(std::chrono::year(2025) / 3 / 14).time_since_epoch() + std::chrono::hours(12));
// The name the renderer derives from small_result's drive names and the export day. Every test
// expects the report under this name.
constexpr const char* kFileName = "VELMARIS_Comparison_My_Drive_vs_Backup_2_2025-03-14.html";

// Sets only the two names the file name is built from, plus a full match.
ComparisonResult small_result() {
  ComparisonResult result;
  result.master_name = "My Drive";
  result.compare_name = "Backup.2";
  result.match_percentage = 100.0;
  return result;
}

// A fresh HOME for each test.
class ExportComparisonReportTest : public ProfileTest {
 protected:
  std::filesystem::path desktop() const { return home_ / "Desktop"; }

  FixedClock clock_{kExportTime};
  fs::FaultInjectingFileSystem file_system_;
};

// The reply's output_path is the report's full path, and the desktop ends up holding exactly that
// one file with the rendered page.
TEST_F(ExportComparisonReportTest, WritesThePageOnTheDesktopAndRepliesWithItsPath) {
  std::filesystem::create_directory(desktop());
  Result<ReportPath> path = export_comparison_report(small_result(), clock_, file_system_);
  ASSERT_OK(path);
  EXPECT_EQ(path->output_path, (desktop() / kFileName).string());
  EXPECT_EQ(testing::tree_snapshot(desktop()),
            (std::map<std::string, std::string>{
                {kFileName, "file:" + render_comparison_page(small_result(), "2025-03-14")}}));
}

TEST_F(ExportComparisonReportTest, AnEarlierReportOfTheSameNameIsReplacedWhole) {
  // The old file is far longer than the new page, so any leftover tail would show. The content
  // must equal the new page exactly, and no other file may remain.
  testing::write_test_file(desktop() / kFileName, "an older, much longer page " + std::string(50000, 'x'));
  ASSERT_OK(export_comparison_report(small_result(), clock_, file_system_));
  EXPECT_EQ(testing::read_test_file(desktop() / kFileName), render_comparison_page(small_result(), "2025-03-14"));
  EXPECT_EQ(testing::tree_snapshot(desktop()).size(), 1u);
}

TEST_F(ExportComparisonReportTest, AMissingDesktopIsCreatedAndAFileInItsPlaceIsAnError) {
  // A regular file where Desktop should be fails the export with the OS text and errno for "not a
  // directory", and that file keeps its content.
  testing::write_test_file(desktop(), "not a folder");
  EXPECT_ERR(export_comparison_report(small_result(), clock_, file_system_),
             "Failed to write report: Not a directory (os error 20)");
  EXPECT_EQ(testing::read_test_file(desktop()), "not a folder");

  // Once that file is removed, the missing Desktop is created and the export succeeds.
  std::filesystem::remove(desktop());
  Result<ReportPath> path = export_comparison_report(small_result(), clock_, file_system_);
  ASSERT_OK(path);
  EXPECT_EQ(path->output_path, (desktop() / kFileName).string());
  EXPECT_EQ(testing::read_test_file(desktop() / kFileName), render_comparison_page(small_result(), "2025-03-14"));
}

TEST_F(ExportComparisonReportTest, AFailedWriteLeavesTheOldPageAndNoPartOfTheNewOne) {
  testing::write_test_file(desktop() / kFileName, "old page");
  struct Case {
    fs::FsOp op;
    int error;
    const char* text;
  };
  // A write, sync or rename failure each gives the OS message with its errno. The desktop still
  // holds only the old page: the new content never appears under the report's name, and no
  // temporary file is left.
  const Case cases[] = {
      {fs::FsOp::kWrite, ENOSPC, "Failed to write report: No space left on device (os error 28)"},
      {fs::FsOp::kSync, EIO, "Failed to write report: Input/output error (os error 5)"},
      {fs::FsOp::kRename, EACCES, "Failed to write report: Permission denied (os error 13)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(fs::fs_op_name(c.op));
    // Cleared before each case, so only that case's operation fails.
    file_system_.clear_failures();
    file_system_.fail_always(c.op, c.error);
    EXPECT_ERR(export_comparison_report(small_result(), clock_, file_system_), c.text);
    EXPECT_EQ(testing::tree_snapshot(desktop()), (std::map<std::string, std::string>{{kFileName, "file:old page"}}));
  }
}

// A report killed before its page was put in place leaves the page under
// its temporary name; the next report written on the desktop removes it,
// but never the temporary file of a write still going on there.
TEST_F(ExportComparisonReportTest, TheNextReportRemovesWhatAKilledOneLeft) {
  std::filesystem::create_directory(desktop());
  // The child gets its own file system whose hook kills the process at the first sync. The page
  // data is written by then, but the report's name does not hold it yet.
  ASSERT_TRUE(testing::killed_in_child([&] {
    fs::FaultInjectingFileSystem file_system;
    file_system.before(fs::FsOp::kSync,
                       [](const std::filesystem::path&, const std::filesystem::path&) { testing::kill_now(); });
    (void)export_comparison_report(small_result(), clock_, file_system);
  }));
  const std::string page = render_comparison_page(small_result(), "2025-03-14");
  std::map<std::string, std::string> left = testing::tree_snapshot(desktop());
  ASSERT_EQ(left.size(), 1u);
  // The single leftover is a dot-prefixed temporary named after the report, and it holds the whole
  // page.
  EXPECT_TRUE(left.begin()->first.starts_with("." + std::string(kFileName) + ".velmaris-tmp-")) << left.begin()->first;
  EXPECT_EQ(left.begin()->second, "file:" + page);

  // A temporary created beside another file stands for a write still going on. The expected
  // snapshot shows it kept, empty, while the killed export's leftover is gone and the report is in
  // place.
  auto writing = fs::create_temporary_beside(fs::PosixFileSystem::instance(), desktop() / "songbook.html", 0644);
  ASSERT_OK(writing);
  ASSERT_OK(export_comparison_report(small_result(), clock_, file_system_));
  EXPECT_EQ(testing::tree_snapshot(desktop()), (std::map<std::string, std::string>{
                                                   {kFileName, "file:" + page},
                                                   {writing->name.filename().string(), "file:"},
                                               }));
}

// A symlink or a folder at the report's name fails with "Not a regular file" and is left alone.
// The link's target keeps its text, and the folder stays empty.
TEST_F(ExportComparisonReportTest, ALinkOrFolderAtTheReportsNameIsLeftAlone) {
  std::filesystem::create_directory(desktop());
  const std::filesystem::path elsewhere = home_ / "elsewhere.txt";
  testing::write_test_file(elsewhere, "keep me");
  std::filesystem::create_symlink(elsewhere, desktop() / kFileName);
  EXPECT_ERR(export_comparison_report(small_result(), clock_, file_system_),
             "Failed to write report: Not a regular file: " + (desktop() / kFileName).string());
  EXPECT_EQ(testing::read_test_file(elsewhere), "keep me");
  EXPECT_TRUE(std::filesystem::is_symlink(desktop() / kFileName));

  std::filesystem::remove(desktop() / kFileName);
  std::filesystem::create_directory(desktop() / kFileName);
  EXPECT_ERR(export_comparison_report(small_result(), clock_, file_system_),
             "Failed to write report: Not a regular file: " + (desktop() / kFileName).string());
  EXPECT_TRUE(std::filesystem::is_empty(desktop() / kFileName));
}

}  // namespace
}  // namespace velmaris::db
