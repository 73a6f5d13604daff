#include "sync/destination_inside_source.h"

#include "core/fs/path_containment.h"

namespace velmaris::sync {
namespace {

using fs::path;

bool has_nul(std::string_view text) { return text.find('\0') != std::string_view::npos; }

}  // namespace

Status check_destination_outside_source(fs::FileSystem& file_system, std::string_view source,
                                        std::string_view destination) {
  if (source.empty() || destination.empty() || has_nul(source) || has_nul(destination)) return Ok();
  const auto status = file_system.stat(path(source));
  if (!status || status->type != fs::FileType::kFolder) return Ok();
  if (fs::is_same_or_inside(path(destination), path(source))) {
    return Err("The destination lies inside the source: {}", destination);
  }
  return Ok();
}

}  // namespace velmaris::sync
