/*
 * Writes the comparison page to the desktop folder. One local date from the clock both names the
 * file and dates the page, and the page is written through replace_file_atomic. The written path
 * comes back as text. Both failures carry the same "Failed to write report" prefix.
 */
#include "db/comparison_report.h"

#include "core/desktop_dir.h"
#include "core/store_file.h"
#include "core/text/utf8_lossy.h"
#include "core/time_format.h"
#include "db/comparison_report_page.h"

namespace velmaris::db {

Result<ReportPath> export_comparison_report(const ComparisonResult& result, const Clock& clock,
                                            fs::FileSystem& file_system) {
  // The date is read once, so the file name and the page's header and footer always agree.
  const std::string date = format_local_date(clock.now());
  Result<std::filesystem::path> desktop = desktop_dir(file_system);
  if (!desktop) return Err("Failed to write report: {}", desktop.error());
  const std::filesystem::path output = *desktop / comparison_report_file_name(result, date);
  if (Status written = replace_file_atomic(file_system, output, render_comparison_page(result, date)); !written) {
    return Err("Failed to write report: {}", written.error());
  }
  return ReportPath{text::utf8_lossy(output.string())};
}

}  // namespace velmaris::db
