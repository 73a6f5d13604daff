#include "profiles/insurance_export.h"

#include "core/data_dir.h"
#include "core/store_file.h"
#include "core/text/utf8_lossy.h"
#include "profiles/insurance_page.h"

namespace velmaris::profiles {

Result<std::string> export_insurance_html(const InsuranceReport& report, const Clock& clock,
                                          fs::FileSystem& file_system) {
  const TimePoint now = clock.now();
  const std::filesystem::path output = home_dir() / "Desktop" / insurance_file_name(report, now);
  const std::string page = render_insurance_page(report, now);
  if (Status written = replace_file_atomic(file_system, output, page); !written) {
    return Err("Write error: {}", written.error());
  }
  return text::utf8_lossy(output.string());
}

}  // namespace velmaris::profiles
