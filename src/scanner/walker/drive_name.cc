/*
 * Names a drive after its path's last component, or kUnknownDrive when there is none or it is not
 * valid UTF-8.
 */
#include "scanner/walker/drive_name.h"

#include "core/text/file_names.h"
#include "core/text/utf8_lossy.h"

namespace velmaris::scanner {

std::string drive_name_of(std::string_view path) {
  const std::optional<std::string_view> last = text::last_path_component(path);
  if (!last || !text::is_valid_utf8(*last)) return std::string(kUnknownDrive);
  return std::string(*last);
}

}  // namespace velmaris::scanner
