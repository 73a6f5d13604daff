/*
 * Builds the fixed context by wrapping the asset table in its provider.
 */
#include "shell/shell_context.h"

namespace velmaris::shell {

ShellContext build_generated_context(const AssetTable& table) {
  return ShellContext{.window = WindowConfig{}, .assets = AssetProvider(table)};
}

}  // namespace velmaris::shell
