#include "sync/destination_inside_source.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace velmaris::sync {
namespace {

using fs::path;

bool has_nul(std::string_view text) { return text.find('\0') != std::string_view::npos; }

// The real path of `file`, its missing tail (if any) appended lexically;
// empty when it cannot be made absolute.
path real_path(const path& file) {
  std::error_code ignored;
  path real = std::filesystem::weakly_canonical(std::filesystem::absolute(file, ignored), ignored);
  real = real.lexically_normal();
  if (!real.has_filename() && real.has_relative_path()) real = real.parent_path();
  return real;
}

// Whether `inner` is `outer` or lies below it, component by component.
bool same_or_inside(const path& inner, const path& outer) {
  const auto [outer_end, inner_at] = std::mismatch(outer.begin(), outer.end(), inner.begin(), inner.end());
  return outer_end == outer.end();
}

}  // namespace

Status check_destination_outside_source(fs::FileSystem& file_system, std::string_view source,
                                        std::string_view destination) {
  if (source.empty() || destination.empty() || has_nul(source) || has_nul(destination)) return Ok();
  const auto status = file_system.stat(path(source));
  if (!status || status->type != fs::FileType::kFolder) return Ok();
  const path real_source = real_path(path(source));
  const path real_destination = real_path(path(destination));
  if (real_source.empty() || real_destination.empty()) return Ok();
  if (same_or_inside(real_destination, real_source)) {
    return Err("The destination lies inside the source: {}", destination);
  }
  return Ok();
}

}  // namespace velmaris::sync
