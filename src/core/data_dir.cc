/*
 * Derives the home and data folders from HOME, checked on each call, with /tmp as the fallback.
 * The folder returned is therefore always an absolute path.
 */
#include "core/data_dir.h"

#include <cstdlib>
#include <string_view>

#include "core/text/utf8_lossy.h"

namespace velmaris {
namespace {

constexpr std::string_view kFolderName = ".velmaris";
constexpr std::string_view kFallbackHome = "/tmp";

}  // namespace

std::optional<std::filesystem::path> user_home_dir() {
  const char* home_variable = std::getenv("HOME");
  // An unset HOME is handled exactly like an empty one.
  const std::string_view home = home_variable != nullptr ? home_variable : "";
  if (home.empty() || home.front() != '/' || !text::is_valid_utf8(home)) return std::nullopt;
  return std::filesystem::path(home);
}

std::filesystem::path home_dir() { return user_home_dir().value_or(std::filesystem::path(kFallbackHome)); }

std::filesystem::path data_dir() { return home_dir() / kFolderName; }

}  // namespace velmaris
