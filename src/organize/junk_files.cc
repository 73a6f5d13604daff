/*
 * Tells system junk files by name alone: any name beginning "._", or one of three fixed names
 * matched after lower-casing.
 */
#include "organize/junk_files.h"

#include <string>

#include "core/text/unicode.h"

namespace velmaris::organize {

bool is_junk_file_name(std::string_view name) {
  if (name.size() >= 2 && name.starts_with("._")) return true;
  const std::string lower = text::to_lower(name);
  return lower == "thumbs.db" || lower == ".ds_store" || lower == "desktop.ini";
}

}  // namespace velmaris::organize
