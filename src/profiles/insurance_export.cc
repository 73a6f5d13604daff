/*
 * Renders the insurance report's page and writes it into the desktop folder, reading the clock
 * once so the file name and the page's date come from the same instant.
 */
#include "profiles/insurance_export.h"

#include "core/desktop_dir.h"
#include "core/store_file.h"
#include "core/text/utf8_lossy.h"
#include "profiles/insurance_page.h"

namespace velmaris::profiles {

Result<std::string> export_insurance_html(const InsuranceReport& report, const Clock& clock,
                                          fs::FileSystem& file_system) {
  const TimePoint now = clock.now();
  const std::string page = render_insurance_page(report, now);
  Result<std::filesystem::path> desktop = desktop_dir(file_system);
  if (!desktop) return Err("Write error: {}", desktop.error());
  const std::filesystem::path output = *desktop / insurance_file_name(report, now);
  if (Status written = replace_file_atomic(file_system, output, page); !written) {
    return Err("Write error: {}", written.error());
  }
  // The path is converted lossily, so a path that is not UTF-8 still returns text rather than an
  // error.
  return text::utf8_lossy(output.string());
}

}  // namespace velmaris::profiles
