/*
 * Serves the embedded interface from a generated table. The content security policy is built once
 * from the table's script hashes, and the provider indexes assets by exact path. Each lookup then
 * decompresses the asset into a new buffer. The provider keeps pointers into the table, so the
 * table must outlive it. A miss answers an empty optional rather than an error.
 */
#include "shell/assets/asset_table.h"

#include <brotli/decode.h>

namespace velmaris::shell {

std::string content_security_policy(const AssetTable& table) {
  std::string policy(kConfiguredPolicy);
  // Script-asset hashes go into this directive first, then each page's inline hashes in table
  // order.
  policy += "; script-src 'self'";
  for (std::string_view hash : table.script_hashes) {
    policy += ' ';
    policy += hash;
  }
  for (const InlineHashes& page : table.inline_hashes) {
    for (std::string_view hash : page.hashes) {
      policy += ' ';
      policy += hash;
    }
  }
  return policy;
}

AssetProvider::AssetProvider(const AssetTable& table) : policy_(content_security_policy(table)) {
  by_path_.reserve(table.assets.size());
  for (const EmbeddedAsset& asset : table.assets) by_path_.emplace(asset.path, &asset);
}

Result<std::optional<ServedAsset>> AssetProvider::find(std::string_view path) const {
  auto it = by_path_.find(path);
  if (it == by_path_.end()) return std::optional<ServedAsset>();
  const EmbeddedAsset& asset = *it->second;
  // Sized from the recorded plain size, so a stream that decodes to more or fewer bytes fails
  // instead of being served.
  std::string plain(asset.plain_size, '\0');
  std::size_t decoded_size = plain.size();
  const BrotliDecoderResult result = BrotliDecoderDecompress(asset.body.size(), asset.body.data(), &decoded_size,
                                                             reinterpret_cast<std::uint8_t*>(plain.data()));
  if (result != BROTLI_DECODER_RESULT_SUCCESS || decoded_size != asset.plain_size) {
    return Err("Asset error: {}", asset.path);
  }
  return std::optional<ServedAsset>(ServedAsset{std::move(plain), asset.mime, asset.body});
}

std::string_view asset_path_for_request(std::string_view request_path) {
  // Only "" and "/" are rewritten; "/app.js" is returned unchanged.
  if (request_path.empty() || request_path == "/") return "/index.html";
  return request_path;
}

}  // namespace velmaris::shell
