#include "core/os_error.h"

#include <string.h>

#include <fmt/format.h>

namespace velmaris {

std::string os_error_description(int error_number) {
  // strerrordesc_np ignores the locale and is thread-safe (static strings).
  const char* description = ::strerrordesc_np(error_number);
  if (description == nullptr) return fmt::format("Unknown error {}", error_number);
  return description;
}

std::string os_error_text(int error_number) {
  return fmt::format("{} (os error {})", os_error_description(error_number), error_number);
}

}  // namespace velmaris
