/*
 * Writes the rendered organisation page to a dated file in the Desktop folder under home_dir() and
 * returns its path.
 */
#include "organize/analysis/organize_report.h"

#include "core/data_dir.h"
#include "core/store_file.h"
#include "core/text/utf8_lossy.h"
#include "core/time_format.h"
#include "organize/analysis/organize_report_page.h"

namespace velmaris::organize {

Result<ReportPath> export_organize_report(const OrganizeAnalysis& analysis, const Clock& clock,
                                          fs::FileSystem& file_system) {
  const std::string date = format_local_date(clock.now());
  const std::filesystem::path output = home_dir() / "Desktop" / organize_report_file_name(analysis.drive_name, date);
  // The page is rendered in full before the write begins, so a failed write never produces part of
  // a page.
  if (Status written = replace_file_atomic(file_system, output, render_organize_page(analysis, date)); !written) {
    return Err("Failed to write report: {}", written.error());
  }
  // Invalid UTF-8 is replaced in the returned path text, so it can differ from the bytes of the
  // real path.
  return ReportPath{text::utf8_lossy(output.string())};
}

}  // namespace velmaris::organize
