#include "updater/https_client.h"

#include <httplib.h>

#include <charconv>

namespace velmaris::updater {
namespace {

bool is_redirect(int status) {
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

std::pair<time_t, time_t> seconds_and_micros(std::chrono::milliseconds duration) {
  const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(duration).count();
  return {static_cast<time_t>(micros / 1'000'000), static_cast<time_t>(micros % 1'000'000)};
}

}  // namespace

std::optional<HttpsUrl> parse_https_url(std::string_view url) {
  constexpr std::string_view kScheme = "https://";
  if (!url.starts_with(kScheme)) return std::nullopt;
  url.remove_prefix(kScheme.size());
  const std::size_t slash = url.find_first_of("/?#");
  std::string_view authority = url.substr(0, slash);
  std::string_view rest = slash == std::string_view::npos ? std::string_view() : url.substr(slash);
  if (const std::size_t hash = rest.find('#'); hash != std::string_view::npos) rest = rest.substr(0, hash);
  if (authority.empty() || authority.find('@') != std::string_view::npos) return std::nullopt;
  HttpsUrl parsed;
  std::string_view host = authority;
  std::string_view port;
  if (authority.front() == '[') {
    const std::size_t close = authority.find(']');
    if (close == std::string_view::npos) return std::nullopt;
    host = authority.substr(1, close - 1);
    const std::string_view after = authority.substr(close + 1);
    if (!after.empty()) {
      if (after.front() != ':') return std::nullopt;
      port = after.substr(1);
    }
  } else if (const std::size_t colon = authority.rfind(':'); colon != std::string_view::npos) {
    host = authority.substr(0, colon);
    port = authority.substr(colon + 1);
  }
  if (host.empty()) return std::nullopt;
  if (!port.empty()) {
    int value = 0;
    const auto [end, error] = std::from_chars(port.data(), port.data() + port.size(), value);
    if (error != std::errc() || end != port.data() + port.size() || value <= 0 || value > 65535) return std::nullopt;
    parsed.port = value;
  }
  parsed.host = std::string(host);
  parsed.path = rest.empty() ? "/" : std::string(rest);
  if (parsed.path.front() == '?') parsed.path.insert(0, "/");
  return parsed;
}

Status HttplibHttpsClient::get(const std::string& start_url, std::uint64_t max_bytes, const BodySink& sink) {
  std::string url = start_url;
  for (int hop = 0; hop <= kMaxRedirects; ++hop) {
    const std::optional<HttpsUrl> target = parse_https_url(url);
    if (!target) return Err("not an https address: {}", url);
    httplib::SSLClient client(target->host, target->port);
    client.enable_server_certificate_verification(true);
    client.set_ca_cert_path(options_.ca_file);
    const auto [connect_s, connect_us] = seconds_and_micros(options_.connect_timeout);
    const auto [read_s, read_us] = seconds_and_micros(options_.read_timeout);
    client.set_connection_timeout(connect_s, connect_us);
    client.set_read_timeout(read_s, read_us);
    client.set_write_timeout(read_s, read_us);
    client.set_follow_location(false);
    client.set_keep_alive(false);

    std::optional<std::string> location;
    std::optional<int> refused_status;
    bool too_large = false;
    std::uint64_t received = 0;
    httplib::Result result = client.Get(
        target->path, httplib::Headers{{"Accept", "application/json, application/octet-stream"}},
        [&](const httplib::Response& response) {
          if (is_redirect(response.status)) {
            location = response.get_header_value("Location");
            return false;
          }
          if (response.status < 200 || response.status > 299) {
            refused_status = response.status;
            return false;
          }
          std::optional<std::uint64_t> length;
          if (response.has_header("Content-Length")) {
            const std::string text = response.get_header_value("Content-Length");
            std::uint64_t value = 0;
            const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
            if (error == std::errc() && end == text.data() + text.size()) length = value;
          }
          if (length && *length > max_bytes) {
            too_large = true;
            return false;
          }
          if (sink.started) sink.started(length);
          return true;
        },
        [&](const char* data, std::size_t size) {
          received += size;
          if (received > max_bytes) {
            too_large = true;
            return false;
          }
          return sink.chunk(std::string_view(data, size));
        });
    if (location) {
      if (location->starts_with("/") && !location->starts_with("//")) {
        const std::string port = target->port == 443 ? "" : ":" + std::to_string(target->port);
        const bool bracket = target->host.find(':') != std::string::npos;
        url = "https://" + (bracket ? "[" + target->host + "]" : target->host) + port + *location;
      } else {
        url = *location;  // checked at the top of the next hop: https:// only
      }
      continue;
    }
    if (refused_status) return Err("status {}", *refused_status);
    if (too_large) return Err("larger than {} bytes", max_bytes);
    if (!result) return Err("{}", httplib::to_string(result.error()));
    return Ok();
  }
  return Err("too many redirects");
}

Result<std::string> fetch_text(HttpsClient& client, const std::string& url, std::uint64_t max_bytes) {
  std::string body;
  Status fetched = client.get(url, max_bytes, BodySink{.started = nullptr, .chunk = [&body](std::string_view piece) {
                                                         body.append(piece);
                                                         return true;
                                                       }});
  if (!fetched) return std::unexpected(fetched.error());
  return body;
}

}  // namespace velmaris::updater
