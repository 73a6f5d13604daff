#pragma once

// Build-time side of the embedded assets: reads the interface build's output
// folder and writes the C++ source of the asset table (asset_table.h). Run by
// the velmaris-asset-gen tool from the build, never by the product.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"

namespace velmaris::shell {

struct CollectedAsset {
  std::string path;  // "/" + the path relative to the build folder
  std::string mime;
  std::string compressed;  // brotli stream
  std::size_t plain_size = 0;
  std::optional<std::string> script_hash;         // scripts only
  std::vector<std::string> inline_script_hashes;  // HTML pages only
};

// Every regular file under `dist`, sorted by path. Fails with "Asset error:
// {}" when the folder cannot be read, holds something other than folders and
// regular files, or has no "/index.html".
Result<std::vector<CollectedAsset>> collect_assets(const std::filesystem::path& dist);

// The Content-Type for a path, by its extension (scripts are JavaScript).
std::string_view mime_type_for(std::string_view path);

// True for the files that are scripts (".js", ".mjs").
bool is_script_path(std::string_view path);

// The policy source for `bytes`: "'sha256-" + Base64(SHA-256) + "'".
std::string sha256_source(std::string_view bytes);

// The bodies of the inline scripts (script elements without `src`) of a page.
std::vector<std::string> inline_scripts(std::string_view html);

// The brotli stream of `bytes` at the highest quality.
Result<std::string> brotli_compress(std::string_view bytes);

// The C++ source defining embedded_assets() for `assets`.
std::string asset_table_source(const std::vector<CollectedAsset>& assets);

}  // namespace velmaris::shell
