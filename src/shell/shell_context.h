#pragma once

// The built-in configuration of the desktop host, fixed at build time: the
// product's identity, the one window and the embedded interface with its
// content security policy. Nothing is read from disk or the environment.

#include <string_view>

#include "core/version.h"
#include "shell/assets/asset_table.h"

namespace velmaris::shell {

struct WindowConfig {
  std::string_view label = "main";
  std::string_view start_url = "velmaris://localhost/index.html";
  std::string_view title = "Velmaris";
  int width = 1280;
  int height = 800;
  int min_width = 960;
  int min_height = 600;
  std::string_view icon_asset = "/logo.png";  // used when the build has it
};

struct ShellContext {
  std::string_view product_name = kProductName;
  std::string_view version = kProductVersion;
  std::string_view identifier = kProductIdentifier;
  WindowConfig window;
  AssetProvider assets;  // lookup and policy over the embedded table
};

// Builds the context over `table`, which must outlive it. Cannot fail.
ShellContext build_generated_context(const AssetTable& table);

}  // namespace velmaris::shell
