/*
 * Tests the HTML comparison page renderer on a hand-built ComparisonResult. It covers escaping of
 * every outside text, the fixed header, banner, summary card and footer lines, the signed delta
 * cells, the banner colour thresholds, the 200-file cap per section, and the report file name.
 * hostile_result puts "<", "&" and a double quote into each outside text, so any spot left
 * unescaped shows up as those raw characters. Most checks search the page for whole lines or
 * fragments with contains. They pin the exact markup but not where on the page it sits.
 */
#include "db/comparison_report_page.h"

#include <gtest/gtest.h>

#include <string>

namespace velmaris::db {
namespace {

// A small result whose every outside text carries "<", "&" and a double quote.
ComparisonResult hostile_result() {
  ComparisonResult result;
  result.master_name = "Master <&\"";
  result.master_path = "/Volumes/M";
  result.master_scan_id = "m1";
  result.compare_name = "Gig <&\"";
  result.compare_path = "/Volumes/G";
  result.compare_scan_id = "c1";
  result.master_total_files = 1234;
  result.compare_total_files = 5;
  result.master_total_bytes = 1536;
  result.compare_total_bytes = 0;
  result.matching_files = 4;
  result.match_percentage = 97.5;
  result.missing_from_compare_count = 1;
  result.extra_on_compare_count = 2;
  // The three type rows give a positive, a negative and a zero delta. The 1024 also checks the
  // thousands separator in the delta cell.
  result.type_comparison = {{"Karaoke <&\"", 1024, 0, 1024}, {"Audio", 3, 1503, -1500}, {"Other", 2, 2, 0}};
  result.missing_by_folder = {{"Folder <&\"", 1}};
  result.missing_by_extension = {{".ext<&\"", 1}};
  // The fields go in the order filename, extension, size, media type, path. The 2048-byte size and
  // the hostile type text both reach the file list.
  result.missing_from_compare = {{"file <&\".mp3", "mp3", 2048, "type<&\"", "/Volumes/M/x/file.mp3"}};
  // An empty folder key, which a section prints as (root).
  result.extra_by_folder = {{"", 2}};
  result.extra_by_extension = {{"(no ext)", 2}};
  result.extra_on_compare = {{"a", "", 1, "other", "/Volumes/G/a"}, {"b", "", 2, "other", "/Volumes/G/b"}};
  // 1,100 is neither 1,234 master files plus 2 extra nor any other sum of the totals, so the info
  // line shows which figure the page prints.
  result.total_unique_files = 1100;
  return result;
}

bool contains(const std::string& text, const std::string& piece) { return text.find(piece) != std::string::npos; }

TEST(ComparisonReportPageTest, EveryOutsideTextIsEscaped) {
  const std::string page = render_comparison_page(hostile_result(), "2025-03-14");
  // The raw three-character sequence must not survive anywhere, the title included.
  EXPECT_FALSE(contains(page, "<&\"")) << page;
  for (const char* escaped :
       {"Master &lt;&amp;&quot;", "Gig &lt;&amp;&quot;", "Karaoke &lt;&amp;&quot;", "Folder &lt;&amp;&quot;",
        ".ext&lt;&amp;&quot;", "file &lt;&amp;&quot;.mp3", "type&lt;&amp;&quot;"}) {
    EXPECT_TRUE(contains(page, escaped)) << escaped;
  }
  // The title joins both escaped drive names around "vs".
  EXPECT_TRUE(
      contains(page, "<title>Velmaris — Comparison Report — Master &lt;&amp;&quot; vs Gig &lt;&amp;&quot;</title>"));
}

TEST(ComparisonReportPageTest, HeaderBannerCardsAndFooter) {
  const std::string page = render_comparison_page(hostile_result(), "2025-03-14");
  for (
      const char* line : {
          R"(<meta name="viewport" content="width=device-width, initial-scale=1.0">)",
          R"(<p class="meta">Generated 2025-03-14 &middot; Read-only comparison &middot; No files were modified</p>)",
          R"(<div class="pct">97.5%</div>)",
          // Out of the distinct names, not the 1,234 master files plus 2 extra.
          R"(<div class="info">4 matching files out of 1,100 unique files across both drives</div>)",
          R"(<div class="summary-card"><div class="value">1,234</div><div class="label">Master &lt;&amp;&quot; Files</div></div>)",
          R"(<div class="summary-card"><div class="value blue">5</div><div class="label">Gig &lt;&amp;&quot; Files</div></div>)",
          R"(<div class="summary-card"><div class="value">1.5 KB</div><div class="label">Master &lt;&amp;&quot; Size</div></div>)",
          R"(<div class="summary-card"><div class="value blue">0 B</div><div class="label">Gig &lt;&amp;&quot; Size</div></div>)",
          R"(<div class="summary-card"><div class="value red">1</div><div class="label">Missing from Compare</div></div>)",
          R"(<div class="summary-card"><div class="value green">2</div><div class="label">Extra on Compare</div></div>)",
          R"(<p style="margin-top:4px">Master &lt;&amp;&quot; vs Gig &lt;&amp;&quot; &middot; 2025-03-14</p>)",
      }) {
    // Wrapping each line in newlines makes it match only as a whole line of the page, not as part
    // of a longer one.
    EXPECT_TRUE(contains(page, std::string("\n") + line + "\n")) << line;
  }
  EXPECT_TRUE(page.starts_with("<!DOCTYPE html>\n<html lang=\"en\">\n"));
  EXPECT_TRUE(page.ends_with("</body>\n</html>\n"));
}

TEST(ComparisonReportPageTest, TypeRowsShowTheDeltaBySign) {
  const std::string page = render_comparison_page(hostile_result(), "2025-03-14");
  // A positive delta gets a plus sign and separators, a negative one keeps its minus, and zero
  // shows a check mark instead of a number.
  EXPECT_TRUE(contains(page, R"(<td class="num"><span class="delta-positive">+1,024</span></td>)"));
  EXPECT_TRUE(contains(page, R"(<td class="num"><span class="delta-negative">-1,500</span></td>)"));
  EXPECT_TRUE(contains(page, R"(<td class="num"><span class="delta-zero">✓</span></td>)"));
  EXPECT_TRUE(contains(page, "<h2>1. File Type Breakdown</h2>"));

  // With no type rows, the whole breakdown section, heading included, is left out.
  ComparisonResult no_types = hostile_result();
  no_types.type_comparison.clear();
  EXPECT_FALSE(contains(render_comparison_page(no_types, "2025-03-14"), "File Type Breakdown"));
}

// The colour is green from 99.9 up, yellow from 90 up, and red below. 99.89 is yellow yet shown as
// 99.9%, and 89.999 is red yet shown as 90.0%. So the colour is chosen from the unrounded value,
// while the text is rounded to one decimal.
TEST(ComparisonReportPageTest, BannerColourAtTheThresholds) {
  struct Case {
    double percentage;
    const char* colour;
    const char* shown;
  };
  const Case cases[] = {
      {100.0, "#33ff66", "100.0%"}, {99.9, "#33ff66", "99.9%"},   {99.89, "#e6e600", "99.9%"},
      {90.0, "#e6e600", "90.0%"},   {89.999, "#ff3333", "90.0%"}, {0.0, "#ff3333", "0.0%"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.percentage);
    EXPECT_EQ(match_colour(c.percentage), c.colour);
    ComparisonResult result = hostile_result();
    result.match_percentage = c.percentage;
    const std::string page = render_comparison_page(result, "2025-03-14");
    // The banner border and background take the colour with hex alpha suffixes 44 and 08 appended.
    // The pct rule uses the colour plain. Doubled braces in the format strings are literal braces.
    EXPECT_TRUE(contains(page, fmt::format("border:2px solid {0}44; background:{0}08;", c.colour)));
    EXPECT_TRUE(
        contains(page, fmt::format(".match-banner .pct {{ font-size:48px; font-weight:900; color:{}; }}", c.colour)));
    EXPECT_TRUE(contains(page, fmt::format(R"(<div class="pct">{}</div>)", c.shown)));
  }
}

TEST(ComparisonReportPageTest, SectionsShowEveryTagAndFolderAndAtMost200Files) {
  // A count of zero renders the section as an empty string, even though its tags, folders and
  // files are not empty.
  EXPECT_EQ(render_comparison_section("T", "S", 0, {{".mp3", 1}}, {{"F", 1}}, {{"a", "", 0, "", ""}}, "#ff3333"), "");

  // 201 equal entries against a count of 5,000. The list stops at 200 rows, and the overflow line
  // counts only the 1 entry held but not shown, not 5,000 minus 200.
  const std::vector<FileEntry> files(201, FileEntry{"song.mp3", "mp3", 1024, "audio", "/x/song.mp3"});
  const std::string section =
      render_comparison_section("Missing from Compare Drive", "Files on A that are not on B", 5000,
                                {{".mp3", 4000}, {".cdg", 1000}}, {{"Karaoke", 4999}, {"", 1}}, files, "#ff3333");
  // The tags keep their given labels and counts, in the given order. A folder with an empty key
  // prints as (root). The list heading reports 200 of the count argument, not of the entries
  // passed in.
  for (
      const char* piece : {
          R"(<div class="section" style="border-left:3px solid #ff3333; padding-left:16px">)",
          R"(<h2 style="color:#ff3333">Missing from Compare Drive</h2><span class="badge">5,000 files</span>)",
          R"(<p style="font-size:12px; color:#6b6b8a; margin:0 0 16px">Files on A that are not on B</p>)",
          R"(<span class="tag">.mp3 <b style="color:#ff3333">4,000</b></span><span class="tag">.cdg <b style="color:#ff3333">1,000</b></span>)",
          R"(<div class="subsection-title">By Folder (2)</div>)",
          R"(<tr><td class="mono">Karaoke</td><td class="num" style="color:#ff3333">4,999</td></tr>)",
          R"(<tr><td class="mono">(root)</td><td class="num" style="color:#ff3333">1</td></tr>)",
          R"(<div class="subsection-title">File List (showing 200 of 5,000)</div>)",
          R"(<tr><td class="mono">song.mp3</td><td>audio</td><td class="num">1.0 KB</td></tr>)",
          R"(<tr><td class="mono" colspan="3" style="color:#6b6b8a">... and 1 more files</td></tr>)",
      }) {
    EXPECT_TRUE(contains(section, piece)) << piece;
  }
  // Each file row has exactly one media-type cell, so counting those cells counts the rows.
  std::size_t rows = 0;
  for (std::size_t at = section.find("<td>audio</td>"); at != std::string::npos;
       at = section.find("<td>audio</td>", at + 1)) {
    ++rows;
  }
  EXPECT_EQ(rows, 200u);

  // Exactly 200 listed of a larger count: no further row.
  const std::vector<FileEntry> capped(200, files.front());
  // Exactly 200 entries fit under the cap, so no overflow line appears, even with a larger count.
  EXPECT_FALSE(contains(render_comparison_section("T", "S", 5000, {}, {}, capped, "#e6e600"), "more files"));
}

// Whether a section appears follows its count field, not its lists: zeroing the missing count
// drops that section even though its lists still hold entries.
TEST(ComparisonReportPageTest, MissingAndExtraSectionsAppearOnlyWithTheirCounts) {
  ComparisonResult result = hostile_result();
  result.missing_from_compare_count = 0;  // its lists still hold entries
  const std::string page = render_comparison_page(result, "2025-03-14");
  EXPECT_FALSE(contains(page, "Missing from Compare Drive"));
  // The extra section is drawn in yellow. Its subtitle names the compare drive first and the
  // master second.
  EXPECT_TRUE(contains(page, R"(<h2 style="color:#e6e600">Extra on Compare Drive</h2>)"));
  EXPECT_TRUE(contains(page, "Files on Gig &lt;&amp;&quot; that are not on Master &lt;&amp;&quot;"));
}

// In each drive name, spaces, dots and other punctuation become one underscore apiece, so "../"
// gives three, while letters such as ü are kept.
TEST(ComparisonReportPageTest, FileNameFromBothDriveNamesAndTheDate) {
  ComparisonResult result;
  result.master_name = "My Drive";
  result.compare_name = "Backup.2";
  EXPECT_EQ(comparison_report_file_name(result, "2025-03-14"),
            "VELMARIS_Comparison_My_Drive_vs_Backup_2_2025-03-14.html");
  result.master_name = "A<&B";
  result.compare_name = "../Küche";
  EXPECT_EQ(comparison_report_file_name(result, "2025-03-14"), "VELMARIS_Comparison_A__B_vs____Küche_2025-03-14.html");
}

}  // namespace
}  // namespace velmaris::db
