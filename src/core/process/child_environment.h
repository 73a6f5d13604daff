#pragma once

// The environment a child process starts with: the application's own, with a
// few variables set for that child alone (rsync's LC_ALL, for instance),
// never by changing the application's environment.

#include <string>
#include <vector>

namespace velmaris::process {

// One variable set for a child: `name` (not empty, no "=") to `value`.
struct EnvironmentOverride {
  std::string name;
  std::string value;

  bool operator==(const EnvironmentOverride&) const = default;
};
using EnvironmentOverrides = std::vector<EnvironmentOverride>;

// The application's environment as "NAME=value" entries, in its order, with
// each override applied: every entry of that name replaced by the override
// (in the place of the first), or the override appended when there is none.
// Entries of the application that are not NAME=value are kept as they are.
// Reads `environ`: like getenv, not safe against a concurrent setenv.
std::vector<std::string> child_environment(const EnvironmentOverrides& overrides);

// Whether some override has an empty name, or "=" or a NUL byte in its name
// or a NUL byte in its value: such a variable cannot be passed on.
bool has_bad_variable(const EnvironmentOverrides& overrides);

}  // namespace velmaris::process
