#pragma once

// GETs over HTTPS only (cpp-httplib with OpenSSL): the server's certificate
// must chain to the trust store and name the host; redirects are followed
// only to https:// addresses (at most kMaxRedirects); connecting, reading
// and writing each have their own timeout, and a body over the cap fails.
//
// Thread-safe: each call uses its own connection.

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/result.h"

namespace velmaris::updater {

struct HttpsOptions {
  // PEM file of the trusted certificates: Debian's ca-certificates bundle.
  std::string ca_file = "/etc/ssl/certs/ca-certificates.crt";
  std::chrono::milliseconds connect_timeout = std::chrono::seconds(15);
  std::chrono::milliseconds read_timeout = std::chrono::seconds(30);
};

inline constexpr int kMaxRedirects = 5;

// Receives a 2xx answer: first its length (when the server gave one), then
// its body piece by piece. Returning false from `chunk` stops the transfer.
struct BodySink {
  std::function<void(std::optional<std::uint64_t>)> started;
  std::function<bool(std::string_view)> chunk;
};

class HttpsClient {
 public:
  virtual ~HttpsClient() = default;
  // Streams the body of `url` into `sink`; a body over `max_bytes` fails.
  // Fails with a short reason (no network, TLS, status, not https, too large,
  // redirects); callers put their own text on it.
  virtual Status get(const std::string& url, std::uint64_t max_bytes, const BodySink& sink) = 0;
};

class HttplibHttpsClient final : public HttpsClient {
 public:
  explicit HttplibHttpsClient(HttpsOptions options = {}) : options_(std::move(options)) {}
  Status get(const std::string& url, std::uint64_t max_bytes, const BodySink& sink) override;

 private:
  HttpsOptions options_;
};

// The whole body of `url` as text, at most `max_bytes`.
Result<std::string> fetch_text(HttpsClient& client, const std::string& url, std::uint64_t max_bytes);

// An https:// address taken apart; nothing for any other form.
struct HttpsUrl {
  std::string host;
  int port = 443;
  std::string path;  // with the query; "/" at least
};
std::optional<HttpsUrl> parse_https_url(std::string_view url);

}  // namespace velmaris::updater
