#pragma once

// The insurance report as a self-contained HTML page (dark look), and the
// name of the file it is saved under.

#include <string>

#include "core/clock.h"
#include "profiles/insurance_report.h"

namespace velmaris::profiles {

// The page: 42 lines joined by "\n", none after the last. Every text taken
// from the report (drive name, size display, risk message, category labels,
// recommendations) goes through html_escape; amounts have two decimals and
// the hours none, rounded ties to even. The page's "Generated" date is the
// UTC date of `now` ("March 05, 2026"); the report's own generated_at,
// scan_id, total_size_bytes, risk level word and the lines' sizes and notes
// are not shown.
std::string render_insurance_page(const InsuranceReport& report, TimePoint now);

// "VELMARIS_Insurance_{drive name}_{UTC date of now as YYYYMMDD}.html", every
// space and "/" of the drive name replaced by "_".
std::string insurance_file_name(const InsuranceReport& report, TimePoint now);

}  // namespace velmaris::profiles
