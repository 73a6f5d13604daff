/*
 * Runs each HTTPS GET with cpp-httplib, following up to kMaxRedirects redirects by hand, so every
 * target goes through parse_https_url again and must be https. Each hop builds a fresh SSLClient
 * with certificate checks and the configured timeouts, then streams the answer. The response
 * handler sorts out redirects, non-2xx statuses and oversized announced lengths, and the content
 * handler counts the bytes and hands them to the sink. One DeadlineWatch thread lives for the
 * whole call, across all hops: it is told each hop's client and the body length, and stops the
 * client once allowed_time() from its start has passed. fetch_text gathers a body into a string
 * through the same get().
 */
#include "updater/https_client.h"

#include <httplib.h>

#include <atomic>
#include <charconv>
#include <condition_variable>
#include <limits>
#include <mutex>
#include <thread>

namespace velmaris::updater {
namespace {

// Only these count as redirects; 300 and 304, for example, fall through to the non-2xx failure.
bool is_redirect(int status) {
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// Splits a duration for httplib's timeout setters: 1500 ms gives {1, 500000}.
std::pair<time_t, time_t> seconds_and_micros(std::chrono::milliseconds duration) {
  const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(duration).count();
  return {static_cast<time_t>(micros / 1'000'000), static_cast<time_t>(micros % 1'000'000)};
}

// A stop() that comes before the request has its socket (while it connects)
// does not reach it: the watch stops the client again this often until the
// GET ends.
constexpr std::chrono::milliseconds kStopAgain(100);

// Watches one GET on a thread of its own and stops its connection once the
// deadline has passed; the per-read timeouts alone let a server that sends a
// byte now and then hold the GET for as long as it likes.
class DeadlineWatch {
 public:
  // thread_ is built last, so start_ is set before run() first reads it, and the deadline counts
  // from construction.
  explicit DeadlineWatch(const Deadline& deadline)
      : deadline_(deadline), start_(std::chrono::steady_clock::now()), thread_([this] { run(); }) {}
  // Setting done_ under the lock and waking run() ends its loop; join() then waits for the thread
  // before any member is destroyed.
  ~DeadlineWatch() {
    {
      std::lock_guard lock(mutex_);
      done_ = true;
    }
    wake_.notify_all();
    thread_.join();
  }
  DeadlineWatch(const DeadlineWatch&) = delete;
  DeadlineWatch& operator=(const DeadlineWatch&) = delete;

  // The client of the current hop (null between hops); it must stay alive
  // until it is replaced.
  void watch(httplib::ClientImpl* client) {
    std::lock_guard lock(mutex_);
    client_ = client;
  }
  // The body length the deadline allows for: the announced one, or the bytes
  // received so far.
  void count_body(std::uint64_t bytes) {
    {
      std::lock_guard lock(mutex_);
      body_bytes_ = bytes;
    }
    // Waking run() makes it recompute the due time with the new length, which may move the
    // deadline later.
    wake_.notify_all();
  }
  bool passed() const { return passed_.load(); }
  // Uses the length known at this moment, so the failure text shows the time allowed for the bytes
  // counted so far.
  std::chrono::milliseconds allowed() const {
    std::lock_guard lock(mutex_);
    return allowed_time(deadline_, body_bytes_);
  }

 private:
  // Loops after every wake, because count_body() may have moved the due time. Once the due time is
  // reached, passed_ stays true and the current client is stopped every kStopAgain until done_.
  void run() {
    std::unique_lock lock(mutex_);
    while (!done_) {
      if (!passed_) {
        // Example: base 10 s, 1,000,000 bytes/s and 5,000,000 announced bytes put the due time 15
        // s after start_.
        const auto due = start_ + allowed_time(deadline_, body_bytes_);
        if (std::chrono::steady_clock::now() < due) {
          wake_.wait_until(lock, due);
          continue;
        }
        passed_ = true;
      }
      // httplib's one call that may come from another thread: it shuts the
      // socket down under the request's feet, which then fails.
      if (client_ != nullptr) client_->stop();
      wake_.wait_for(lock, kStopAgain);
    }
  }

  const Deadline deadline_;
  const std::chrono::steady_clock::time_point start_;
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  bool done_ = false;
  // 0 until count_body() is called, so the first due time is `base` alone.
  std::uint64_t body_bytes_ = 0;
  httplib::ClientImpl* client_ = nullptr;
  std::atomic<bool> passed_ = false;
  std::thread thread_;  // last: starts once the rest is ready
};

}  // namespace

// The product is taken in 128 bits, so a huge length times 1000 cannot overflow. The body part is
// capped at half of int64's maximum, so adding `base` stays in range. Example: 5,000,000 bytes at
// 2,000,000 bytes/s adds 2500 ms; a rate of 0 gives `base` for any length.
std::chrono::milliseconds allowed_time(const Deadline& deadline, std::uint64_t body_bytes) {
  if (deadline.bytes_per_second == 0) return deadline.base;
  const unsigned __int128 body_ms = static_cast<unsigned __int128>(body_bytes) * 1000 / deadline.bytes_per_second;
  constexpr auto kMost = static_cast<unsigned __int128>(std::numeric_limits<std::int64_t>::max() / 2);
  return deadline.base + std::chrono::milliseconds(static_cast<std::int64_t>(std::min(body_ms, kMost)));
}

// Examples: 1500 ms formats "500", trimmed to "5", giving "1.5 s"; 250 ms gives "0.25 s"; 30000 ms
// gives "30 s".
std::string seconds_text(std::chrono::milliseconds time) {
  const std::int64_t ms = time.count();
  if (ms % 1000 == 0) return fmt::format("{} s", ms / 1000);
  std::string fraction = fmt::format("{:03}", ms % 1000);
  while (fraction.back() == '0') fraction.pop_back();
  return fmt::format("{}.{} s", ms / 1000, fraction);
}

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

Status HttplibHttpsClient::get(const std::string& start_url, std::uint64_t max_bytes, const Deadline& deadline,
                               const BodySink& sink) {
  DeadlineWatch watch(deadline);
  const auto too_late = [&watch] { return Err("took longer than {}", seconds_text(watch.allowed())); };
  std::string url = start_url;
  // Hop 0 is the first request, so five redirects are followed; a sixth ends the loop with "too
  // many redirects".
  for (int hop = 0; hop <= kMaxRedirects; ++hop) {
    if (watch.passed()) return too_late();
    const std::optional<HttpsUrl> target = parse_https_url(url);
    if (!target) return Err("not an https address: {}", url);
    // A fresh client for each hop, with keep-alive and httplib's own redirect following off, so
    // this loop sees every Location itself.
    httplib::SSLClient client(target->host, target->port);
    client.enable_server_certificate_verification(true);
    client.set_ca_cert_path(options_.ca_file);
    const auto [connect_s, connect_us] = seconds_and_micros(options_.connect_timeout);
    const auto [read_s, read_us] = seconds_and_micros(options_.read_timeout);
    client.set_connection_timeout(connect_s, connect_us);
    client.set_read_timeout(read_s, read_us);
    // Writes share the read timeout.
    client.set_write_timeout(read_s, read_us);
    client.set_follow_location(false);
    client.set_keep_alive(false);

    std::optional<std::string> location;
    std::optional<int> refused_status;
    bool too_large = false;
    bool announced = false;
    std::uint64_t received = 0;
    // Set before Get so the watch can stop this hop, and cleared right after, before `client` goes
    // out of scope.
    watch.watch(&client);
    httplib::Result result = client.Get(
        target->path, httplib::Headers{{"Accept", "application/json, application/octet-stream"}},
        [&](const httplib::Response& response) {
          // Returning false aborts the transfer. The flags set here decide the error after Get
          // returns, ahead of httplib's own error.
          if (watch.passed()) return false;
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
            // A Content-Length that does not parse is treated as absent; the cap is then checked
            // only as bytes arrive.
            if (error == std::errc() && end == text.data() + text.size()) length = value;
          }
          if (length && *length > max_bytes) {
            too_large = true;
            return false;
          }
          // An announced length sets the deadline for the whole body at once; without one, the
          // deadline grows with each chunk.
          if (length) {
            announced = true;
            watch.count_body(*length);
          }
          if (sink.started) sink.started(length);
          return true;
        },
        [&](const char* data, std::size_t size) {
          if (watch.passed()) return false;
          received += size;
          if (received > max_bytes) {
            too_large = true;
            return false;
          }
          if (!announced) watch.count_body(received);
          // A sink that returns false ends the GET, and the failure then carries httplib's error
          // text.
          return sink.chunk(std::string_view(data, size));
        });
    watch.watch(nullptr);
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
    // The checks run in this order: status, then size, then a transport failure.
    if (refused_status) return Err("status {}", *refused_status);
    if (too_large) return Err("larger than {} bytes", max_bytes);
    if (!result) {
      // After the deadline, a transport failure is reported as the deadline rather than with
      // httplib's text.
      if (watch.passed()) return too_late();
      return Err("{}", httplib::to_string(result.error()));
    }
    return Ok();
  }
  return Err("too many redirects");
}

// Appends every chunk to one string and never stops the transfer itself; get()'s max_bytes bounds
// the size.
Result<std::string> fetch_text(HttpsClient& client, const std::string& url, std::uint64_t max_bytes,
                               const Deadline& deadline) {
  std::string body;
  Status fetched =
      client.get(url, max_bytes, deadline, BodySink{.started = nullptr, .chunk = [&body](std::string_view piece) {
                                                      body.append(piece);
                                                      return true;
                                                    }});
  if (!fetched) return std::unexpected(fetched.error());
  return body;
}

}  // namespace velmaris::updater
