#pragma once

// The comparison of two scans as a self-contained HTML page (dark look), and
// the name of the file it is saved under.

#include <string>
#include <string_view>
#include <vector>

#include "db/drive_comparison.h"

namespace velmaris::db {

// The number of file rows a section lists.
inline constexpr std::size_t kReportFileRows = 200;

// One drive-difference section, or the empty text when `count` is 0 (whatever
// the lists hold). `subtitle` is inserted as it is (the caller escapes what it
// holds); extensions, folders, file names and media types are escaped here.
// Every tag and folder row is shown; the first kReportFileRows files, then a
// row "... and {n} more files" when the list is longer.
std::string render_comparison_section(std::string_view title, std::string_view subtitle, std::uint64_t count,
                                      const std::vector<ExtensionDelta>& extensions,
                                      const std::vector<FolderDelta>& folders, const std::vector<FileEntry>& files,
                                      std::string_view colour);

// The banner's colour: green from 99.9, yellow from 90, else red.
std::string_view match_colour(double match_percentage);

// The whole page; `date` ("YYYY-MM-DD") is shown in the header and footer.
// Every text of `result` shown goes through html_escape. The banner's
// sentence counts out of `total_unique_files`, the distinct names the
// percentage above it divides by.
std::string render_comparison_page(const ComparisonResult& result, std::string_view date);

// "VELMARIS_Comparison_{master}_vs_{compare}_{date}.html", both drive names
// through safe_file_component.
std::string comparison_report_file_name(const ComparisonResult& result, std::string_view date);

}  // namespace velmaris::db
