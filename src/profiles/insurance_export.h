#pragma once

// Saving the insurance report's page in the user's desktop folder.

#include <string>

#include "core/clock.h"
#include "core/fs/file_system.h"
#include "core/result.h"
#include "profiles/insurance_report.h"

namespace velmaris::profiles {

// Renders `report` (render_insurance_page) and saves it as
// insurance_file_name(report, now) in desktop_dir() (created when missing),
// `now` read once from `clock` for both the name and the page. Returns the
// file's path as text (invalid UTF-8 replaced by U+FFFD).
//
// An existing regular file of that name is replaced atomically: the page goes
// to a temporary file beside it, which is renamed over it, so a failed write
// leaves the old file (or none) and no partial page. Anything else at that
// name (a folder, a symlink, a device) is left alone. Fails with "Write error:
// {}" and the OS text (a desktop folder that cannot be made, no permission, a
// full disk) or "Write error: Not a regular file: {path}".
[[nodiscard]] Result<std::string> export_insurance_html(const InsuranceReport& report, const Clock& clock,
                                                        fs::FileSystem& file_system);

}  // namespace velmaris::profiles
