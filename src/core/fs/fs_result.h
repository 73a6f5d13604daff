#pragma once

// The result of one file-system operation: a value, or the errno that the
// operating system gave together with its text. Callers react to the number
// (EXDEV, EINVAL, EEXIST, ...) and hand the text on.

#include <expected>
#include <string>
#include <utility>

#include "core/os_error.h"
#include "core/result.h"

namespace velmaris::fs {

struct FsError {
  int code = 0;      // the errno value
  std::string text;  // os_error_text(code), e.g. "File exists (os error 17)"

  // Lets test assertions print the error (any stream type; no <ostream> here).
  template <class Stream>
  friend Stream& operator<<(Stream& out, const FsError& error) {
    return out << error.text;
  }
};

// An FsError for an errno value, with its standard text.
[[nodiscard]] inline std::unexpected<FsError> fs_error(int code) {
  return std::unexpected<FsError>(FsError{code, os_error_text(code)});
}

template <class T>
class [[nodiscard]] FsResult : public std::expected<T, FsError> {
 public:
  using std::expected<T, FsError>::expected;
  FsResult(std::expected<T, FsError> other)  // NOLINT: implicit by design
      : std::expected<T, FsError>(std::move(other)) {}

  // The errno of a failed result, 0 for a success.
  int error_code() const { return this->has_value() ? 0 : this->error().code; }
};

using FsStatus = FsResult<void>;

[[nodiscard]] inline FsStatus fs_ok() { return {}; }

// Turns a failed FsResult into the project's Result, keeping the OS text.
// REQUIRES: !result.has_value().
template <class T>
[[nodiscard]] std::unexpected<std::string> to_error(const FsResult<T>& result) {
  return std::unexpected<std::string>(result.error().text);
}

}  // namespace velmaris::fs
