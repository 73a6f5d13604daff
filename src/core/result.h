#pragma once

// The one result type of the project: a value, or the error text that the
// caller (and in the end the page) sees. Every function that can fail returns
// Result<T>; the class is [[nodiscard]], so a dropped result does not compile
// (the build uses -Werror=unused-result).

#include <expected>
#include <string>
#include <utility>

#include <fmt/format.h>

namespace velmaris {

template <class T>
class [[nodiscard]] Result : public std::expected<T, std::string> {
 public:
  using std::expected<T, std::string>::expected;
  Result(std::expected<T, std::string> other)  // NOLINT: implicit by design
      : std::expected<T, std::string>(std::move(other)) {}
};

using Status = Result<void>;

// An error value: `return Err("Read error: {}", why);`
template <class... Args>
[[nodiscard]] std::unexpected<std::string> Err(fmt::format_string<Args...> format, Args&&... args) {
  return std::unexpected<std::string>(fmt::format(format, std::forward<Args>(args)...));
}

[[nodiscard]] inline std::unexpected<std::string> Err(std::string text) {
  return std::unexpected<std::string>(std::move(text));
}

[[nodiscard]] inline Status Ok() { return {}; }

}  // namespace velmaris
