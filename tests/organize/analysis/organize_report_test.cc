/*
 * Tests the organize report in two layers. First, render_organize_page turns an OrganizeAnalysis
 * and a date string into a full HTML page, which is compared byte for byte with kGoldenPage.
 * Second, export_organize_report names the file from the drive name and the clock's date and
 * writes it on the desktop under home_. crafted_analysis() fills every section the page shows with
 * text that needs escaping, an overflow item and a field the page never shows. Export tests use a
 * FixedClock at kExportTime and a FaultInjectingFileSystem, and cover overwriting, a missing
 * desktop and a symbolic link at the report's name.
 */
#include "organize/analysis/organize_report.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "core/fs/fault_injecting_file_system.h"
#include "db/profile_test_fixture.h"
#include "organize/analysis/organize_report_page.h"
#include "support/assert_ok.h"
#include "support/temp_folder.h"

namespace velmaris::organize {
namespace {

// Noon UTC: the same calendar day in every time zone within twelve hours.
const TimePoint kExportTime =
    TimePoint(std::chrono::sys_days(std::chrono::year(2025) / 3 / 14).time_since_epoch() + std::chrono::hours(12));

// Fills each shown section with values that test escaping, size formatting, grouping and overflow
// rows, plus fields the page leaves out.
OrganizeAnalysis crafted_analysis() {
  OrganizeAnalysis analysis;
  // The ampersand must come out as &amp; in the title, heading and footer, and as part of an
  // underscore run in the file name.
  analysis.drive_name = "Gig Drive 2024 & Co";
  analysis.scan_id = "scan-1";
  // The zero-count "... and 1 more" item is not drawn: the golden table has only the Thumbs.db row
  // under the category.
  analysis.cleanup_targets = {{"Windows Junk Files",
                               "desktop.ini, Thumbs.db scattered across folders",
                               {{"/v/a/Thumbs.db", 1, 2048}, {"... and 1 more", 0, 0}},
                               2,
                               4096}};
  analysis.cleanup_total_files = 2;
  analysis.cleanup_total_bytes = 4096;
  // The angle brackets must be escaped in the folder cell.
  analysis.empty_folders = {{"/v/<Empty>", 1}};
  // Quotes in the description become &quot;, and each folder row shows its name rather than its
  // path.
  analysis.duplicate_folders = {{"karaoke",
                                 "2 folders with similar name \"karaoke\"",
                                 {{"/v/Karaoke", "Karaoke", 30, 1536}, {"/v/karaoke_old", "karaoke_old", 10, 0}}}};
  // Three files are listed but the total is 5: the badge and the Scattered Files card show 5,
  // while the table groups listed files by folder, with B (2 files, 200 + 300 = 500 bytes) before
  // A.
  analysis.scattered_content = {{"Karaoke Files Outside Karaoke Folder",
                                 "ZIP/CDG karaoke files found outside main karaoke/ directory",
                                 {"karaoke/", "<b>"},
                                 {{"/v/A/1.zip", "1.zip", "karaoke", 100, "A"},
                                  {"/v/B/2.zip", "2.zip", "karaoke", 200, "B"},
                                  {"/v/B/3.zip", "3.zip", "karaoke", 300, "B"}},
                                 5}};
  // 1073741824 bytes is 1024 × 1024 × 1024 and shows as 1.0 GB; sizes use steps of 1024, so 2048
  // becomes 2.0 KB and 1536 becomes 1.5 KB.
  analysis.suspicious_folders = {
      {"/v/Backups", "Backups", "Old backup — likely not needed on a DJ drive", 2, 1073741824}};
  // Shown nowhere in the page.
  analysis.case_collisions = {{{"/v/Pop", "/v/pop"}, "pop", "never shown"}};
  // The page has no section or card for metadata junk either.
  analysis.metadata_junk = {1, 2, {{"/v", 1, 2}}};
  return analysis;
}

// The page of crafted_analysis(), written out by hand.
constexpr std::string_view kGoldenPage = R"(<!DOCTYPE html>
<html lang="en">
<head>
<meta charset="UTF-8">
<meta name="viewport" content="width=device-width, initial-scale=1.0">
<title>Velmaris — Organization Report — Gig Drive 2024 &amp; Co</title>
<style>
*{margin:0;padding:0;box-sizing:border-box}
body{background:#000;color:#ece9f5;font-family:'Inter','SF Pro Display',-apple-system,BlinkMacSystemFont,sans-serif;line-height:1.6;padding:0}
.container{max-width:960px;margin:0 auto;padding:20px}
.header{background:linear-gradient(135deg,#0a0a14 0%,#141428 100%);border-bottom:3px solid #e6e600;padding:32px 24px;text-align:center}
.header h1{color:#e6e600;font-size:26px;font-weight:900;letter-spacing:1px}
.header .sub{color:#6b6b8a;font-size:13px;margin-top:4px}
.header .meta{color:#ece9f5;font-size:12px;margin-top:12px}
.summary-grid{display:grid;grid-template-columns:repeat(auto-fit,minmax(140px,1fr));gap:12px;margin:24px 0}
.summary-card{background:#141428;border:1px solid #1e1e3c;border-radius:8px;padding:16px;text-align:center}
.summary-card .value{font-size:24px;font-weight:800;color:#e6e600}
.summary-card .value.blue{color:#3333ff}
.summary-card .value.red{color:#ff3333}
.summary-card .value.green{color:#33ff66}
.summary-card .label{font-size:10px;text-transform:uppercase;letter-spacing:1px;color:#6b6b8a;margin-top:4px}
.section{margin:32px 0}
.section-header{display:flex;align-items:center;gap:10px;padding:10px 0;border-bottom:2px solid #1e1e3c;margin-bottom:16px}
.section-header h2{color:#e6e600;font-size:18px;font-weight:800}
.section-header .badge{background:#1e1e3c;color:#6b6b8a;font-size:11px;padding:2px 10px;border-radius:12px}
.card{background:#0a0a14;border:1px solid #1e1e3c;border-radius:8px;padding:14px 16px;margin-bottom:10px}
.card-title{font-size:14px;font-weight:700;color:#ece9f5;margin-bottom:4px}
.card-desc{font-size:11px;color:#6b6b8a;margin-bottom:10px}
.card-meta{font-size:11px;color:#6b6b8a}
table{width:100%;border-collapse:collapse;font-size:12px}
th{text-align:left;padding:8px 10px;background:#141428;color:#6b6b8a;font-size:10px;text-transform:uppercase;letter-spacing:1px;border-bottom:1px solid #1e1e3c}
td{padding:6px 10px;border-bottom:1px solid #0a0a14;color:#ece9f5}
td.mono{font-family:'SF Mono','Fira Code',monospace;font-size:11px}
td.num{text-align:right;font-variant-numeric:tabular-nums;color:#6b6b8a}
tr:hover td{background:#141428}
.footer{text-align:center;padding:32px 20px;border-top:1px solid #1e1e3c;color:#6b6b8a;font-size:11px;margin-top:40px}
.footer .brand{color:#e6e600;font-weight:700}
@media(max-width:640px){
  .summary-grid{grid-template-columns:repeat(2,1fr)}
  .container{padding:12px}
  td.mono{max-width:180px;overflow:hidden;text-overflow:ellipsis;white-space:nowrap}
}
</style>
</head>
<body>

<div class="header">
  <h1>Velmaris — Organization Report</h1>
  <p class="sub">Gig Drive 2024 &amp; Co</p>
  <p class="meta">Generated 2025-03-14 &middot; Read-only analysis &middot; No files were modified</p>
</div>

<div class="container">

<div class="summary-grid">
  <div class="summary-card">
    <div class="value red">2</div>
    <div class="label">Cleanup Files</div>
  </div>
  <div class="summary-card">
    <div class="value">1</div>
    <div class="label">Empty Folders</div>
  </div>
  <div class="summary-card">
    <div class="value blue">1</div>
    <div class="label">Duplicate Groups</div>
  </div>
  <div class="summary-card">
    <div class="value">5</div>
    <div class="label">Scattered Files</div>
  </div>
  <div class="summary-card">
    <div class="value red">1</div>
    <div class="label">Suspicious Folders</div>
  </div>
  <div class="summary-card">
    <div class="value green">1.0 GB</div>
    <div class="label">Reclaimable Space</div>
  </div>
</div>

<div class="section">
<div class="section-header">
  <h2>1. Cleanup Targets</h2>
  <span class="badge">2 files &middot; 4.0 KB</span>
</div>
<table>
<tr><th>Category</th><th>Description</th><th style="text-align:right">Files</th><th style="text-align:right">Size</th></tr>
<tr><td>Windows Junk Files</td><td class="mono">desktop.ini, Thumbs.db scattered across folders</td><td class="num">2</td><td class="num">4.0 KB</td></tr>
<tr><td></td><td class="mono" style="padding-left:24px;color:#6b6b8a">/v/a/Thumbs.db</td><td class="num">1</td><td class="num">2.0 KB</td></tr>

</table>
</div>
<div class="section">
<div class="section-header">
  <h2>2. Empty / Junk-Only Folders</h2>
  <span class="badge">1 folders</span>
</div>
<table>
<tr><th>Folder Path</th><th style="text-align:right">Depth</th></tr>
<tr><td class="mono">/v/&lt;Empty&gt;</td><td class="num">1</td></tr>

</table>
</div>
<div class="section">
<div class="section-header">
  <h2>3. Duplicate Folder Detection</h2>
  <span class="badge">1 groups</span>
</div>
<div class="card">
<div class="card-title">2 folders with similar name &quot;karaoke&quot;</div>
<table>
<tr><th>Folder Name</th><th style="text-align:right">Files</th><th style="text-align:right">Size</th></tr>
<tr><td class="mono">Karaoke</td><td class="num">30</td><td class="num">1.5 KB</td></tr>
<tr><td class="mono">karaoke_old</td><td class="num">10</td><td class="num">0 B</td></tr>

</table>
</div>

</div>
<div class="section">
<div class="section-header">
  <h2>4. Scattered Content</h2>
  <span class="badge">5 files</span>
</div>
<div class="card">
<div class="card-title">Karaoke Files Outside Karaoke Folder</div>
<div class="card-desc">ZIP/CDG karaoke files found outside main karaoke/ directory</div>
<table>
<tr><th>Source Folder</th><th style="text-align:right">Files</th><th style="text-align:right">Size</th></tr>
<tr><td class="mono">B</td><td class="num">2</td><td class="num">500 B</td></tr>
<tr><td class="mono">A</td><td class="num">1</td><td class="num">100 B</td></tr>

</table>
<div class="card-meta">Expected locations: karaoke/, &lt;b&gt;</div>
</div>

</div>
<div class="section">
<div class="section-header">
  <h2>5. Suspicious Folders</h2>
  <span class="badge">1 folders &middot; 1.0 GB</span>
</div>
<table>
<tr><th>Folder</th><th>Reason</th><th style="text-align:right">Files</th><th style="text-align:right">Size</th></tr>
<tr><td class="mono">Backups</td><td>Old backup — likely not needed on a DJ drive</td><td class="num">2</td><td class="num">1.0 GB</td></tr>

</table>
</div>

</div>

<div class="footer">
  <p>Generated by <span class="brand">Velmaris</span> — your music library, organised and gig-ready</p>
  <p style="margin-top:4px">Gig Drive 2024 &amp; Co &middot; 2025-03-14</p>
</div>

</body>
</html>)";

// The date string is printed as given, in the meta line and the footer.
TEST(OrganizeReportPageTest, CraftedAnalysisGivesTheGoldenPage) {
  EXPECT_EQ(render_organize_page(crafted_analysis(), "2025-03-14"), kGoldenPage);
}

// With no entries every section is left out rather than drawn empty, and each leaves only a blank
// line between the summary grid and the footer; count cards show 0 and the size card shows 0 B.
TEST(OrganizeReportPageTest, EmptyListsLeaveEmptyLinesAndZeroCards) {
  OrganizeAnalysis analysis;
  analysis.drive_name = "GIG";
  const std::string page = render_organize_page(analysis, "2025-03-14");
  // No section heading at all.
  EXPECT_EQ(page.find("<h2>"), std::string::npos);
  EXPECT_NE(page.find("<div class=\"value green\">0 B</div>\n    <div class=\"label\">Reclaimable Space</div>\n  "
                      "</div>\n</div>\n\n\n\n\n\n\n\n</div>\n\n<div class=\"footer\">"),
            std::string::npos);
  EXPECT_NE(page.find("<div class=\"value red\">0</div>"), std::string::npos);
}

// The empty-folder table stops at 50 rows; any further folders add one grey row naming how many
// remain, and the badge shows the full count with thousands separators.
TEST(OrganizeReportPageTest, EmptyFolderRowsStopAtFifty) {
  const struct {
    std::size_t folders;
    const char* badge;
    const char* last_row;  // nullptr: no extra row
  } cases[] = {
      {50, "<span class=\"badge\">50 folders</span>", nullptr},
      {51, "<span class=\"badge\">51 folders</span>", "... and 1 more"},
      {1234, "<span class=\"badge\">1,234 folders</span>", "... and 1184 more"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.folders);
    OrganizeAnalysis analysis;
    // Every row has the same path, so counting that cell counts the rows.
    analysis.empty_folders.assign(c.folders, EmptyFolder{"/v/E", 1});
    const std::string page = render_organize_page(analysis, "2025-03-14");
    EXPECT_NE(page.find("<h2>2. Empty / Junk-Only Folders</h2>"), std::string::npos);  // numbers are fixed
    EXPECT_NE(page.find(c.badge), std::string::npos);
    std::size_t rows = 0;
    for (std::size_t at = page.find("<td class=\"mono\">/v/E</td>"); at != std::string::npos;
         at = page.find("<td class=\"mono\">/v/E</td>", at + 1)) {
      ++rows;
    }
    // Exactly 50 rows for each case: 50, 51 and 1234 folders.
    EXPECT_EQ(rows, 50u);
    if (c.last_row == nullptr) {
      // At exactly 50 folders there is no overflow row.
      EXPECT_EQ(page.find("more</td>"), std::string::npos);
    } else {
      // The overflow row closes the table with an empty depth cell; 1234 − 50 gives 1184.
      EXPECT_NE(page.find(std::string("color:#6b6b8a\">") + c.last_row + "</td><td></td></tr>\n\n</table>"),
                std::string::npos);
    }
  }
}

// Spaces, & and / each become one underscore, so " & " gives three in a row; accented and Greek
// letters are kept, and an empty name leaves two underscores side by side.
TEST(OrganizeReportPageTest, FileNameKeepsLettersOfEveryScript) {
  EXPECT_EQ(organize_report_file_name("Gig Drive 2024 & Co", "2025-03-14"),
            "VELMARIS_Organize_Report_Gig_Drive_2024___Co_2025-03-14.html");
  EXPECT_EQ(organize_report_file_name("Música/Δίσκος", "2025-03-14"),
            "VELMARIS_Organize_Report_Música_Δίσκος_2025-03-14.html");
  EXPECT_EQ(organize_report_file_name("", "2025-03-14"), "VELMARIS_Organize_Report__2025-03-14.html");
}

// Profile fixture with a desktop under home_, a clock fixed at kExportTime and a fault-injecting
// file system.
class ExportOrganizeReportTest : public db::ProfileTest {
 protected:
  std::filesystem::path desktop() const { return home_ / "Desktop"; }
  // Built from crafted_analysis()'s drive name and the day of kExportTime.
  static constexpr const char* kFileName = "VELMARIS_Organize_Report_Gig_Drive_2024___Co_2025-03-14.html";

  FixedClock clock_{kExportTime};
  fs::FaultInjectingFileSystem file_system_;
};

// An existing page with the same name is replaced; equality with the golden page shows that
// nothing of the older content remains.
TEST_F(ExportOrganizeReportTest, WritesThePageOnTheDesktop) {
  std::filesystem::create_directory(desktop());
  testing::write_test_file(desktop() / kFileName, "an older page " + std::string(5000, 'x'));
  Result<ReportPath> path = export_organize_report(crafted_analysis(), clock_, file_system_);
  ASSERT_OK(path);
  EXPECT_EQ(path->output_path, (desktop() / kFileName).string());
  EXPECT_EQ(testing::read_test_file(desktop() / kFileName), kGoldenPage);
}

// A regular file where the desktop folder should be makes the export fail with the OS error and
// leaves that file untouched; once it is removed, the desktop folder is created and the page is
// written.
TEST_F(ExportOrganizeReportTest, AMissingDesktopIsCreatedAndAFileInItsPlaceIsAnError) {
  testing::write_test_file(desktop(), "not a folder");
  EXPECT_ERR(export_organize_report(crafted_analysis(), clock_, file_system_),
             "Failed to write report: Not a directory (os error 20)");
  EXPECT_EQ(testing::read_test_file(desktop()), "not a folder");

  std::filesystem::remove(desktop());
  ASSERT_OK(export_organize_report(crafted_analysis(), clock_, file_system_));
  EXPECT_EQ(testing::read_test_file(desktop() / kFileName), kGoldenPage);
}

// A symbolic link at the report's name makes the export fail with an error naming that path; both
// the link and its target are left as they were.
TEST_F(ExportOrganizeReportTest, ASymlinkAtTheReportsNameIsNeverWrittenThrough) {
  std::filesystem::create_directory(desktop());
  const std::filesystem::path target = home_ / "precious.txt";
  testing::write_test_file(target, "keep me");
  std::filesystem::create_symlink(target, desktop() / kFileName);
  EXPECT_ERR(export_organize_report(crafted_analysis(), clock_, file_system_),
             "Failed to write report: Not a regular file: " + (desktop() / kFileName).string());
  EXPECT_TRUE(std::filesystem::is_symlink(desktop() / kFileName));
  EXPECT_EQ(testing::read_test_file(target), "keep me");
}

}  // namespace
}  // namespace velmaris::organize
