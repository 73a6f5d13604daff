#pragma once

#include <string>

#include "core/json/record.h"

namespace velmaris {

// The reply of get_app_info.
struct AppInfo {
  std::string name;
  std::string version;
  std::string codename;
};
VELMARIS_RECORD(AppInfo, name, version, codename);

// The product's name, version (from the build) and codename.
AppInfo get_app_info();

}  // namespace velmaris
