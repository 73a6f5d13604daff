#pragma once

// nlohmann's own DOM from JSON text, under the depth rule of parse(). For
// values kept as nlohmann::json (a plug-in call's arguments, an answer a test
// queues), which nlohmann copies and writes by recursion: a value nested
// without bound would overflow the stack there, long after it was accepted.

#include <nlohmann/json.hpp>
#include <string_view>

#include "core/result.h"

namespace velmaris::json {

// The whole text as one JSON value, read as nlohmann::json::parse reads it.
// Errors: nlohmann's exception text as it is ("[json.exception.parse_error.101]
// parse error at line 1, column 2: ..."), or "recursion limit exceeded" when
// arrays and objects nest deeper than kMaxDepth.
[[nodiscard]] Result<nlohmann::json> parse_dom(std::string_view text);

}  // namespace velmaris::json
