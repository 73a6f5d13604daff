#include "db/comparison_report.h"

#include "core/data_dir.h"
#include "core/store_file.h"
#include "core/text/utf8_lossy.h"
#include "core/time_format.h"
#include "db/comparison_report_page.h"

namespace velmaris::db {

Result<ReportPath> export_comparison_report(const ComparisonResult& result, const Clock& clock,
                                            fs::FileSystem& file_system) {
  const std::string date = format_local_date(clock.now());
  const std::filesystem::path output = home_dir() / "Desktop" / comparison_report_file_name(result, date);
  if (Status written = replace_file_atomic(file_system, output, render_comparison_page(result, date)); !written) {
    return Err("Failed to write report: {}", written.error());
  }
  return ReportPath{text::utf8_lossy(output.string())};
}

}  // namespace velmaris::db
