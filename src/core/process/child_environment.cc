/*
 * Builds a child's environment by copying environ entry by entry, putting an override in the place
 * of the first entry of its name and appending the overrides that matched nothing;
 * has_bad_variable screens out names and values that cannot form a NAME=value string.
 */
#include "core/process/child_environment.h"

#include <string_view>

extern char** environ;

namespace velmaris::process {
namespace {

// The override named by `entry` ("NAME=value"), or nullptr.
const EnvironmentOverride* override_of(std::string_view entry, const EnvironmentOverrides& overrides) {
  const std::size_t equals = entry.find('=');
  // An entry without '=' matches no override, so it is kept as it is.
  if (equals == std::string_view::npos) return nullptr;
  const std::string_view name = entry.substr(0, equals);
  for (const EnvironmentOverride& variable : overrides) {
    if (variable.name == name) return &variable;
  }
  return nullptr;
}

std::string entry_of(const EnvironmentOverride& variable) { return variable.name + "=" + variable.value; }

}  // namespace

std::vector<std::string> child_environment(const EnvironmentOverrides& overrides) {
  std::vector<std::string> entries;
  std::vector<bool> placed(overrides.size(), false);
  for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
    const EnvironmentOverride* variable = override_of(*entry, overrides);
    if (variable == nullptr) {
      entries.emplace_back(*entry);
      continue;
    }
    // The pointer's offset in overrides gives its slot in placed; a later entry of the same name
    // is dropped, so each override appears once, where the first such entry was.
    const std::size_t index = static_cast<std::size_t>(variable - overrides.data());
    if (placed[index]) continue;
    placed[index] = true;
    entries.push_back(entry_of(*variable));
  }
  for (std::size_t i = 0; i < overrides.size(); ++i) {
    if (!placed[i]) entries.push_back(entry_of(overrides[i]));
  }
  return entries;
}

bool has_bad_variable(const EnvironmentOverrides& overrides) {
  for (const EnvironmentOverride& variable : overrides) {
    // The two-character view holds '=' and a NUL; a plain literal would end at the NUL and test
    // '=' alone.
    if (variable.name.empty() || variable.name.find_first_of(std::string_view("=\0", 2)) != std::string::npos ||
        variable.value.find('\0') != std::string::npos) {
      return true;
    }
  }
  return false;
}

}  // namespace velmaris::process
