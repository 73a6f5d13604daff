/*
 * Builds the drive-comparison report as one HTML string. It holds a fixed style sheet with the
 * banner colour taken from the match percentage, a header, the match banner, six summary cards,
 * the per-type table, the missing and extra sections, and a footer. render_comparison_page escapes
 * the two drive names once and hands the escaped forms to the helpers; the helpers escape only the
 * per-row texts they add. The type table and each section return empty text when there is nothing
 * to show. comparison_report_file_name gives the name the page is saved under.
 */
#include "db/comparison_report_page.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>

#include "core/report_format.h"
#include "core/rounding.h"
#include "core/text/safe_file_component.h"

namespace velmaris::db {
namespace {

// kRed colours the missing section and a low match, kYellow the extra section and a middle match,
// and kGreen a full match. kMuted is used for the subtitle and the "more files" row.
constexpr std::string_view kRed = "#ff3333";
constexpr std::string_view kYellow = "#e6e600";
constexpr std::string_view kGreen = "#33ff66";
constexpr std::string_view kMuted = "#6b6b8a";
// This is inserted straight after "<th", so it begins with a space and turns the header cell
// right-aligned.
constexpr std::string_view kRightAligned = R"( style="text-align:right")";

// The style sheet; {0} is the match colour.
constexpr std::string_view kStyleSheet =
    R"(body {{ margin:0; background:#000; color:#ece9f5; font-family:'Inter', 'SF Pro Display', -apple-system, BlinkMacSystemFont, sans-serif; line-height:1.6; }}
a {{ color:#3333ff; }}
.container {{ max-width:960px; margin:0 auto; padding:20px; }}
.header {{ background:linear-gradient(135deg, #0a0a14, #141428); border-bottom:3px solid #e6e600; text-align:center; padding:32px 20px; }}
.header h1 {{ color:#e6e600; font-size:26px; font-weight:900; margin:0 0 8px; }}
.header .sub {{ color:#ece9f5; font-size:15px; margin:0; }}
.header .meta {{ color:#6b6b8a; font-size:12px; margin:4px 0 0; }}
.match-banner {{ text-align:center; border-radius:12px; border:2px solid {0}44; background:{0}08; padding:24px; margin:24px 0; }}
.match-banner .pct {{ font-size:48px; font-weight:900; color:{0}; }}
.match-banner .info {{ font-size:13px; color:#6b6b8a; }}
.summary-grid {{ display:grid; grid-template-columns:repeat(auto-fit, minmax(140px, 1fr)); gap:12px; margin-bottom:24px; }}
.summary-card {{ background:#141428; border:1px solid #1e1e3c; border-radius:8px; padding:16px; text-align:center; }}
.summary-card .value {{ font-size:24px; font-weight:800; color:#e6e600; }}
.summary-card .value.blue {{ color:#3333ff; }}
.summary-card .value.red {{ color:#ff3333; }}
.summary-card .value.green {{ color:#33ff66; }}
.summary-card .label {{ font-size:10px; text-transform:uppercase; color:#6b6b8a; }}
.section {{ margin:32px 0; }}
.section-header {{ display:flex; align-items:center; justify-content:space-between; border-bottom:2px solid #1e1e3c; padding-bottom:8px; margin-bottom:12px; }}
.section-header h2 {{ color:#e6e600; font-size:18px; font-weight:800; margin:0; }}
.badge {{ background:#1e1e3c; color:#6b6b8a; font-size:11px; border-radius:999px; padding:2px 10px; }}
table {{ width:100%; border-collapse:collapse; font-size:12px; }}
th {{ text-align:left; background:#141428; color:#6b6b8a; font-size:10px; text-transform:uppercase; padding:8px 10px; }}
td {{ border-bottom:1px solid #0a0a14; padding:6px 10px; }}
td.mono {{ font-family:'SF Mono', 'Fira Code', monospace; font-size:11px; }}
td.num {{ text-align:right; font-variant-numeric:tabular-nums; color:#6b6b8a; }}
tr:hover td {{ background:#141428; }}
.subsection {{ margin:16px 0; }}
.subsection-title {{ font-size:12px; font-weight:700; text-transform:uppercase; color:#6b6b8a; margin-bottom:8px; }}
.ext-tags {{ display:flex; flex-wrap:wrap; gap:6px; }}
.tag {{ display:inline-block; font-size:10px; background:#1e1e3c; border-radius:4px; padding:2px 8px; }}
.delta-positive {{ color:#e6e600; font-weight:700; }}
.delta-negative {{ color:#3333ff; font-weight:700; }}
.delta-zero {{ color:#33ff66; font-weight:700; }}
.footer {{ text-align:center; border-top:1px solid #1e1e3c; color:#6b6b8a; font-size:11px; padding:24px 20px; margin-top:32px; }}
.footer p {{ margin:0; }}
.footer .brand {{ color:#e6e600; font-weight:700; }}
@media (max-width: 640px) {{
  .summary-grid {{ grid-template-columns:repeat(2, 1fr); }}
  .container {{ padding:12px; }}
  .match-banner .pct {{ font-size:36px; }}
  td.mono {{ max-width:180px; overflow:hidden; text-overflow:ellipsis; white-space:nowrap; }}
}})";

// A zero shows a check mark. 5 gives "+5" in class delta-positive, and -3 gives "-3" in
// delta-negative; the style sheet colours these class names.
std::string delta_cell(std::int64_t delta) {
  if (delta == 0) return R"(<span class="delta-zero">✓</span>)";
  // The magnitude as unsigned, so that the lowest value has one too.
  const std::uint64_t magnitude =
      delta > 0 ? static_cast<std::uint64_t>(delta) : std::uint64_t{0} - static_cast<std::uint64_t>(delta);
  return fmt::format(R"(<span class="delta-{}">{}{}</span>)", delta > 0 ? "positive" : "negative",
                     delta > 0 ? "+" : "-", format_count(magnitude));
}

// type_rows fills delta as the master count minus the compare count, so "+" means the master drive
// has more of that type. `master` and `compare` arrive already escaped.
std::string type_section(const ComparisonResult& result, std::string_view master, std::string_view compare) {
  // The empty text leaves the page without this section.
  if (result.type_comparison.empty()) return std::string();
  std::string rows;
  for (const TypeComparison& row : result.type_comparison) {
    rows += fmt::format(R"(<tr><td>{}</td><td class="num">{}</td><td class="num">{}</td><td class="num">{}</td></tr>)",
                        html_escape(row.media_type), format_count(row.master_count), format_count(row.compare_count),
                        delta_cell(row.delta)) +
            "\n";
  }
  // {0} is reused for all three numeric header cells, and the section number "1." is fixed text.
  return fmt::format(
      "<div class=\"section\">\n<div class=\"section-header\"><h2>1. File Type Breakdown</h2></div>\n"
      "<table>\n<thead><tr><th>Type</th><th{0}>{1}</th><th{0}>{2}</th><th{0}>Delta</th></tr></thead>\n"
      "<tbody>\n{3}</tbody>\n</table>\n</div>",
      kRightAligned, master, compare, rows);
}

// value_class picks the style rule: plain "value", "value blue", "value red" or "value green".
// Value and label go in unescaped, so callers pass text that is already escaped.
std::string summary_card(std::string_view value_class, std::string_view value, std::string_view label) {
  return fmt::format(R"(<div class="summary-card"><div class="{}">{}</div><div class="label">{}</div></div>)",
                     value_class, value, label);
}

}  // namespace

std::string render_comparison_section(std::string_view title, std::string_view subtitle, std::uint64_t count,
                                      const std::vector<ExtensionDelta>& extensions,
                                      const std::vector<FolderDelta>& folders, const std::vector<FileEntry>& files,
                                      std::string_view colour) {
  if (count == 0) return std::string();
  std::string tags;
  // Tags keep the order they are given in, with no separator between them; the ext-tags flex gap
  // spaces them, and each count takes the section colour.
  for (const ExtensionDelta& extension : extensions) {
    tags += fmt::format(R"(<span class="tag">{} <b style="color:{}">{}</b></span>)", html_escape(extension.extension),
                        colour, format_count(extension.count));
  }
  std::string folder_rows;
  for (const FolderDelta& folder : folders) {
    // An empty folder key is shown as "(root)".
    folder_rows += fmt::format(R"(<tr><td class="mono">{}</td><td class="num" style="color:{}">{}</td></tr>)",
                               folder.folder.empty() ? std::string("(root)") : html_escape(folder.folder), colour,
                               format_count(folder.count)) +
                   "\n";
  }
  // Example: 250 listed files give shown 200 and a closing row "... and 50 more files". With 120
  // files, shown is 120 and no extra row is added.
  const std::size_t shown = std::min(files.size(), kReportFileRows);
  std::string file_rows;
  for (std::size_t i = 0; i < shown; ++i) {
    file_rows += fmt::format(R"(<tr><td class="mono">{}</td><td>{}</td><td class="num">{}</td></tr>)",
                             html_escape(files[i].filename), html_escape(files[i].media_type),
                             format_size(files[i].size_bytes)) +
                 "\n";
  }
  // The surplus here is files.size() minus the cap. The badge and the "of" figure use `count`
  // instead, which need not equal files.size().
  if (files.size() > kReportFileRows) {
    file_rows += fmt::format(R"(<tr><td class="mono" colspan="3" style="color:{}">... and {} more files</td></tr>)",
                             kMuted, format_count(files.size() - kReportFileRows)) +
                 "\n";
  }
  // Named placeholders let colour, count and the right-align attribute recur. Colour, title and
  // count are inserted unescaped.
  return fmt::format(
      "<div class=\"section\" style=\"border-left:3px solid {colour}; padding-left:16px\">\n"
      "<div class=\"section-header\"><h2 style=\"color:{colour}\">{title}</h2>"
      "<span class=\"badge\">{count} files</span></div>\n"
      "<p style=\"font-size:12px; color:{muted}; margin:0 0 16px\">{subtitle}</p>\n"
      "<div class=\"subsection\"><div class=\"subsection-title\">By Extension</div>"
      "<div class=\"ext-tags\">{tags}</div></div>\n"
      "<div class=\"subsection\"><div class=\"subsection-title\">By Folder ({folder_count})</div>\n"
      "<table>\n<thead><tr><th>Folder</th><th{right}>Files</th></tr></thead>\n<tbody>\n{folder_rows}</tbody>\n"
      "</table>\n</div>\n"
      "<div class=\"subsection\"><div class=\"subsection-title\">File List (showing {shown} of {count})</div>\n"
      "<table>\n<thead><tr><th>Filename</th><th>Type</th><th{right}>Size</th></tr></thead>\n<tbody>\n{file_rows}"
      "</tbody>\n</table>\n</div>\n</div>",
      fmt::arg("colour", colour), fmt::arg("title", title), fmt::arg("count", format_count(count)),
      fmt::arg("muted", kMuted), fmt::arg("subtitle", subtitle), fmt::arg("tags", tags),
      fmt::arg("folder_count", folders.size()), fmt::arg("right", kRightAligned), fmt::arg("folder_rows", folder_rows),
      fmt::arg("shown", shown), fmt::arg("file_rows", file_rows));
}

// Example: 99.95 and 99.9 give green, 95.0 gives yellow, and 89.99 gives red.
std::string_view match_colour(double match_percentage) {
  if (match_percentage >= 99.9) return kGreen;
  if (match_percentage >= 90.0) return kYellow;
  return kRed;
}

std::string render_comparison_page(const ComparisonResult& result, std::string_view date) {
  // Each name is escaped once here. The escaped form is reused in the subtitles, cards, title,
  // header, type table and footer, and no later step escapes it again.
  const std::string master = html_escape(result.master_name);
  const std::string compare = html_escape(result.compare_name);
  // The missing section lists master-only files in red, and the extra section lists compare-only
  // files in yellow. A zero count makes either one empty text, which leaves a blank line in the
  // page.
  const std::string missing = render_comparison_section("Missing from Compare Drive",
                                                        fmt::format("Files on {} that are not on {}", master, compare),
                                                        result.missing_from_compare_count, result.missing_by_extension,
                                                        result.missing_by_folder, result.missing_from_compare, kRed);
  const std::string extra = render_comparison_section("Extra on Compare Drive",
                                                      fmt::format("Files on {} that are not on {}", compare, master),
                                                      result.extra_on_compare_count, result.extra_by_extension,
                                                      result.extra_by_folder, result.extra_on_compare, kYellow);
  // The cards come in a fixed order. Master cards use the plain value class and compare cards use
  // "value blue"; counts go through format_count and sizes through format_size.
  const std::array cards = {
      summary_card("value", format_count(result.master_total_files), master + " Files"),
      summary_card("value blue", format_count(result.compare_total_files), compare + " Files"),
      summary_card("value", format_size(result.master_total_bytes), master + " Size"),
      summary_card("value blue", format_size(result.compare_total_bytes), compare + " Size"),
      summary_card("value red", format_count(result.missing_from_compare_count), "Missing from Compare"),
      summary_card("value green", format_count(result.extra_on_compare_count), "Extra on Compare"),
  };
  // Each element is one piece of the page, and they are joined with newlines at the end. The style
  // sheet is formatted at run time with the match colour as {0}; its other braces are doubled, so
  // they print as single braces.
  const std::string lines[] = {
      "<!DOCTYPE html>",
      R"(<html lang="en">)",
      "<head>",
      R"(<meta charset="UTF-8">)",
      R"(<meta name="viewport" content="width=device-width, initial-scale=1.0">)",
      fmt::format("<title>Velmaris — Comparison Report — {} vs {}</title>", master, compare),
      "<style>",
      fmt::format(fmt::runtime(kStyleSheet), match_colour(result.match_percentage)),
      "</style>",
      "</head>",
      "<body>",
      R"(<div class="header">)",
      "<h1>Velmaris — Drive Comparison Report</h1>",
      fmt::format(R"(<p class="sub">{} vs {}</p>)", master, compare),
      fmt::format(R"(<p class="meta">Generated {} &middot; Read-only comparison &middot; No files were modified</p>)",
                  date),
      "</div>",
      R"(<div class="container">)",
      R"(<div class="match-banner">)",
      fmt::format(R"(<div class="pct">{}%</div>)", format_fixed(result.match_percentage, 1)),
      fmt::format(R"(<div class="info">{} matching files out of {} unique files across both drives</div>)",
                  format_count(result.matching_files),
                  format_count(result.total_unique_files)),
      "</div>",
      R"(<div class="summary-grid">)",
      fmt::format("{}", fmt::join(cards, "\n")),
      "</div>",
      type_section(result, master, compare),
      missing,
      extra,
      "</div>",
      R"(<div class="footer">)",
      R"(<p>Generated by <span class="brand">Velmaris — every drive of your library, side by side</span></p>)",
      fmt::format(R"(<p style="margin-top:4px">{} vs {} &middot; {}</p>)", master, compare, date),
      "</div>",
      "</body>",
      "</html>",
  };
  // A single newline follows the last element, "</html>".
  return fmt::format("{}\n", fmt::join(lines, "\n"));
}

// The date is inserted as given, while both drive names pass through safe_file_component.
std::string comparison_report_file_name(const ComparisonResult& result, std::string_view date) {
  return fmt::format("VELMARIS_Comparison_{}_vs_{}_{}.html", text::safe_file_component(result.master_name),
                     text::safe_file_component(result.compare_name), date);
}

}  // namespace velmaris::db
