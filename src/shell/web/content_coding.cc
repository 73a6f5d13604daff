#include "shell/web/content_coding.h"

#include <optional>

namespace velmaris::shell::web {
namespace {

std::string_view trim(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  const std::size_t last = text.find_last_not_of(" \t");
  return text.substr(first, last - first + 1);
}

bool equals_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// A quality of zero ("q=0", "q=0.0", "q=0.000") refuses the coding; any other
// value, or none, admits it.
bool zero_quality(std::string_view parameters) {
  while (!parameters.empty()) {
    const std::size_t semicolon = parameters.find(';');
    const std::string_view parameter = trim(parameters.substr(0, semicolon));
    parameters = semicolon == std::string_view::npos ? std::string_view() : parameters.substr(semicolon + 1);
    if (parameter.size() < 2 || (parameter[0] != 'q' && parameter[0] != 'Q') || parameter[1] != '=') continue;
    const std::string_view value = trim(parameter.substr(2));
    if (value.empty() || value[0] != '0') return false;
    return value.find_first_not_of("0.", 1) == std::string_view::npos;
  }
  return false;
}

}  // namespace

bool accepts_coding(std::span<const std::string> accept_encoding_values, std::string_view coding) {
  std::optional<bool> named;
  std::optional<bool> any;
  for (const std::string& value : accept_encoding_values) {
    std::string_view list = value;
    while (!list.empty()) {
      const std::size_t comma = list.find(',');
      const std::string_view item = list.substr(0, comma);
      list = comma == std::string_view::npos ? std::string_view() : list.substr(comma + 1);
      const std::size_t semicolon = item.find(';');
      const std::string_view name = trim(item.substr(0, semicolon));
      const bool admitted = semicolon == std::string_view::npos || !zero_quality(item.substr(semicolon + 1));
      if (equals_ignoring_case(name, coding)) named = named.value_or(false) || admitted;
      if (name == "*") any = any.value_or(false) || admitted;
    }
  }
  if (named) return *named;
  return any.value_or(false);
}

}  // namespace velmaris::shell::web
