#pragma once

// The command line of velmaris-web: `velmaris-web [--port N]`, the one
// variable of its environment that it reads, and the port it remembers in the
// data folder for its next run.

#include <filesystem>
#include <optional>
#include <span>
#include <string_view>

#include "core/fs/file_system.h"
#include "core/result.h"

namespace velmaris::shell::web {

inline constexpr std::string_view kWebUsage = "usage: velmaris-web [--port N]";

// The port to listen on, from the arguments after the program name: none
// when absent (the remembered port, when free), 0 for a free port. N is a
// decimal number from 0 to 65535. Fails with "invalid port `{}`", "missing
// value for --port", "--port given twice" or "unexpected argument `{}`".
Result<std::optional<int>> parse_web_port(std::span<const std::string_view> args);

// The file that keeps the port of the last run: `data_dir()/web_port`,
// holding the port in decimal and a line feed. The browser keeps a page's
// local storage per origin, so listening on the same port again keeps the
// page's settings and last results across restarts.
std::filesystem::path remembered_port_path();

// The port in the file at `file`: none when there is no file, it cannot be
// read, or it holds anything but a port from 1 to 65535 (in decimal, one line
// feed after it allowed).
std::optional<int> read_remembered_port(fs::FileSystem& file_system, const std::filesystem::path& file);

// Keeps `port` in the file at `file`, written whole (write_store_file_atomic;
// the data folder is created when missing). Fails with the OS text.
Status remember_port(fs::FileSystem& file_system, const std::filesystem::path& file, int port);

// The variable that asks for the /test/ routes: the project's own tests start
// velmaris-web with it set to "1".
inline constexpr const char* kTestHooksVariable = "VELMARIS_TEST_HOOKS";

// True when `value`, the variable's value (null when unset), is exactly "1".
bool test_hooks_requested(const char* value);

}  // namespace velmaris::shell::web
