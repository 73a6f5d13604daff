#pragma once

// Saving the organisation analysis's HTML page in the user's desktop folder.

#include "core/clock.h"
#include "core/fs/file_system.h"
#include "core/report_path.h"
#include "core/result.h"
#include "organize/analysis/organize_analysis.h"

namespace velmaris::organize {

// Renders `analysis` (render_organize_page) with today's local date from
// `clock` and saves it as organize_report_file_name in desktop_dir() (created
// when missing). The page comes from the record alone: no database, no drive.
// Writes this one file and nothing else.
//
// An existing regular file of that name is replaced whole: the page goes to a
// temporary file beside it that is renamed over it, so a failed write leaves
// the old file (or none) and no partial page. Anything else at that name (a
// link, a folder, a device) is left alone. Fails with "Failed to write report:
// {}" and the OS text (a desktop folder that cannot be made, no permission, a
// full disk) or "Failed to write report: Not a regular file: {path}".
[[nodiscard]] Result<ReportPath> export_organize_report(const OrganizeAnalysis& analysis, const Clock& clock,
                                                        fs::FileSystem& file_system);

}  // namespace velmaris::organize
