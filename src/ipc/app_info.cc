/*
 * Reports the product name and build version, using the name again as the codename.
 */
#include "ipc/app_info.h"

#include "core/version.h"

namespace velmaris {

AppInfo get_app_info() {
  return AppInfo{std::string(kProductName), std::string(kProductVersion), std::string(kProductName)};
}

}  // namespace velmaris
