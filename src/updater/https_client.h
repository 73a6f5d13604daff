#pragma once

// GETs over HTTPS only (cpp-httplib with OpenSSL): the server's certificate
// must chain to the trust store and name the host; redirects are followed
// only to https:// addresses (at most kMaxRedirects); connecting, reading
// and writing each have their own timeout, the whole GET has a deadline
// (a server that trickles its answer cannot hold it longer), and a body over
// the cap fails.
//
// The deadline reaches a connection once it is made: connecting and the TLS
// handshake are bounded by the connect and read timeouts of their own.
//
// Thread-safe: each call uses its own connection (and a watching thread of
// its own for the deadline).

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

// How long one GET may take from its start to the end of its body, redirects
// included: `base`, plus, when `bytes_per_second` is not 0, the time the body
// takes at that rate: its length as the server announced it, or, without an
// announced length, the bytes received so far (such a body must then keep up
// that average rate once `base` has passed).
struct Deadline {
  std::chrono::milliseconds base{0};
  std::uint64_t bytes_per_second = 0;
  friend bool operator==(const Deadline&, const Deadline&) = default;
};

// The time a GET under `deadline` may take for a body of `body_bytes`, in
// whole milliseconds (truncated).
std::chrono::milliseconds allowed_time(const Deadline& deadline, std::uint64_t body_bytes);

// A time as the failure texts write it: seconds, with the decimals the
// milliseconds need ("30 s", "439.6 s", "0.25 s").
std::string seconds_text(std::chrono::milliseconds time);

// Receives a 2xx answer: first its length (when the server gave one), then
// its body piece by piece. Returning false from `chunk` stops the transfer.
struct BodySink {
  std::function<void(std::optional<std::uint64_t>)> started;
  std::function<bool(std::string_view)> chunk;
};

class HttpsClient {
 public:
  virtual ~HttpsClient() = default;
  // Streams the body of `url` into `sink`; a body over `max_bytes` fails, and
  // so does a GET still running when `deadline` has passed ("took longer than
  // {seconds_text}", with the time it was allowed). Fails with a short reason
  // (no network, TLS, status, not https, too large, redirects, the deadline);
  // callers put their own text on it.
  virtual Status get(const std::string& url, std::uint64_t max_bytes, const Deadline& deadline,
                     const BodySink& sink) = 0;
};

class HttplibHttpsClient final : public HttpsClient {
 public:
  explicit HttplibHttpsClient(HttpsOptions options = {}) : options_(std::move(options)) {}
  Status get(const std::string& url, std::uint64_t max_bytes, const Deadline& deadline, const BodySink& sink) override;

 private:
  HttpsOptions options_;
};

// The whole body of `url` as text, at most `max_bytes`, within `deadline`.
Result<std::string> fetch_text(HttpsClient& client, const std::string& url, std::uint64_t max_bytes,
                               const Deadline& deadline);

// An https:// address taken apart; nothing for any other form.
struct HttpsUrl {
  std::string host;
  int port = 443;
  std::string path;  // with the query; "/" at least
};
std::optional<HttpsUrl> parse_https_url(std::string_view url);

}  // namespace velmaris::updater
