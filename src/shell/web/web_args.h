#pragma once

// The command line of velmaris-web: `velmaris-web [--port N]`, and the one
// variable of its environment that it reads.

#include <span>
#include <string_view>

#include "core/result.h"

namespace velmaris::shell::web {

inline constexpr std::string_view kWebUsage = "usage: velmaris-web [--port N]";

// The port to listen on, from the arguments after the program name: 0 (a
// free port) when absent. N is a decimal number from 0 to 65535. Fails with
// "invalid port `{}`", "missing value for --port", "--port given twice" or
// "unexpected argument `{}`".
Result<int> parse_web_port(std::span<const std::string_view> args);

// The variable that asks for the /test/ routes: the project's own tests start
// velmaris-web with it set to "1".
inline constexpr const char* kTestHooksVariable = "VELMARIS_TEST_HOOKS";

// True when `value`, the variable's value (null when unset), is exactly "1".
bool test_hooks_requested(const char* value);

}  // namespace velmaris::shell::web
