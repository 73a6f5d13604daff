#pragma once

// The reply of the commands that write an HTML report for the user.

#include <string>

#include "core/json/record.h"

namespace velmaris {

struct ReportPath {
  std::string output_path;  // the full path of the file written
};
VELMARIS_RECORD(ReportPath, output_path);

}  // namespace velmaris
