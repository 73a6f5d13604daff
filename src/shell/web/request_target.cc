/*
 * Splits a request target into its path and query, and finds one query parameter by its decoded
 * name.
 */
#include "shell/web/request_target.h"

#include "shell/web/percent_encoding.h"

namespace velmaris::shell::web {

std::string_view target_path(std::string_view target) { return target.substr(0, target.find('?')); }

std::optional<std::string> query_value(std::string_view target, std::string_view name) {
  const std::size_t question = target.find('?');
  if (question == std::string_view::npos) return std::nullopt;
  std::string_view query = target.substr(question + 1);
  while (true) {
    const std::size_t amp = query.find('&');
    const std::string_view pair = query.substr(0, amp);
    const std::size_t equals = pair.find('=');
    // Names are decoded before the comparison, so "a%62" matches "ab".
    if (percent_decode(pair.substr(0, equals)) == name) {
      // The first matching pair wins; "?flag" gives "" for "flag", and "?b=%2Fc" gives "/c" for
      // "b".
      return equals == std::string_view::npos ? std::string() : percent_decode(pair.substr(equals + 1));
    }
    if (amp == std::string_view::npos) return std::nullopt;
    query.remove_prefix(amp + 1);
  }
}

}  // namespace velmaris::shell::web
