/*
 * Exercises HttplibHttpsClient, fetch_text, allowed_time, seconds_text and parse_https_url. The
 * fixture makes a test CA and a localhost server certificate made with the CA's key, then writes
 * the CA to a file clients may trust. start() runs an httplib SSL server on a loopback port in its
 * own thread, with routes that answer normally, with 404, too large, with stalls and with
 * redirects. The tests compare the client's refusal messages, deadline expiry and timeouts against
 * these routes, and check URL parsing on its own.
 */
#include "updater/https_client.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <latch>
#include <thread>

#include "support/assert_ok.h"
#include "support/temp_folder.h"
#include "updater/test_tls.h"

namespace velmaris::updater {
namespace {

using namespace std::chrono_literals;

// A deadline no answer of these tests comes near.
constexpr Deadline kAmple{.base = 60s};

// A loopback HTTPS server whose certificate a test CA issued for
// "localhost"; `trusted_ca_file` holds that CA.
class LoopbackHttps : public ::testing::Test {
 protected:
  // The server certificate is made with the CA's certificate and key for the name localhost, while
  // only the CA goes to ca_file(), so a client trusting that file can accept the server only
  // through the CA.
  void SetUp() override {
    ca_key_ = testing::make_key();
    ca_ = testing::make_cert(ca_key_.get(), "Velmaris Test CA", nullptr, ca_key_.get(), true, nullptr);
    server_key_ = testing::make_key();
    server_cert_ = testing::make_cert(server_key_.get(), "localhost", ca_.get(), ca_key_.get(), false, "DNS:localhost");
    testing::write_test_file(ca_file(), testing::to_pem(ca_.get()));
  }
  void TearDown() override {
    // Counted down first so any handler blocked in release_.wait() returns; a handler still
    // waiting would never finish, and stopping the server and joining its thread would wait on it.
    release_.count_down();  // the stalled answers end
    if (server_) server_->stop();
    if (thread_.joinable()) thread_.join();
  }

  std::filesystem::path ca_file() const { return folder_ / "ca.pem"; }

  // Serves with `cert` (the CA-issued one by default).
  void start(X509* cert = nullptr, EVP_PKEY* key = nullptr) {
    // A null cert or key falls back to the fixture's CA-issued pair.
    server_ = std::make_unique<httplib::SSLServer>(cert ? cert : server_cert_.get(), key ? key : server_key_.get());
    server_->Get("/manifest", [](const httplib::Request&, httplib::Response& response) {
      response.set_content(R"({"version":"0.8.0"})", "application/json");
    });
    server_->Get("/missing", [](const httplib::Request&, httplib::Response& response) {
      response.status = 404;
      response.set_content("not here", "text/plain");
    });
    server_->Get("/big", [](const httplib::Request&, httplib::Response& response) {
      response.set_content(std::string(4096, 'b'), "application/octet-stream");
    });
    // Answers that stall after their first byte (or before their headers)
    // until the test ends.
    server_->Get("/stall/head", [this](const httplib::Request&, httplib::Response& response) {
      release_.wait();
      response.status = 500;
    });
    server_->Get("/stall/announced", [this](const httplib::Request&, httplib::Response& response) {
      // Announces 1000 bytes, sends one, then blocks until TearDown and returns false: the client
      // has headers with a length but receives no more data.
      response.set_content_provider(1000, "application/octet-stream",
                                    [this](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                                      if (offset == 0) return sink.write("x", 1);
                                      release_.wait();
                                      return false;
                                    });
    });
    server_->Get("/stall/chunked", [this](const httplib::Request&, httplib::Response& response) {
      // Same stall without an announced length, so the client can base its deadline only on bytes
      // already received.
      response.set_chunked_content_provider("application/octet-stream",
                                            [this](std::size_t offset, httplib::DataSink& sink) {
                                              if (offset == 0) return sink.write("x", 1);
                                              release_.wait();
                                              return false;
                                            });
    });
    // The suffix picks a relative Location, an absolute https one, an http one on the same port,
    // or one pointing back to itself; any other suffix gives a 302 with no Location.
    server_->Get(R"(/redirect/(.*))", [this](const httplib::Request& request, httplib::Response& response) {
      const std::string to = request.matches[1];
      response.status = 302;
      if (to == "relative") response.set_header("Location", "/manifest");
      if (to == "https") response.set_header("Location", url("/manifest"));
      if (to == "http") response.set_header("Location", "http://localhost:" + std::to_string(port_) + "/manifest");
      if (to == "loop") response.set_header("Location", "/redirect/loop");
    });
    // Binding happens before the thread starts, so port_ is known when tests build addresses; a
    // failed bind gives a non-positive port and stops the test.
    port_ = server_->bind_to_any_port("127.0.0.1");
    ASSERT_GT(port_, 0);
    thread_ = std::thread([this] { server_->listen_after_bind(); });
  }

  std::string url(const std::string& path, const std::string& host = "localhost") const {
    return "https://" + host + ":" + std::to_string(port_) + path;
  }

  HttplibHttpsClient client(const std::filesystem::path& ca) const {
    return HttplibHttpsClient(HttpsOptions{.ca_file = ca.string(), .connect_timeout = 2s, .read_timeout = 2s});
  }

  testing::TempFolder folder_;
  testing::Pkey ca_key_, server_key_;
  testing::Cert ca_, server_cert_;
  std::unique_ptr<httplib::SSLServer> server_;
  std::thread thread_;
  int port_ = 0;
  // Count of one, reached only in TearDown, so every stalling route blocks for the whole test.
  std::latch release_{1};
};

TEST_F(LoopbackHttps, TheTrustedCertificateIsAcceptedAndRedirectsStayOnHttps) {
  start();
  HttplibHttpsClient https = client(ca_file());
  // The relative and the absolute https redirect must both end at /manifest with its exact body.
  for (const char* path : {"/manifest", "/redirect/relative", "/redirect/https"}) {
    SCOPED_TRACE(path);
    auto body = fetch_text(https, url(path), 1024, kAmple);
    ASSERT_OK(body);
    EXPECT_EQ(*body, R"({"version":"0.8.0"})");
  }
}

TEST_F(LoopbackHttps, RefusedConnectionsAndAnswers) {
  start();
  struct Case {
    const char* name;
    std::string url;
    std::uint64_t max_bytes;
    const char* reason;
  };
  // Reasons are matched only as prefixes of the error, so the client may append details after
  // them.
  const Case cases[] = {
      {"a status other than 2xx", url("/missing"), 1024, "status 404"},
      {"a redirect to http", url("/redirect/http"), 1024, "not an https address"},
      {"endless redirects", url("/redirect/loop"), 1024, "too many redirects"},
      {"a body over the cap", url("/big"), 1000, "larger than 1000 bytes"},
      {"a host name the certificate does not hold", url("/manifest", "127.0.0.1"), 1024, "SSLServerVerification"},
      {"plain http", "http://localhost:" + std::to_string(port_) + "/manifest", 1024, "not an https address"},
  };
  HttplibHttpsClient https = client(ca_file());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto body = fetch_text(https, c.url, c.max_bytes, kAmple);
    ASSERT_FALSE(body);
    EXPECT_TRUE(body.error().starts_with(c.reason)) << body.error();
  }
  // The same server is refused by a client that trusts only another CA.
  testing::Pkey other_key = testing::make_key();
  testing::Cert other_ca = testing::make_cert(other_key.get(), "Other CA", nullptr, other_key.get(), true, nullptr);
  testing::write_test_file(folder_ / "other.pem", testing::to_pem(other_ca.get()));
  HttplibHttpsClient distrusting = client(folder_ / "other.pem");
  // A client trusting only an unrelated CA cannot verify the chain, so the same fetch fails.
  EXPECT_FALSE(fetch_text(distrusting, url("/manifest"), 1024, kAmple));
}

// With an hour's read timeout only the deadline can end these GETs (without
// it the test would hang until ctest stops it); it ends each with the time it
// allowed.
TEST_F(LoopbackHttps, AnAnswerThatStallsEndsAtItsDeadline) {
  start();
  struct Case {
    const char* path;
    Deadline deadline;
    const char* reason;
  };
  // The head stall gets no allowance for body bytes: 100 ms base, nothing received, 0.1 s.
  const Case cases[] = {
      {"/stall/head", {.base = 100ms}, "took longer than 0.1 s"},
      // 1000 bytes announced, at 10,000 bytes a second: 100 ms more.
      {"/stall/announced", {.base = 400ms, .bytes_per_second = 10'000}, "took longer than 0.5 s"},
      // No length announced: the one byte received, at 1000 bytes a second.
      {"/stall/chunked", {.base = 400ms, .bytes_per_second = 1000}, "took longer than 0.401 s"},
  };
  // A ten-second connect timeout and an hour's read timeout leave the deadline as the only thing
  // that ends each stalled request.
  HttplibHttpsClient https(HttpsOptions{.ca_file = ca_file().string(), .connect_timeout = 10s, .read_timeout = 1h});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    auto body = fetch_text(https, url(c.path), 4096, c.deadline);
    ASSERT_FALSE(body);
    EXPECT_EQ(body.error(), c.reason);
  }
}

TEST(HttpsDeadline, TheBodyAddsItsTimeAtTheRateAndTheTextShowsTheDecimalsNeeded) {
  struct Case {
    Deadline deadline;
    std::uint64_t body_bytes;
    const char* text;
  };
  // The rate here is 51200 bytes a second: 20,480,000 bytes add 400 s (430 s), 20,000,000 add
  // 390.625 s (420.625 s), and 2^30 add 20971.52 s. Without a rate the body size adds nothing. One
  // byte at 3 per second is shown as 0.333, and whole values drop their decimals.
  const Case cases[] = {
      {{.base = 30s}, 1'000'000'000, "30 s"},
      {{.base = 30s, .bytes_per_second = 50 * 1024}, 0, "30 s"},
      {{.base = 30s, .bytes_per_second = 50 * 1024}, 20'480'000, "430 s"},
      {{.base = 30s, .bytes_per_second = 50 * 1024}, 20'000'000, "420.625 s"},
      {{.base = 30s, .bytes_per_second = 50 * 1024}, std::uint64_t{1} << 30, "21001.52 s"},
      {{.base = 150ms, .bytes_per_second = 1000}, 1, "0.151 s"},
      {{.base = 0ms, .bytes_per_second = 3}, 1, "0.333 s"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(seconds_text(allowed_time(c.deadline, c.body_bytes)), c.text);
  }
  // A rate so slow that the time would overflow still gives a time.
  EXPECT_GT(allowed_time({.base = 1s, .bytes_per_second = 1}, ~std::uint64_t{0}), 1s);
}

TEST_F(LoopbackHttps, ASelfSignedCertificateIsRefused) {
  testing::Pkey key = testing::make_key();
  // Named localhost but signed by its own key, so a client trusting only the test CA must refuse
  // it.
  testing::Cert self_signed = testing::make_cert(key.get(), "localhost", nullptr, key.get(), false, "DNS:localhost");
  start(self_signed.get(), key.get());
  HttplibHttpsClient https = client(ca_file());
  EXPECT_FALSE(fetch_text(https, url("/manifest"), 1024, kAmple));
}

TEST(HttpsTimeouts, ASilentServerEndsWithinTheTimeouts) {
  // Listens but never answers: the kernel completes the TCP handshake, the
  // TLS one never comes.
  const int listening = ::socket(AF_INET, SOCK_STREAM, 0);
  // A backlog of 4 lets the kernel accept the connection without the test ever calling accept.
  ASSERT_GE(listening, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::bind(listening, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
  ASSERT_EQ(::listen(listening, 4), 0);
  // The address was bound with port 0, so the kernel chose one; getsockname reads it back for the
  // URL.
  socklen_t length = sizeof(address);
  ::getsockname(listening, reinterpret_cast<sockaddr*>(&address), &length);
  // No CA file is set; the 100 ms timeouts, not the sixty-second kAmple deadline, are what must
  // end the stalled TLS handshake.
  HttplibHttpsClient https(HttpsOptions{.connect_timeout = 100ms, .read_timeout = 100ms});
  EXPECT_FALSE(fetch_text(https, "https://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/", 1024, kAmple));
  ::close(listening);
}

TEST(HttpsUrl, OnlyHttpsAddressesAreTakenApart) {
  // With no port the parser uses 443, keeps the query in path and drops the fragment.
  const auto plain = parse_https_url("https://updates.example.invalid/updater/linux-x86_64/latest.json?x=1#f");
  ASSERT_TRUE(plain);
  EXPECT_EQ(plain->host, "updates.example.invalid");
  EXPECT_EQ(plain->port, 443);
  EXPECT_EQ(plain->path, "/updater/linux-x86_64/latest.json?x=1");
  // Brackets around an IPv6 host are stripped, and an empty path becomes "/".
  const auto ported = parse_https_url("https://[::1]:8443");
  ASSERT_TRUE(ported);
  EXPECT_EQ(ported->host, "::1");
  EXPECT_EQ(ported->port, 8443);
  EXPECT_EQ(ported->path, "/");
  // Rejects a wrong or upper-case scheme, an empty host, user info, port 0, a port above 65535, a
  // non-numeric port and an unclosed bracket.
  for (const char* bad : {"http://h/", "HTTPS://h/", "https://", "https://user@h/", "https://h:0/", "https://h:99999/",
                          "https://h:x/", "ftp://h/", "https://[::1/"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(parse_https_url(bad));
  }
}

}  // namespace
}  // namespace velmaris::updater
