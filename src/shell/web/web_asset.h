#pragma once

// What velmaris-web serves for GET requests outside /ipc and /events: the
// page and its assets. The host asks an AssetLookup, so the embedded web
// interface can take the place of the placeholder page without touching the
// host.

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace velmaris::shell::web {

struct WebAsset {
  std::string content_type;
  std::string body;
  // Further response headers (a content security policy).
  std::vector<std::pair<std::string, std::string>> headers;
  // The same bytes as a brotli stream, sent instead of `body` to a client
  // that accepts "br"; empty when the asset has no stored stream. The bytes
  // must live as long as the process (the embedded table's do).
  std::span<const unsigned char> brotli = {};
};

// Finds the asset for a percent-decoded request path ("/" for the page);
// nullopt answers 404. Called from many threads at once.
using AssetLookup = std::function<std::optional<WebAsset>(std::string_view path)>;

// A plain HTML page naming the product at "/"; nothing else.
std::optional<WebAsset> placeholder_page(std::string_view path);

}  // namespace velmaris::shell::web
