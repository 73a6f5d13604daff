#include "core/os_error.h"

#include <string.h>

#include <fmt/format.h>

namespace velmaris {

std::string os_error_text(int error_number) {
  // strerrordesc_np ignores the locale and is thread-safe (static strings).
  const char* description = ::strerrordesc_np(error_number);
  if (description == nullptr) {
    return fmt::format("Unknown error {} (os error {})", error_number, error_number);
  }
  return fmt::format("{} (os error {})", description, error_number);
}

}  // namespace velmaris
