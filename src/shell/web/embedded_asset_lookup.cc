/*
 * Wraps an AssetProvider in a lookup that maps a request path to a WebAsset carrying the
 * provider's policy header.
 */
#include "shell/web/embedded_asset_lookup.h"

#include <fmt/format.h>

namespace velmaris::shell::web {

AssetLookup embedded_asset_lookup(const AssetProvider& provider) {
  return [&provider](std::string_view path) -> std::optional<WebAsset> {
    auto found = provider.find(asset_path_for_request(path));
    // A provider error is logged to stderr, then answered like a missing asset.
    if (!found) {
      fmt::print(stderr, "velmaris-web: {}\n", found.error());
      return std::nullopt;
    }
    if (!*found) return std::nullopt;
    return WebAsset{
        .content_type = std::string((*found)->mime),
        .body = std::move((*found)->body),
        .headers = {{"Content-Security-Policy", provider.policy()}},
        .brotli = (*found)->brotli,
    };
  };
}

}  // namespace velmaris::shell::web
