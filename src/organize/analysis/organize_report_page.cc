/*
 * Renders an OrganizeAnalysis as one HTML page by formatting each part into a string and joining
 * the parts with newlines. Small builders produce a summary card, a section with heading and
 * badge, and a table. Each section builder returns an empty string when its list is empty, and the
 * join turns that into an empty line. render_organize_page computes the scattered-file count and
 * the suspicious byte total first, then feeds them to the summary cards and to the suspicious
 * section. The file name combines the drive name, passed through safe_file_component, with the
 * date.
 */
#include "organize/analysis/organize_report_page.h"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <algorithm>
#include <unordered_map>
#include <vector>

#include "core/report_format.h"
#include "core/text/safe_file_component.h"

namespace velmaris::organize {
namespace {

// Caps the number of rows in the junk-only table; the rest are folded into one closing row.
constexpr std::size_t kListedEmptyFolders = 50;

// Embedded in the page's style element so the saved file needs no other resource. The class names
// here are the ones the builders below emit.
constexpr std::string_view kStyleSheet =
    R"(*{margin:0;padding:0;box-sizing:border-box}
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
})";

constexpr std::string_view kTagline = "your music library, organised and gig-ready";

// value_class is the whole class attribute of the value div, e.g. "value red", while plain "value"
// takes the stylesheet's default colour. value and label are inserted unescaped, and every caller
// passes formatted numbers and fixed labels.
std::string card(std::string_view value_class, std::string_view value, std::string_view label) {
  return fmt::format(
      "  <div class=\"summary-card\">\n    <div class=\"{}\">{}</div>\n    <div class=\"label\">{}</div>\n  </div>",
      value_class, value, label);
}

// A section: its header with heading and badge, then `body`.
std::string section(std::string_view heading, std::string_view badge, std::string_view body) {
  // Heading, badge and body go in as given, so each caller escapes any record text before passing
  // it.
  return fmt::format(
      "<div class=\"section\">\n<div class=\"section-header\">\n  <h2>{}</h2>\n  <span class=\"badge\">{}</span>\n"
      "</div>\n{}\n</div>",
      heading, badge, body);
}

// header_row and rows are raw HTML rows placed inside one table element.
std::string table(std::string_view header_row, std::string_view rows) {
  return fmt::format("<table>\n{}\n{}\n</table>", header_row, rows);
}

// Each target gets a row with its own totals, followed by indented rows for its items.
std::string cleanup_section(const OrganizeAnalysis& analysis) {
  if (analysis.cleanup_targets.empty()) return {};
  std::string rows;
  for (const CleanupTarget& target : analysis.cleanup_targets) {
    rows += fmt::format(
        "<tr><td>{}</td><td class=\"mono\">{}</td><td class=\"num\">{}</td><td class=\"num\">{}</td></tr>\n",
        html_escape(target.category), html_escape(target.description), format_count(target.total_files),
        format_size(target.total_bytes));
    for (const CleanupItem& item : target.items) {
      // Summary items carry 0 files, so they are skipped; any other item with 0 files is skipped
      // too.
      if (item.file_count == 0) continue;
      rows += fmt::format(
          "<tr><td></td><td class=\"mono\" style=\"padding-left:24px;color:#6b6b8a\">{}</td>"
          "<td class=\"num\">{}</td><td class=\"num\">{}</td></tr>\n",
          html_escape(item.path), format_count(item.file_count), format_size(item.size_bytes));
    }
  }
  // The badge uses the analysis's stored totals rather than a sum of the rows shown.
  return section("1. Cleanup Targets",
                 fmt::format("{} files &middot; {}", format_count(analysis.cleanup_total_files),
                             format_size(analysis.cleanup_total_bytes)),
                 table("<tr><th>Category</th><th>Description</th><th style=\"text-align:right\">Files</th>"
                       "<th style=\"text-align:right\">Size</th></tr>",
                       rows));
}

std::string empty_section(const OrganizeAnalysis& analysis) {
  const std::vector<EmptyFolder>& folders = analysis.empty_folders;
  if (folders.empty()) return {};
  std::string rows;
  // Shows the folders in list order, with depth as plain digits rather than through format_count.
  for (std::size_t i = 0; i < folders.size() && i < kListedEmptyFolders; ++i) {
    rows += fmt::format("<tr><td class=\"mono\">{}</td><td class=\"num\">{}</td></tr>\n", html_escape(folders[i].path),
                        folders[i].depth);
  }
  // E.g. 73 folders show 50 rows and then "... and 23 more"; the badge still counts all 73.
  if (folders.size() > kListedEmptyFolders) {
    rows += fmt::format("<tr><td class=\"mono\" style=\"color:#6b6b8a\">... and {} more</td><td></td></tr>\n",
                        folders.size() - kListedEmptyFolders);
  }
  return section("2. Empty / Junk-Only Folders", fmt::format("{} folders", format_count(folders.size())),
                 table("<tr><th>Folder Path</th><th style=\"text-align:right\">Depth</th></tr>", rows));
}

// One card per group, titled by its escaped description, with a table of the member folders' names
// only, not their paths.
std::string duplicate_section(const OrganizeAnalysis& analysis) {
  if (analysis.duplicate_folders.empty()) return {};
  std::string cards;
  for (const DuplicateFolderGroup& group : analysis.duplicate_folders) {
    std::string rows;
    for (const FolderInfo& folder : group.folders) {
      rows += fmt::format("<tr><td class=\"mono\">{}</td><td class=\"num\">{}</td><td class=\"num\">{}</td></tr>\n",
                          html_escape(folder.folder_name), format_count(folder.file_count),
                          format_size(folder.total_bytes));
    }
    cards += fmt::format(
        "<div class=\"card\">\n<div class=\"card-title\">{}</div>\n<table>\n"
        "<tr><th>Folder Name</th><th style=\"text-align:right\">Files</th><th style=\"text-align:right\">Size</th></tr>"
        "\n{}\n</table>\n</div>\n",
        html_escape(group.description), rows);
  }
  return section("3. Duplicate Folder Detection",
                 fmt::format("{} groups", format_count(analysis.duplicate_folders.size())), cards);
}

// Regroups each group's listed files by top-level folder for display. The badge sums total_files,
// which also counts files that are not listed.
std::string scattered_section(const OrganizeAnalysis& analysis) {
  if (analysis.scattered_content.empty()) return {};
  std::uint64_t scattered = 0;
  std::string cards;
  for (const ScatteredGroup& group : analysis.scattered_content) {
    // scattered_files holds only the first files, so the per-folder rows can add up to less than
    // this total.
    scattered += group.total_files;
    struct FolderSum {
      std::string_view folder;
      std::uint64_t files = 0;
      std::uint64_t bytes = 0;
    };
    std::vector<FolderSum> sums;
    // The string_view keys and FolderSum::folder point into group.scattered_files, which outlives
    // this loop body.
    std::unordered_map<std::string_view, std::size_t> index;
    for (const ScatteredFile& file : group.scattered_files) {
      // A new folder appends a zero sum, e.g. files in A, B, A give A with 2 files and B with 1.
      auto [at, added] = index.try_emplace(file.folder, sums.size());
      if (added) sums.push_back(FolderSum{file.folder, 0, 0});
      ++sums[at->second].files;
      sums[at->second].bytes += file.size_bytes;
    }
    // Largest file count first; equal counts keep the order in which the folders were first seen.
    std::stable_sort(sums.begin(), sums.end(),
                     [](const FolderSum& a, const FolderSum& b) { return a.files > b.files; });
    std::string rows;
    for (const FolderSum& sum : sums) {
      rows += fmt::format("<tr><td class=\"mono\">{}</td><td class=\"num\">{}</td><td class=\"num\">{}</td></tr>\n",
                          html_escape(sum.folder), format_count(sum.files), format_size(sum.bytes));
    }
    std::vector<std::string> locations;
    // Each location is escaped on its own and the results are joined with ", " in the card footer.
    for (const std::string& location : group.expected_locations) locations.push_back(html_escape(location));
    cards += fmt::format(
        "<div class=\"card\">\n<div class=\"card-title\">{}</div>\n<div class=\"card-desc\">{}</div>\n<table>\n"
        "<tr><th>Source Folder</th><th style=\"text-align:right\">Files</th><th style=\"text-align:right\">Size</th>"
        "</tr>\n{}\n</table>\n<div class=\"card-meta\">Expected locations: {}</div>\n</div>\n",
        html_escape(group.category), html_escape(group.description), rows, fmt::join(locations, ", "));
  }
  return section("4. Scattered Content", fmt::format("{} files", format_count(scattered)), cards);
}

// suspicious_bytes comes from render_organize_page, so this badge agrees with the share that
// folder bytes add to the Reclaimable Space card.
std::string suspicious_section(const OrganizeAnalysis& analysis, std::uint64_t suspicious_bytes) {
  if (analysis.suspicious_folders.empty()) return {};
  std::string rows;
  for (const SuspiciousFolder& folder : analysis.suspicious_folders) {
    rows += fmt::format(
        "<tr><td class=\"mono\">{}</td><td>{}</td><td class=\"num\">{}</td><td class=\"num\">{}</td></tr>\n",
        html_escape(folder.folder_name), html_escape(folder.reason), format_count(folder.file_count),
        format_size(folder.total_bytes));
  }
  return section("5. Suspicious Folders",
                 fmt::format("{} folders &middot; {}", format_count(analysis.suspicious_folders.size()),
                             format_size(suspicious_bytes)),
                 table("<tr><th>Folder</th><th>Reason</th><th style=\"text-align:right\">Files</th>"
                       "<th style=\"text-align:right\">Size</th></tr>",
                       rows));
}

}  // namespace

std::string render_organize_page(const OrganizeAnalysis& analysis, std::string_view date) {
  // Escaped once and reused in the title, the header and the footer.
  const std::string drive = html_escape(analysis.drive_name);
  std::uint64_t scattered = 0;
  // The same sum scattered_section shows in its badge: all files, not only the listed ones.
  for (const ScatteredGroup& group : analysis.scattered_content) scattered += group.total_files;
  std::uint64_t suspicious_bytes = 0;
  for (const SuspiciousFolder& folder : analysis.suspicious_folders) suspicious_bytes += folder.total_bytes;
  // Only cleanup bytes and suspicious folder bytes count; empty and duplicate folders add nothing.
  // E.g. 1000 cleanup bytes plus 500 suspicious give 1500.
  const std::uint64_t reclaimable = analysis.cleanup_total_bytes + suspicious_bytes;

  // Each entry becomes one line of the page, and a section that renders as empty still leaves its
  // line.
  const std::vector<std::string> lines = {
      "<!DOCTYPE html>",
      "<html lang=\"en\">",
      "<head>",
      "<meta charset=\"UTF-8\">",
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1.0\">",
      fmt::format("<title>Velmaris — Organization Report — {}</title>", drive),
      "<style>",
      std::string(kStyleSheet),
      "</style>",
      "</head>",
      "<body>",
      "",
      "<div class=\"header\">",
      "  <h1>Velmaris — Organization Report</h1>",
      fmt::format("  <p class=\"sub\">{}</p>", drive),
      fmt::format("  <p class=\"meta\">Generated {} &middot; Read-only analysis &middot; No files were modified</p>",
                  date),
      "</div>",
      "",
      "<div class=\"container\">",
      "",
      "<div class=\"summary-grid\">",
      card("value red", format_count(analysis.cleanup_total_files), "Cleanup Files"),
      card("value", format_count(analysis.empty_folders.size()), "Empty Folders"),
      card("value blue", format_count(analysis.duplicate_folders.size()), "Duplicate Groups"),
      card("value", format_count(scattered), "Scattered Files"),
      card("value red", format_count(analysis.suspicious_folders.size()), "Suspicious Folders"),
      card("value green", format_size(reclaimable), "Reclaimable Space"),
      "</div>",
      "",
      cleanup_section(analysis),
      empty_section(analysis),
      duplicate_section(analysis),
      scattered_section(analysis),
      suspicious_section(analysis, suspicious_bytes),
      "",
      "</div>",
      "",
      "<div class=\"footer\">",
      fmt::format("  <p>Generated by <span class=\"brand\">Velmaris</span> — {}</p>", kTagline),
      fmt::format("  <p style=\"margin-top:4px\">{} &middot; {}</p>", drive, date),
      "</div>",
      "",
      "</body>",
      "</html>",
  };
  // Lines are joined with "\n", with no newline after the closing html tag.
  return fmt::format("{}", fmt::join(lines, "\n"));
}

std::string organize_report_file_name(std::string_view drive_name, std::string_view date) {
  // Only the drive name passes through safe_file_component; the date is inserted as given.
  return fmt::format("VELMARIS_Organize_Report_{}_{}.html", text::safe_file_component(drive_name), date);
}

}  // namespace velmaris::organize
