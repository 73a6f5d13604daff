#include "shell/assets/asset_collector.h"

#include <brotli/encode.h>
#include <fmt/format.h>
#include <openssl/evp.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <sstream>

namespace velmaris::shell {
namespace {

std::string_view extension_of(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  const std::size_t dot = path.rfind('.');
  if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) return {};
  return path.substr(dot);
}

Result<std::string> read_file(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return Err("Asset error: cannot read {}", file.string());
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return Err("Asset error: cannot read {}", file.string());
  return bytes;
}

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Position of `needle` in `text` from `from`, ignoring ASCII case.
std::size_t find_ignoring_case(std::string_view text, std::string_view needle, std::size_t from) {
  auto it = std::search(text.begin() + static_cast<std::ptrdiff_t>(std::min(from, text.size())), text.end(),
                        needle.begin(), needle.end(), [](char a, char b) { return lower(a) == lower(b); });
  return it == text.end() ? std::string_view::npos : static_cast<std::size_t>(it - text.begin());
}

// A C++ string literal holding `text` exactly (octal escapes for anything
// but plain printable ASCII).
std::string literal(std::string_view text) {
  std::string out = "\"";
  for (unsigned char c : text) {
    if (c >= 0x20 && c < 0x7f && c != '"' && c != '\\' && c != '?') {
      out += static_cast<char>(c);
    } else {
      out += fmt::format("\\{:03o}", c);
    }
  }
  out += '"';
  return out;
}

}  // namespace

std::string_view mime_type_for(std::string_view path) {
  const std::string_view extension = extension_of(path);
  if (extension == ".html") return "text/html; charset=utf-8";
  if (extension == ".js" || extension == ".mjs") return "text/javascript; charset=utf-8";
  if (extension == ".css") return "text/css; charset=utf-8";
  if (extension == ".json" || extension == ".map") return "application/json";
  if (extension == ".png") return "image/png";
  if (extension == ".svg") return "image/svg+xml";
  if (extension == ".ico") return "image/x-icon";
  if (extension == ".jpg" || extension == ".jpeg") return "image/jpeg";
  if (extension == ".webp") return "image/webp";
  if (extension == ".woff2") return "font/woff2";
  if (extension == ".woff") return "font/woff";
  if (extension == ".txt") return "text/plain; charset=utf-8";
  return "application/octet-stream";
}

bool is_script_path(std::string_view path) {
  const std::string_view extension = extension_of(path);
  return extension == ".js" || extension == ".mjs";
}

std::string sha256_source(std::string_view bytes) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int digest_size = 0;
  EVP_Digest(bytes.data(), bytes.size(), digest, &digest_size, EVP_sha256(), nullptr);
  unsigned char base64[4 * ((EVP_MAX_MD_SIZE + 2) / 3) + 1];
  const int length = EVP_EncodeBlock(base64, digest, static_cast<int>(digest_size));
  return fmt::format("'sha256-{}'", std::string_view(reinterpret_cast<const char*>(base64), length));
}

std::vector<std::string> inline_scripts(std::string_view html) {
  std::vector<std::string> scripts;
  std::size_t at = 0;
  while ((at = find_ignoring_case(html, "<script", at)) != std::string_view::npos) {
    const std::size_t tag_end = html.find('>', at);
    if (tag_end == std::string_view::npos) break;
    const std::string_view tag = html.substr(at, tag_end - at);
    const std::size_t close = find_ignoring_case(html, "</script", tag_end + 1);
    if (close == std::string_view::npos) break;
    const bool has_source = find_ignoring_case(tag, " src=", 0) != std::string_view::npos ||
                            find_ignoring_case(tag, "\tsrc=", 0) != std::string_view::npos ||
                            find_ignoring_case(tag, "\nsrc=", 0) != std::string_view::npos;
    if (!has_source) scripts.emplace_back(html.substr(tag_end + 1, close - tag_end - 1));
    at = close + 1;
  }
  return scripts;
}

Result<std::string> brotli_compress(std::string_view bytes) {
  std::string out(BrotliEncoderMaxCompressedSize(bytes.size()) + 16, '\0');
  std::size_t out_size = out.size();
  if (!BrotliEncoderCompress(BROTLI_MAX_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, bytes.size(),
                             reinterpret_cast<const std::uint8_t*>(bytes.data()), &out_size,
                             reinterpret_cast<std::uint8_t*>(out.data()))) {
    return Err("Asset error: compression failed");
  }
  out.resize(out_size);
  return out;
}

Result<std::vector<CollectedAsset>> collect_assets(const std::filesystem::path& dist) {
  std::error_code error;
  std::filesystem::recursive_directory_iterator it(dist, error);
  if (error) return Err("Asset error: cannot read {}: {}", dist.string(), error.message());
  std::vector<CollectedAsset> assets;
  for (const std::filesystem::directory_entry& entry : it) {
    const std::filesystem::file_status status = entry.symlink_status();
    if (std::filesystem::is_directory(status)) continue;
    if (!std::filesystem::is_regular_file(status)) {
      return Err("Asset error: not a regular file: {}", entry.path().string());
    }
    CollectedAsset asset;
    asset.path = "/" + entry.path().lexically_relative(dist).generic_string();
    auto bytes = read_file(entry.path());
    if (!bytes) return std::unexpected(bytes.error());
    auto compressed = brotli_compress(*bytes);
    if (!compressed) return std::unexpected(compressed.error());
    asset.mime = mime_type_for(asset.path);
    asset.compressed = std::move(*compressed);
    asset.plain_size = bytes->size();
    if (is_script_path(asset.path)) asset.script_hash = sha256_source(*bytes);
    if (extension_of(asset.path) == ".html") {
      for (const std::string& script : inline_scripts(*bytes)) {
        asset.inline_script_hashes.push_back(sha256_source(script));
      }
    }
    assets.push_back(std::move(asset));
  }
  std::ranges::sort(assets, {}, &CollectedAsset::path);
  if (!std::ranges::binary_search(assets, std::string("/index.html"), {}, &CollectedAsset::path)) {
    return Err("Asset error: no /index.html in {}", dist.string());
  }
  return assets;
}

std::string asset_table_source(const std::vector<CollectedAsset>& assets) {
  std::string out =
      "// Generated by velmaris-asset-gen from the interface build. Do not edit.\n"
      "#include <array>\n#include <string_view>\n\n#include \"shell/assets/asset_table.h\"\n\n"
      "namespace velmaris::shell {\nnamespace {\n\n";
  for (std::size_t i = 0; i < assets.size(); ++i) {
    out += fmt::format("constexpr unsigned char kBody{}[] = {{", i);
    for (std::size_t b = 0; b < assets[i].compressed.size(); ++b) {
      if (b % 24 == 0) out += "\n";
      out += fmt::format("{},", static_cast<unsigned char>(assets[i].compressed[b]));
    }
    out += "\n};\n";
  }
  out += fmt::format("\nconstexpr std::array<EmbeddedAsset, {}> kAssets = {{{{\n", assets.size());
  for (std::size_t i = 0; i < assets.size(); ++i) {
    out += fmt::format("    {{{}, {}, kBody{}, {}}},\n", literal(assets[i].path), literal(assets[i].mime), i,
                       assets[i].plain_size);
  }
  out += "}};\n\n";
  std::vector<std::string_view> script_hashes;
  for (const CollectedAsset& asset : assets) {
    if (asset.script_hash) script_hashes.push_back(*asset.script_hash);
  }
  out += fmt::format("constexpr std::array<std::string_view, {}> kScriptHashes = {{{{\n", script_hashes.size());
  for (std::string_view hash : script_hashes) out += fmt::format("    {},\n", literal(hash));
  out += "}};\n\n";
  std::size_t pages = 0;
  for (const CollectedAsset& asset : assets) {
    if (extension_of(asset.path) != ".html") continue;
    out += fmt::format("constexpr std::array<std::string_view, {}> kInline{} = {{{{\n",
                       asset.inline_script_hashes.size(), pages++);
    for (const std::string& hash : asset.inline_script_hashes) out += fmt::format("    {},\n", literal(hash));
    out += "}};\n";
  }
  out += fmt::format("\nconst std::array<InlineHashes, {}> kInlineHashes = {{{{\n", pages);
  pages = 0;
  for (const CollectedAsset& asset : assets) {
    if (extension_of(asset.path) != ".html") continue;
    out += fmt::format("    {{{}, kInline{}}},\n", literal(asset.path), pages++);
  }
  out +=
      "}};\n\n}  // namespace\n\n"
      "const AssetTable& embedded_assets() {\n"
      "  static const AssetTable table{kAssets, kScriptHashes, kInlineHashes};\n"
      "  return table;\n}\n\n}  // namespace velmaris::shell\n";
  return out;
}

}  // namespace velmaris::shell
