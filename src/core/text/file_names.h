#pragma once

// Pieces of file names and paths, judged on their raw bytes (a name that is
// not valid UTF-8 is split as its bytes say).

#include <cstddef>
#include <optional>
#include <string_view>

namespace velmaris::text {

// The position of the dot that starts `name`'s extension: its last dot,
// unless that is its first byte; npos when there is no such dot.
std::size_t extension_dot(std::string_view name);

// `name` without its last dot and what follows (same dot rule as
// extension_dot); the whole name when it has no such dot.
std::string_view stem_of(std::string_view name);

// The last normal component of `path`, as raw bytes: separators at the end
// and "." components do not count ("/Volumes/DJ/" and "/Volumes/DJ/." give
// DJ). nullopt for a path without one: "", "/", ".", or a path ending in "..".
std::optional<std::string_view> last_path_component(std::string_view path);

// Whether `name` names one entry of the folder it is joined to: not empty,
// not "." or "..", and without a "/" or a NUL byte.
bool is_plain_name(std::string_view name);

// The longest prefix of `name` of at most `limit` bytes that does not end
// inside a UTF-8 sequence: the cut falls before a continuation byte, never
// after it, so a valid UTF-8 name stays valid. `name` itself when it fits.
std::string_view utf8_prefix(std::string_view name, std::size_t limit);

}  // namespace velmaris::text
