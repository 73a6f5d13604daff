#pragma once

// The embedded web interface: every file of the interface build, stored
// brotli-compressed in the executable, with the content security policy that
// admits exactly its scripts. Both hosts serve the same table.
//
// The table is generated at build time (asset_collector.h, the
// velmaris-asset-gen tool) and read-only for the life of the process.

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>

#include "core/result.h"

namespace velmaris::shell {

struct EmbeddedAsset {
  std::string_view path;                // begins with "/", matched exactly and case-sensitively
  std::string_view mime;                // the Content-Type to send
  std::span<const unsigned char> body;  // brotli stream of the file
  std::size_t plain_size;
};

// The hashes of one page's inline scripts.
struct InlineHashes {
  std::string_view page;
  std::span<const std::string_view> hashes;
};

struct AssetTable {
  std::span<const EmbeddedAsset> assets;
  // One "'sha256-<Base64>'" source per script asset.
  std::span<const std::string_view> script_hashes;
  std::span<const InlineHashes> inline_hashes;
};

// The table generated from the interface build (linked from velmaris_assets).
const AssetTable& embedded_assets();

// The policy sent with every response: the configured policy with a
// `script-src 'self'` directive holding every script hash and every inline
// script hash of the table.
inline constexpr std::string_view kConfiguredPolicy = "default-src 'self'; style-src 'self' 'unsafe-inline'";
std::string content_security_policy(const AssetTable& table);

struct ServedAsset {
  std::string body;  // the plain bytes
  std::string_view mime;
  std::span<const unsigned char> brotli;  // the stored stream of the same bytes
};

// Lookup with constant-time exact matching over the table's paths.
class AssetProvider {
 public:
  // `table` must outlive the provider.
  explicit AssetProvider(const AssetTable& table);

  // The asset at `path` decompressed into a new buffer (no cache); nothing
  // when no path equals `path` exactly. Fails only when a body does not
  // decompress to its recorded size (a build fault): "Asset error: {path}".
  Result<std::optional<ServedAsset>> find(std::string_view path) const;

  const std::string& policy() const { return policy_; }

 private:
  std::unordered_map<std::string_view, const EmbeddedAsset*> by_path_;
  std::string policy_;
};

// The asset path a request path names: "/" (and "") stand for "/index.html";
// every other path is taken as it is (no decoding, no folding).
std::string_view asset_path_for_request(std::string_view request_path);

}  // namespace velmaris::shell
