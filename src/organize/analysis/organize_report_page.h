#pragma once

// The organisation analysis as a self-contained HTML page (dark look), and
// the name of the file it is saved under.

#include <string>
#include <string_view>

#include "organize/analysis/organize_analysis.h"

namespace velmaris::organize {

// The whole page: header, six summary cards, the sections cleanup targets,
// junk-only folders, duplicate folders, scattered content and suspicious
// folders (an empty list leaves an empty line), and the footer. `date`
// ("YYYY-MM-DD") is shown in the header and footer. Every text of the
// record goes through html_escape; counts through format_count and sizes
// through format_size, depths in plain digits. The record's other lists are
// not shown.
std::string render_organize_page(const OrganizeAnalysis& analysis, std::string_view date);

// "VELMARIS_Organize_Report_{drive}_{date}.html", the drive name through
// safe_file_component.
std::string organize_report_file_name(std::string_view drive_name, std::string_view date);

}  // namespace velmaris::organize
