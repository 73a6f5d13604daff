/*
 * Runs a WebHost on a loopback port in a background thread and talks to it through an httplib
 * client or raw sockets, to pin down how it admits, frames, routes and answers requests. The
 * fixture's start() builds the host with a dispatcher that records every call under recorded_ and
 * passes the resolver to on_dispatch_. It then binds port 0 and serves until TearDown stops the
 * host and checks serve's status. The tests cover the Host, Origin and key checks, request
 * framing, smuggled requests, Range answers, name decoding, resolvers answered late or never,
 * event streams, and deadlines for slow or idle connections.
 */
#include "shell/web/web_host.h"

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <csignal>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "core/fs/posix_file_system.h"
#include "shell/web/percent_encoding.h"
#include "shell/web/request_head.h"
#include "support/assert_ok.h"
#include "support/raw_connection.h"
#include "support/temp_folder.h"

namespace velmaris::shell::web {
namespace {

using testing::kHangGuard;
using testing::RawConnection;
using testing::Signal;

// Twenty Z85 characters, among them those a URL must carry encoded.
constexpr std::string_view kKey = "ab#&+%/?=c.-:^!*<>()";
// The Content-Type the host gives its plain-text answers, refusals and command rejections alike.
constexpr std::string_view kTextType = "text/plain; charset=utf-8";

// One dispatcher call: the decoded command name and its arguments, either JSON text or raw bytes.
struct RecordedCall {
  std::string name;
  ipc::IpcArgs args;
};

// A test sets on_dispatch_ and any options, then calls start() once. TearDown only stops a host
// that was started.
class WebHostTest : public ::testing::Test {
 protected:
  using OnDispatch = std::function<bool(std::string_view name, ipc::Resolver resolver)>;

  // As in velmaris-web: a write to a client that has gone must not end the
  // test process.
  static void SetUpTestSuite() { ::signal(SIGPIPE, SIG_IGN); }

  // key_ is set first, so that with_key and events_path send the key the host was given. Binding
  // port 0 lets the system choose a free port, which is read back into port_ and must match
  // host_->port().
  void start(WebHostOptions options = {}, std::string_view key = kKey) {
    key_ = key;
    events_ = std::make_shared<EventHub>();
    host_ = std::make_unique<WebHost>(
        key_,
        [this](std::string_view name, ipc::IpcArgs args, ipc::Resolver resolver) {
          // Every call is recorded before on_dispatch_ sees it, so calls with unknown names show
          // up in calls_ too.
          recorded_.change([&] { calls_.push_back({std::string(name), std::move(args)}); });
          // Returning false tells the host the name is unknown, which the client sees as 400
          // "Command <name> not found"; with on_dispatch_ empty, every name is answered that way.
          return on_dispatch_ ? on_dispatch_(name, std::move(resolver)) : false;
        },
        events_, std::move(options));
    Result<int> port = host_->bind(0);
    ASSERT_OK(port);
    port_ = *port;
    EXPECT_EQ(host_->port(), port_);
    // serve() blocks until stop(), so it runs on its own thread; served_ is read only after
    // TearDown joins that thread.
    server_ = std::thread([this] { served_ = host_->serve(); });
  }

  void TearDown() override {
    if (!host_) return;
    // stop() must come before join, or the join would wait on a serve() that never returns.
    host_->stop();
    server_.join();
    EXPECT_OK(served_);
  }

  // Each call makes a new client and so a new connection, unless a test keeps one client and turns
  // on keep-alive.
  std::unique_ptr<httplib::Client> client() const {
    auto client = std::make_unique<httplib::Client>("127.0.0.1", port_);
    client->set_url_encode(false);  // paths go out exactly as the tests write them
    // A request the host never answers fails after kHangGuard instead of blocking the test.
    client->set_read_timeout(kHangGuard.count(), 0);
    return client;
  }

  // Adds the key header that /ipc/ and the other keyed routes expect.
  httplib::Headers with_key(httplib::Headers headers = {}) const {
    headers.emplace("X-Velmaris-Key", key_);
    return headers;
  }

  // POSTs to /ipc/<name> with the key. The name goes out exactly as given, already encoded,
  // because client() turns URL encoding off.
  httplib::Result post_ipc(std::string_view encoded_name, std::string body = "{}",
                           std::string content_type = "application/json") const {
    return client()->Post(fmt::format("/ipc/{}", encoded_name), with_key(), body, content_type);
  }

  // Takes the same mutex the dispatcher writes calls_ under, since calls arrive on the server's
  // threads, and returns a copy.
  std::vector<RecordedCall> calls() {
    std::lock_guard lock(recorded_.mutex());
    return calls_;
  }

  std::vector<std::string> called_names() {
    std::vector<std::string> names;
    for (const RecordedCall& call : calls()) names.push_back(call.name);
    return names;
  }

  // The key goes in the query percent-encoded, since it holds '#', '&', '+' and '%'; sent
  // unencoded it is refused 401.
  std::string events_path(std::string_view key) const {
    return fmt::format("/events?key={}", encode_uri_component(key));
  }

  // Called on a server thread for every dispatched name; its return value is what the dispatcher
  // reports to the host.
  OnDispatch on_dispatch_;  // set before start(); empty: every name is unknown
  std::string key_;
  std::shared_ptr<EventHub> events_;
  std::unique_ptr<WebHost> host_;
  int port_ = 0;
  std::thread server_;
  // Stays Ok unless serve() returns an error; TearDown expects it to be Ok.
  Status served_ = Ok();
  // Guards calls_ and wakes anyone waiting for a change to it.
  Signal recorded_;
  std::vector<RecordedCall> calls_;
};

// Sends `sent` on a new connection to 127.0.0.1:port, and nothing more
// (whatever body it started stays unfinished), then reads until the server
// closes the connection: everything received. Empty when the server did not
// close it within kHangGuard.
std::string exchange_until_closed(int port, std::string_view sent) {
  RawConnection connection(port);
  if (!connection.send(sent)) return "";
  // A failed send and a connection that is not closed in time both give "", so a caller's
  // status-line check also proves the close.
  return connection.receive_until_closed().value_or("");
}

// Checks a whole answer: the status, the Content-Type exactly, and the body byte for byte.
void expect_answer(const httplib::Result& result, int status, std::string_view content_type, std::string_view body) {
  ASSERT_TRUE(result) << httplib::to_string(result.error());
  EXPECT_EQ(result->status, status);
  EXPECT_EQ(result->get_header_value("Content-Type"), content_type);
  EXPECT_EQ(result->body, body);
}

// The value of the header `name` in an answer's head, "" when it has none.
std::string header_value(std::string_view head, std::string_view name) {
  // Matching on a leading CRLF skips the status line and avoids hitting a name that only ends in
  // `name`. For "HTTP/1.1 200 OK\r\nAccept-Ranges: none\r\n" and "Accept-Ranges" it returns
  // "none".
  const std::string field = fmt::format("\r\n{}: ", name);
  const std::size_t at = head.find(field);
  if (at == std::string_view::npos) return "";
  const std::size_t value = at + field.size();
  // The value runs to the next CRLF, so the head passed in must keep its last line's CRLF.
  return std::string(head.substr(value, head.find("\r\n", value) - value));
}

// How many times the header `name` stands in an answer's head.
std::size_t header_count(std::string_view head, std::string_view name) {
  const std::string field = fmt::format("\r\n{}: ", name);
  std::size_t count = 0;
  // Searching on from at + 1 counts every occurrence, so a repeated header is counted twice.
  for (std::size_t at = head.find(field); at != std::string_view::npos; at = head.find(field, at + 1)) ++count;
  return count;
}

// Reads one /events stream on its own thread.
class EventReader {
 public:
  // The thread starts in the initializer list. thread_ is declared last so that every member run()
  // touches is built before it runs.
  EventReader(std::unique_ptr<httplib::Client> client, std::string path)
      : client_(std::move(client)), thread_([this, path = std::move(path)] { run(path); }) {}
  // Joins only once the stream has ended, so the host must be stopped before a reader goes out of
  // scope.
  ~EventReader() { thread_.join(); }

  // Waits until the text appears anywhere in everything received so far, and returns whether it
  // did.
  bool wait_for_text(std::string_view text) {
    return signal_.wait_for([&] { return received_.find(text) != std::string::npos; });
  }
  bool wait_for_end() {
    return signal_.wait_for([&] { return ended_; });
  }
  std::string content_type() {
    std::lock_guard lock(signal_.mutex());
    return content_type_;
  }

 private:
  // The response handler records the Content-Type as soon as the head arrives. The content
  // receiver appends each piece of the stream as it comes. Both return true so that reading goes
  // on.
  void run(const std::string& path) {
    client_->Get(
        path, httplib::Headers{},
        [this](const httplib::Response& response) {
          signal_.change([&] { content_type_ = response.get_header_value("Content-Type"); });
          return true;
        },
        [this](const char* data, std::size_t length) {
          signal_.change([&] { received_.append(data, length); });
          return true;
        });
    // Set when Get returns, that is once the host ends the stream or the connection fails.
    signal_.change([&] { ended_ = true; });
  }

  std::unique_ptr<httplib::Client> client_;
  Signal signal_;
  std::string received_;
  std::string content_type_;
  bool ended_ = false;
  std::thread thread_;
};

// Refusals come in this order. A foreign Host or Origin, or an opaque one on a route that has not
// admitted it, is 403 whatever the key. Next, a missing, empty, wrong or doubled key is 401. Then
// a method the route does not take is 405, and an unknown path is 404. A keyed request that passes
// all of these reaches the dispatcher, and with no on_dispatch_ it gets 400.
TEST_F(WebHostTest, ChecksHostAndOriginThenKeyThenRoute) {
  start();
  const std::string own_host = fmt::format("127.0.0.1:{}", port_);
  const std::string foreign_host = fmt::format("evil.example:{}", port_);
  const std::string own_origin = fmt::format("http://localhost:{}", port_);
  const std::string key(kKey);
  struct Case {
    std::string label;
    std::string method;
    std::string path;
    httplib::Headers headers;
    int status;
  };
  const Case cases[] = {
      {"foreign host without key", "POST", "/ipc/x", {{"Host", foreign_host}}, 403},
      {"foreign host with key", "POST", "/ipc/x", {{"Host", foreign_host}, {"X-Velmaris-Key", key}}, 403},
      {"foreign origin with key", "POST", "/ipc/x", {{"Origin", "http://evil.example"}, {"X-Velmaris-Key", key}}, 403},
      {"opaque origin with key", "POST", "/ipc/x", {{"Origin", "null"}, {"X-Velmaris-Key", key}}, 403},
      {"page for an opaque origin", "GET", "/", {{"Origin", "null"}}, 403},
      {"events for an opaque origin", "GET", events_path(kKey), {{"Origin", "null"}}, 403},
      {"test route for an opaque origin", "POST", "/test/dialog", {{"Origin", "null"}, {"X-Velmaris-Key", key}}, 403},
      {"own page over localhost",
       "POST",
       "/ipc/x",
       {{"Host", fmt::format("localhost:{}", port_)}, {"Origin", own_origin}, {"X-Velmaris-Key", key}},
       400},
      {"no origin, right key", "POST", "/ipc/y", {{"X-Velmaris-Key", key}}, 400},
      {"missing key", "POST", "/ipc/x", {}, 401},
      {"empty key", "POST", "/ipc/x", {{"X-Velmaris-Key", ""}}, 401},
      {"wrong key", "POST", "/ipc/x", {{"X-Velmaris-Key", "ab#&+%/?=c.-:^!*<>()x"}}, 401},
      {"two keys", "POST", "/ipc/x", {{"X-Velmaris-Key", key}, {"X-Velmaris-Key", "other"}}, 401},
      {"own origin, missing key", "POST", "/ipc/x", {{"Origin", own_origin}}, 401},
      {"ipc by GET", "GET", "/ipc/x", {{"X-Velmaris-Key", key}}, 405},
      {"ipc by DELETE without key", "DELETE", "/ipc/x", {}, 401},
      {"page without key", "GET", "/", {}, 200},
      {"page from foreign host", "GET", "/", {{"Host", foreign_host}}, 403},
      {"page with own host given", "GET", "/", {{"Host", own_host}, {"Origin", own_origin}}, 200},
      {"page for foreign origin", "GET", "/", {{"Origin", "http://evil.example"}}, 403},
      {"events from foreign host", "GET", events_path(kKey), {{"Host", foreign_host}}, 403},
      {"events without key", "GET", "/events", {}, 401},
      {"events with wrong key", "GET", events_path("abc"), {}, 401},
      {"events with unencoded key", "GET", fmt::format("/events?key={}", kKey), {}, 401},
      {"events by POST", "POST", events_path(kKey), {}, 405},
      {"unknown path", "GET", "/missing", {}, 404},
      // Without their actions the /test/ routes are unknown paths, key or not.
      {"test route not served, with key", "POST", "/test/dialog", {{"X-Velmaris-Key", key}}, 404},
      {"test route not served, without key", "GET", "/test/recorded", {}, 404},
      {"scan hold not served", "POST", "/test/scan-hold", {}, 404},
      {"unknown path by PUT from foreign host", "PUT", "/missing", {{"Host", foreign_host}}, 403},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    auto http = client();
    httplib::Result result = c.method == "GET"      ? http->Get(c.path, c.headers)
                             : c.method == "POST"   ? http->Post(c.path, c.headers, "{}", "application/json")
                             : c.method == "PUT"    ? http->Put(c.path, c.headers, "{}", "application/json")
                                                    : http->Delete(c.path, c.headers);
    ASSERT_TRUE(result) << httplib::to_string(result.error());
    EXPECT_EQ(result->status, c.status);
  }
  // Only the two requests that passed every check reached the dispatcher.
  EXPECT_EQ(called_names(), (std::vector<std::string>{"x", "y"}));
}

// The key reaches /events only through one round of percent-encoding: events_path turns its "%"
// into "%25". The host must decode that once, back to exactly "%41", and no further.
TEST_F(WebHostTest, AKeyThatLooksPercentEncodedIsTakenAsItIs) {
  // "%41" and "%2B" are Z85 text here, not escapes.
  constexpr std::string_view kKeyWithEscapes = "ab%41%2Bcdefghijklmn";
  start({}, kKeyWithEscapes);
  expect_answer(post_ipc("x"), 400, kTextType, "Command x not found");
  EventReader events(client(), events_path(kKeyWithEscapes));
  EXPECT_TRUE(events.wait_for_text(": connected\n\n"));
  // Stopping ends the event stream, so the reader's destructor can join.
  host_->stop();
}

// Each refused request carries a whole keyed request as its body, on one kept-alive connection. A
// later keyed POST to /ipc/after gets its own answer and is the only call recorded, so no refused
// body was parsed as a request.
TEST_F(WebHostTest, ARejectedBodyIsNeverReadAsTheNextRequest) {
  start();
  // The body of a refused request holds a whole request with the right Host
  // and key. On a kept-alive connection it must not be served.
  const std::string smuggled = fmt::format(
      "POST /ipc/smuggled HTTP/1.1\r\nHost: 127.0.0.1:{}\r\nX-Velmaris-Key: {}\r\nContent-Length: 0\r\n\r\n", port_,
      kKey);
  auto http = client();
  http->set_keep_alive(true);
  for (const httplib::Headers& refused :
       {httplib::Headers{{"Host", fmt::format("evil.example:{}", port_)}}, httplib::Headers{}}) {
    httplib::Result result = http->Post("/ipc/x", refused, smuggled, "text/plain");
    ASSERT_TRUE(result);
    // The first is refused for its Host (403), the second for its missing key (401).
    EXPECT_TRUE(result->status == 403 || result->status == 401) << result->status;
  }
  httplib::Result next = http->Post("/ipc/after", with_key(), "{}", "application/json");
  expect_answer(next, 400, kTextType, "Command after not found");
  EXPECT_EQ(called_names(), std::vector<std::string>{"after"});
}

// A refused request is answered on its head alone and its connection closed:
// a body that never ends holds no worker, and none of it is read.
TEST_F(WebHostTest, ARefusedRequestIsAnsweredBeforeItsBodyAndClosed) {
  start();
  const std::string host = fmt::format("Host: 127.0.0.1:{}\r\n", port_);
  // One 16-byte chunk (0x10) and no last chunk, so a host that waited for the body's end would
  // never answer.
  const std::string endless = "Transfer-Encoding: chunked\r\n\r\n10\r\n0123456789abcdef\r\n";
  const struct {
    const char* label;
    std::string head;
    std::string_view status_line;
  } cases[] = {
      {"keyless, chunked without end", "POST /ipc/x HTTP/1.1\r\n" + host + endless, "HTTP/1.1 401 Unauthorized\r\n"},
      {"wrong key, chunked without end", "POST /ipc/x HTTP/1.1\r\n" + host + "X-Velmaris-Key: wrong\r\n" + endless,
       "HTTP/1.1 401 Unauthorized\r\n"},
      {"foreign host with the key",
       fmt::format("POST /ipc/x HTTP/1.1\r\nHost: evil.example:{}\r\nX-Velmaris-Key: {}\r\n{}", port_, kKey, endless),
       "HTTP/1.1 403 Forbidden\r\n"},
      {"keyless, 100 MB announced", "POST /ipc/x HTTP/1.1\r\n" + host + "Content-Length: 100000000\r\n\r\n{",
       "HTTP/1.1 401 Unauthorized\r\n"},
      {"keyless, waiting for 100 Continue",
       "POST /ipc/x HTTP/1.1\r\n" + host + "Expect: 100-continue\r\nContent-Length: 100000000\r\n\r\n",
       "HTTP/1.1 401 Unauthorized\r\n"},
      {"keyless, a body to be dropped, waiting for 100 Continue",
       "POST / HTTP/1.1\r\n" + host + "Expect: 100-continue\r\nContent-Length: 1000\r\n\r\n",
       "HTTP/1.1 404 Not Found\r\n"},
      {"events without key, by GET with a body",
       "GET /events HTTP/1.1\r\n" + host + "Content-Length: 100000000\r\n\r\n", "HTTP/1.1 401 Unauthorized\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    // The result is "" unless the host closes the connection, so passing the status-line check
    // also shows the close.
    const std::string received = exchange_until_closed(port_, c.head);
    ASSERT_TRUE(received.starts_with(c.status_line)) << received;
    EXPECT_NE(received.find("\r\nConnection: close\r\n"), std::string::npos) << received;
    EXPECT_NE(received.find("\r\nContent-Length: "), std::string::npos) << received;
    // The answer is all that came: no 100 Continue before it, no answer to a
    // body taken for a request after it.
    EXPECT_EQ(received.find("HTTP/1.1", 1), std::string::npos) << received;
  }
  // No case got past its head, so nothing was dispatched.
  EXPECT_TRUE(calls().empty());
}

// Whatever Range a request names, an answer's Content-Length is the number of
// bytes it sends. An opened file answers one range as a part cut at its end,
// 416 for one outside it, and whole for several, for a value that is no byte
// range, or beside an If-Range; every other answer, a refusal too, goes out
// whole and says it accepts no ranges. A HEAD's answer is its GET's head.
// None of these requests has a body.
TEST_F(WebHostTest, EveryAnswerDeclaresTheBytesItSendsWhateverTheRange) {
  // The bytes served for /stored.js when the client accepts br, expected as the body in place of
  // the asset's "plain".
  static constexpr unsigned char kStored[] = {'b', 'r', '!'};
  const std::string json = R"({"answer":[1,2,3]})";
  const std::string song = "abcdefghijklmnopqrstuvwxyz";
  velmaris::testing::TempFolder folder;
  velmaris::testing::write_test_file(folder / "song.mp3", song);
  BrowserOpener opener(fs::PosixFileSystem::instance());
  // Opening registers the file with the opener, which gives it the token that the /file/ route is
  // asked by.
  ASSERT_OK(opener.open("file://" + (folder / "song.mp3").string()));
  // Each /ipc/ call answers with json, so "a command's answer" is a 200 carrying it.
  on_dispatch_ = [&](std::string_view, ipc::Resolver resolver) {
    resolver(json);
    return true;
  };
  WebHostOptions options;
  options.assets = [](std::string_view path) -> std::optional<WebAsset> {
    // Every other path is left to placeholder_page, which supplies the page at "/".
    if (path != "/stored.js") return placeholder_page(path);
    return WebAsset{.content_type = "text/javascript", .body = "plain", .headers = {}, .brotli = kStored};
  };
  options.browser_opener = &opener;
  start(std::move(options));

  const std::string own_host = fmt::format("Host: 127.0.0.1:{}\r\n", port_);
  const std::string key = fmt::format("X-Velmaris-Key: {}\r\n", kKey);
  // value_or keeps the request line buildable if no token is found; the opened-file cases then
  // fail their checks.
  const std::string opened_file =
      fmt::format("GET /file/{} HTTP/1.1\r\n", opener.token_of((folder / "song.mp3").string()).value_or("?"));
  const struct {
    const char* label;
    std::string request_line;  // of a GET, also asked by HEAD
    std::string headers;
    int status;
    std::string body;
    bool ranged;  // answers Range, and says "Accept-Ranges: bytes" ("none" otherwise)
    // Empty means the answer carries no such header, since header_value returns "" then.
    std::string allowed_origin = "";
  } targets[] = {
      {"the page", "GET / HTTP/1.1\r\n", own_host, 200, placeholder_page("/")->body, false},
      {"an asset's stored stream", "GET /stored.js HTTP/1.1\r\n", own_host + "Accept-Encoding: br\r\n", 200, "br!",
       false},
      {"a command's answer", "POST /ipc/answer HTTP/1.1\r\n", own_host + key + "Content-Length: 0\r\n", 200, json,
       false},
      {"refused for its key", "POST /ipc/x HTTP/1.1\r\n", own_host + "Content-Length: 0\r\n", 401, "Unauthorized",
       false},
      {"refused for its host", "GET / HTTP/1.1\r\n", fmt::format("Host: evil.example:{}\r\n", port_), 403, "Forbidden",
       false},
      {"the page refused to a sandboxed page", "GET / HTTP/1.1\r\n", own_host + "Origin: null\r\n", 403, "Forbidden",
       false},
      {"the event stream refused for its key", "GET /events HTTP/1.1\r\n", own_host, 401, "Unauthorized", false},
      {"an unknown path", "GET /missing HTTP/1.1\r\n", own_host, 404, "Not Found", false},
      {"an opened file", opened_file, own_host, 200, song, true},
      // The media request of the file's own tab, which is sandboxed.
      {"an opened file for an opaque origin", opened_file, own_host + "Origin: null\r\n", 200, song, true, "null"},
  };
  // What the opened file answers; every other target answers whole.
  const std::string unsatisfiable = "Range Not Satisfiable";
  const struct {
    const char* range;
    int status;
    std::string content_range;
    std::string body;
    const char* if_range = "";
  } ranges[] = {
      {"", 200, "", song},
      {"bytes=2-6", 206, "bytes 2-6/26", "cdefg"},
      {"bytes=10-99999999", 206, "bytes 10-25/26", song.substr(10)},
      {"bytes=20-", 206, "bytes 20-25/26", "uvwxyz"},
      {"bytes=0-", 206, "bytes 0-25/26", song},
      {"bytes=-5", 206, "bytes 21-25/26", "vwxyz"},
      {"bytes=-100", 206, "bytes 0-25/26", song},
      {"bytes=99999990-99999999", 416, "bytes */26", unsatisfiable},
      {"bytes=26-", 416, "bytes */26", unsatisfiable},
      {"bytes=-0", 416, "bytes */26", unsatisfiable},
      {"bytes=0-1,4-5", 200, "", song},
      {"bytes=10-99999999,99999990-99999999", 200, "", song},
      // No plain byte range: answered by the host all the same.
      {"Bytes=2-6", 206, "bytes 2-6/26", "cdefg"},
      {"bytes=10-99999999999999999999", 206, "bytes 10-25/26", song.substr(10)},
      {"bytes=99999999999999999999-", 416, "bytes */26", unsatisfiable},
      {"items=0-5", 200, "", song},
      {"bytes=0-1 , 4-5", 200, "", song},
      {"bytes=5-2", 200, "", song},
      // The file has no validator that an If-Range could name: it goes out
      // whole, as it is now.
      {"bytes=2-6", 200, "", song, R"("v1")"},
      {"bytes=2-6", 200, "", song, "Wed, 21 Oct 2015 07:28:00 GMT"},
      {"bytes=26-", 200, "", song, R"(W/"v1")"},
  };
  // Every target is sent with every Range, so the other targets show that a Range never changes
  // their answers. A GET target is asked first by GET and then by HEAD.
  for (const auto& target : targets) {
    for (const auto& range : ranges) {
      const bool is_get = target.request_line.starts_with("GET ");
      std::string get_head;
      for (const bool head : {false, true}) {
        // The POST target is sent once per range and never as HEAD.
        if (head && !is_get) continue;
        SCOPED_TRACE(fmt::format("{}, {}Range: {}, If-Range: {}", target.label, head ? "HEAD, " : "", range.range,
                                 range.if_range));
        // Keeps everything from the first space on, turning "GET /x HTTP/1.1\r\n" into "HEAD /x
        // HTTP/1.1\r\n".
        const std::string request_line = head ? "HEAD" + target.request_line.substr(3) : target.request_line;
        std::string range_lines = *range.range == '\0' ? "" : fmt::format("Range: {}\r\n", range.range);
        if (*range.if_range != '\0') range_lines += fmt::format("If-Range: {}\r\n", range.if_range);
        const std::string received =
            exchange_until_closed(port_, request_line + target.headers + range_lines + "Connection: close\r\n\r\n");
        const std::size_t head_end = received.find("\r\n\r\n");
        ASSERT_NE(head_end, std::string::npos) << received;
        // The head keeps its last CRLF, which header_value needs in order to find the last field.
        const std::string answer_head = received.substr(0, head_end + 2);
        const std::string body = received.substr(head_end + 4);
        const std::string expected_body = target.ranged ? range.body : target.body;
        const int status = target.ranged ? range.status : target.status;
        const std::string content_range = target.ranged ? range.content_range : "";

        EXPECT_TRUE(answer_head.starts_with(fmt::format("HTTP/1.1 {} ", status))) << answer_head;
        EXPECT_EQ(header_value(answer_head, "Content-Range"), content_range) << answer_head;
        // The declared length must be what the GET sends, even for a HEAD that sends no body.
        EXPECT_EQ(RawConnection::declared_length(answer_head), expected_body.size()) << answer_head;
        EXPECT_EQ(header_value(answer_head, "Accept-Ranges"), target.ranged ? "bytes" : "none") << answer_head;
        EXPECT_EQ(header_count(answer_head, "Accept-Ranges"), 1u) << answer_head;
        EXPECT_EQ(header_value(answer_head, "Access-Control-Allow-Origin"), target.allowed_origin) << answer_head;
        EXPECT_EQ(body, head ? "" : expected_body);
        // A HEAD declares what its GET does.
        if (head) {
          // get_head holds the GET pass that ran just before, since the inner loop runs false and
          // then true.
          EXPECT_EQ(answer_head, get_head);
        }
        get_head = answer_head;
      }
    }
  }
  // Only the command target dispatches, once for each range; every refusal and every other route
  // adds nothing.
  EXPECT_EQ(called_names().size(), std::size(ranges));
}

// No part of a request that the host leaves unread is ever read as the next
// request on its connection. Each request below is refused on its head (and
// whatever of its body it shows first): a body that its method cannot carry
// or whose end is not certain, a target too long, an unknown method, a body
// past its bound. Once its answer is in, a keyed command comes as the rest
// of its body. That answer is the only one: the connection ends, and the
// command never runs. Refusals by the head come first (401, 403), and a
// Range plays no part in any of it.
TEST_F(WebHostTest, NoUnreadPartOfARequestIsReadAsTheNextRequest) {
  start();
  const std::string own_host = fmt::format("Host: 127.0.0.1:{}\r\n", port_);
  const std::string key = fmt::format("X-Velmaris-Key: {}\r\n", kKey);
  const std::string smuggled =
      fmt::format("POST /ipc/get_app_info HTTP/1.1\r\n{}{}Content-Length: 2\r\n\r\n{{}}", own_host, key);
  // The head's end, declaring the command as the body.
  const std::string declared = fmt::format("Content-Length: {}\r\n\r\n", smuggled.size());
  const std::string chunked = "Transfer-Encoding: chunked\r\n\r\n";
  // One byte past 64 KiB, sent to "/", whose route takes no body.
  const std::string beyond_bound(64 * 1024 + 1, 'x');
  // One byte of data a chunk, each with a long extension: the bound counts
  // the chunk lines too.
  std::string chunk_lines_beyond_bound;
  // Each 1007-byte block carries a single byte of data, so the chunk lines, not the data, take the
  // body past kMaxDroppedBody.
  while (chunk_lines_beyond_bound.size() <= kMaxDroppedBody) {
    chunk_lines_beyond_bound += "1;" + std::string(1000, 'e') + "\r\na\r\n";
  }
  // The last chunk and an empty trailer: this body does end, just past the bound.
  chunk_lines_beyond_bound += "0\r\n\r\n";
  const std::string bad_request = "HTTP/1.1 400 Bad Request\r\n";
  const struct {
    const char* label;
    std::string sent;
    std::string status_line;
    std::string body;  // of the answer, which a HEAD's declares but does not send
    bool head = false;
  } cases[] = {
      {"a GET declaring a length", "GET / HTTP/1.1\r\n" + own_host + declared, bad_request, "Bad Request"},
      {"a HEAD declaring a length", "HEAD / HTTP/1.1\r\n" + own_host + declared, bad_request, "Bad Request", true},
      {"an OPTIONS declaring a length", "OPTIONS / HTTP/1.1\r\n" + own_host + declared, bad_request, "Bad Request"},
      {"a GET of a command declaring a chunked body", "GET /ipc/x HTTP/1.1\r\n" + own_host + key + chunked, bad_request,
       "Bad Request"},
      {"a HEAD declaring a length, waiting for 100 Continue",
       "HEAD / HTTP/1.1\r\n" + own_host + "Expect: 100-continue\r\n" + declared, bad_request, "Bad Request", true},
      {"a HEAD with a Range of another unit", "HEAD / HTTP/1.1\r\n" + own_host + "Range: items=0-1\r\n" + declared,
       bad_request, "Bad Request", true},
      {"good and bad ranges", "GET / HTTP/1.1\r\n" + own_host + "Range: bytes=0-1,9-3\r\n" + declared, bad_request,
       "Bad Request"},
      {"a bad range without the key", "POST /ipc/x HTTP/1.1\r\n" + own_host + "Range: bytes=5-2\r\n" + declared,
       "HTTP/1.1 401 Unauthorized\r\n", "Unauthorized"},
      {"a bad range from a foreign host",
       fmt::format("POST /ipc/x HTTP/1.1\r\nHost: evil.example:{}\r\n{}Range: bytes=abc\r\n{}", port_, key, declared),
       "HTTP/1.1 403 Forbidden\r\n", "Forbidden"},
      {"a HEAD with a body, without the key", "HEAD /events HTTP/1.1\r\n" + own_host + declared,
       "HTTP/1.1 401 Unauthorized\r\n", "Unauthorized", true},
      // Bodies whose end is not known for sure.
      {"a length that is not a number", "POST /ipc/x HTTP/1.1\r\n" + own_host + key + "Content-Length: 2x\r\n\r\n",
       bad_request, "Bad Request"},
      {"a length beside a coding",
       "POST /ipc/x HTTP/1.1\r\n" + own_host + key + "Content-Length: 2\r\nTransfer-Encoding: chunked\r\n\r\n",
       bad_request, "Bad Request"},
      {"a coding other than chunked", "POST /ipc/x HTTP/1.1\r\n" + own_host + key + "Transfer-Encoding: gzip\r\n\r\n",
       bad_request, "Bad Request"},
      {"a command's body in a coding the host does not know",
       "POST /ipc/x HTTP/1.1\r\n" + own_host + key + "Content-Encoding: compress\r\nContent-Length: 2\r\n\r\n{}",
       "HTTP/1.1 415 Unsupported Media Type\r\n", "Unsupported Media Type"},
      {"a command's body that is not the gzip it says",
       "POST /ipc/x HTTP/1.1\r\n" + own_host + key + "Content-Encoding: gzip\r\nContent-Length: 2\r\n\r\n{}",
       bad_request, "Bad Request"},
      {"a command's chunked body that breaks off",
       "POST /ipc/x HTTP/1.1\r\n" + own_host + key + chunked + "2\r\n{}\r\nzz\r\n", bad_request, "Bad Request"},
      {"a body past the bound of a route that takes none",
       fmt::format("POST / HTTP/1.1\r\n{}Content-Length: {}\r\n\r\n{}", own_host, beyond_bound.size() + smuggled.size(),
                   beyond_bound),
       bad_request, "Bad Request"},
      {"a method the host does not know", "BREW / HTTP/1.1\r\n" + own_host + declared, bad_request, "Bad Request"},
      {"a method in small letters", "post /ipc/x HTTP/1.1\r\n" + own_host + key + declared, bad_request,
       "Bad Request"},
      {"the preface of HTTP/2", "PRI * HTTP/2.0\r\n\r\nSM\r\n\r\n", bad_request, "Bad Request"},
      {"PRI as a method", "PRI / HTTP/1.1\r\n" + own_host + declared, bad_request, "Bad Request"},
      {"a target too long", "GET /" + std::string(kMaxRequestTarget + 1, 'a') + " HTTP/1.1\r\n" + own_host + declared,
       "HTTP/1.1 414 URI Too Long\r\n", "URI Too Long"},
      {"a HEAD with a target too long", "HEAD /" + std::string(kMaxRequestTarget + 1, 'a') + " HTTP/1.1\r\n" + own_host,
       "HTTP/1.1 414 URI Too Long\r\n", "URI Too Long", true},
      {"a command declaring a body past its bound",
       fmt::format("POST /ipc/x HTTP/1.1\r\n{}{}Content-Length: {}\r\n\r\n", own_host, key, kMaxTakenBody + 1),
       "HTTP/1.1 413 Payload Too Large\r\n", "Payload Too Large"},
      {"chunk lines past the bound of a route that takes none",
       "POST / HTTP/1.1\r\n" + own_host + chunked + chunk_lines_beyond_bound, bad_request, "Bad Request"},
      {"a body declared past the bound of a route that takes none",
       fmt::format("POST / HTTP/1.1\r\n{}Content-Length: {}\r\n\r\n", own_host, kMaxDroppedBody + 1), bad_request,
       "Bad Request"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    RawConnection connection(port_);
    ASSERT_TRUE(connection.send(c.sent));
    // A HEAD's answer is read without a body, since it declares one it never sends.
    const std::string answer = connection.receive_answer(c.head);
    ASSERT_TRUE(answer.starts_with(c.status_line)) << answer;
    EXPECT_NE(answer.find("\r\nConnection: close\r\n"), std::string::npos) << answer;
    // The declared length matches the refusal's text, e.g. 11 for "Bad Request", for a HEAD too.
    EXPECT_EQ(RawConnection::declared_length(answer), c.body.size()) << answer;
    EXPECT_TRUE(answer.ends_with("\r\n\r\n" + (c.head ? "" : c.body))) << answer;
    // The rest comes once the answer is in; nothing answers it.
    (void)connection.send(smuggled);
    // "" rather than nullopt: the host closed without sending a second answer.
    EXPECT_EQ(connection.receive_until_closed(), std::optional<std::string>(""));
  }
  // No refused request and no smuggled one reached the dispatcher.
  EXPECT_TRUE(calls().empty());
}

// With the right key, bodies are read as before, chunked too, and a client
// that waits for "100 Continue" gets it.
TEST_F(WebHostTest, AnAdmittedRequestHasItsBodyRead) {
  on_dispatch_ = [](std::string_view, ipc::Resolver resolver) {
    resolver(std::string("null"));
    return true;
  };
  start();
  // Connection: close makes each exchange end after its one answer.
  const std::string head = fmt::format(
      "POST /ipc/chunked HTTP/1.1\r\nHost: 127.0.0.1:{}\r\nX-Velmaris-Key: {}\r\n"
      "Connection: close\r\n",
      port_, kKey);
  const std::string chunked =
      exchange_until_closed(port_, head + "Transfer-Encoding: chunked\r\n\r\n4\r\n{\"a\"\r\n3\r\n:1}\r\n0\r\n\r\n");
  EXPECT_TRUE(chunked.starts_with("HTTP/1.1 200 OK\r\n")) << chunked;
  const std::string continued = exchange_until_closed(
      port_, head + "Expect: 100-continue\r\nContent-Type: application/json\r\nContent-Length: 7\r\n\r\n{\"b\":2}");
  // The interim 100 Continue comes before the final answer, on the same connection.
  EXPECT_TRUE(continued.starts_with("HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 200 OK\r\n")) << continued;
  const std::vector<RecordedCall> recorded = calls();
  ASSERT_EQ(recorded.size(), 2u);
  // The chunks are joined before dispatch and arrive as one JSON text.
  EXPECT_EQ(std::get<ipc::JsonArgs>(recorded[0].args).text, R"({"a":1})");
  EXPECT_EQ(std::get<ipc::JsonArgs>(recorded[1].args).text, R"({"b":2})");
}

// The error names the decoded name. "%20" becomes a space, which with the message's own space
// gives two before "not found", and an empty name also leaves two spaces.
TEST_F(WebHostTest, UnknownCommandIsRejectedWithTheNameAsSent) {
  start();
  struct Case {
    std::string_view encoded;
    std::string_view text;
  };
  const Case cases[] = {
      {"get_app_infoX", "Command get_app_infoX not found"},
      {"GET_APP_INFO", "Command GET_APP_INFO not found"},
      {"get_app_info%20", "Command get_app_info  not found"},
      {"get_app", "Command get_app not found"},
      {"", "Command  not found"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.encoded);
    expect_answer(post_ipc(c.encoded), 400, kTextType, c.text);
  }
}

// Each %XX is decoded once: "%2541" gives "%41" and stops there. Hex digits may be either case
// ("%5f"), '+' is not a space, and "%u0041" is left as it is. "%2F" and "%3F" give '/' and '?'
// inside the name, just as a raw '/' does.
TEST_F(WebHostTest, NamesArePercentDecodedOnceAndExactly) {
  start();
  struct Case {
    std::string_view encoded;
    std::string_view name;
  };
  const Case cases[] = {
      {"get%5Fapp%5finfo", "get_app_info"},
      {"a%2Fb", "a/b"},
      {"a/b", "a/b"},
      {"a+b", "a+b"},
      {"a%2Bb", "a+b"},
      {"%E2%9C%93", "✓"},
      {"%u0041", "%u0041"},
      {"%2541", "%41"},
      {"a%3Fb", "a?b"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.encoded);
    expect_answer(post_ipc(c.encoded), 400, kTextType, fmt::format("Command {} not found", c.name));
  }
  std::vector<std::string> expected;
  for (const Case& c : cases) expected.emplace_back(c.name);
  // Every request reached the dispatcher, in order, under its decoded name.
  EXPECT_EQ(called_names(), expected);
}

// With no plugin_call set, names of the form "plugin:<name>|<command>", encoded or not, are
// answered 400 "plugin <name> not found", and the dispatcher never sees them.
TEST_F(WebHostTest, PluginNamesNeverReachTheDispatcher) {
  start();
  struct Case {
    std::string_view encoded;
    std::string_view text;
  };
  const Case cases[] = {
      {"plugin%3Adialog%7Cmessage", "plugin dialog not found"},
      {"plugin:dialog|confirm", "plugin dialog not found"},
      {"plugin%3Afs%7Cread_file", "plugin fs not found"},
      {"plugin%3Aupdater", "plugin updater not found"},
      {"plugin%3A%7Copen", "plugin  not found"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.encoded);
    expect_answer(post_ipc(c.encoded), 400, kTextType, c.text);
  }
  EXPECT_TRUE(calls().empty());
}

TEST_F(WebHostTest, PluginCallsGoThroughThePluginSeam) {
  std::vector<std::string> plugin_calls;
  WebHostOptions options;
  // plugin_call gets the decoded name and the body as JSON, and answers through the resolver it is
  // given; here that gives a 200 application/json "null".
  options.plugin_call = [&](std::string_view name, ipc::IpcArgs args, const ipc::Resolver& resolver) {
    plugin_calls.push_back(fmt::format("{} {}", name, std::get<ipc::JsonArgs>(args).text));
    resolver(std::string("null"));
  };
  start(std::move(options));
  expect_answer(post_ipc("plugin%3Aevent%7Cemit", R"({"event":"x"})"), 200, "application/json", "null");
  EXPECT_EQ(plugin_calls, std::vector<std::string>{R"(plugin:event|emit {"event":"x"})"});
  // Plugin calls go around the ordinary dispatcher entirely.
  EXPECT_TRUE(calls().empty());
}

// The resolver's text is the body, unchanged. A string is a 200 application/json answer, even when
// empty. An Err is a 400 text/plain answer with its message byte for byte, newlines and non-ASCII
// included.
TEST_F(WebHostTest, AnswersPassThroughExactly) {
  const std::string json = R"({"name":"Velmaris","values":[1,2.5,null,-0.0],"text":"é \"x\" \n","empty":{}})";
  const std::string rejection = "invalid args `scanId` for command `delete_scan`: command delete_scan missing "
                                "required key scanId\n✓ \"quoted\"";
  on_dispatch_ = [&](std::string_view name, ipc::Resolver resolver) {
    if (name == "value") resolver(json);
    if (name == "rejection") resolver(Err(rejection));
    if (name == "empty_text") resolver(std::string());
    return true;
  };
  start();
  expect_answer(post_ipc("value"), 200, "application/json", json);
  expect_answer(post_ipc("rejection"), 400, kTextType, rejection);
  expect_answer(post_ipc("empty_text"), 200, "application/json", "");
}

// The host holds the request open until the resolver, moved to another thread, is called; the
// string it gets becomes the answer.
TEST_F(WebHostTest, WaitsForAResolverCalledLaterOnAnotherThread) {
  std::promise<ipc::Resolver> dispatched;
  on_dispatch_ = [&](std::string_view, ipc::Resolver resolver) {
    dispatched.set_value(std::move(resolver));
    return true;
  };
  start();
  auto answer = std::async(std::launch::async, [&] { return post_ipc("scan_drive"); });
  auto resolver_future = dispatched.get_future();
  // Waits for the dispatch with a bound, so a call that never arrives fails the test instead of
  // blocking on get().
  ASSERT_EQ(resolver_future.wait_for(kHangGuard), std::future_status::ready);
  std::thread worker([resolver = resolver_future.get()] { resolver(std::string(R"("scan-1")")); });
  expect_answer(answer.get(), 200, "application/json", R"("scan-1")");
  worker.join();
}

TEST_F(WebHostTest, ManyCallsWaitAtOnceAndEachGetsItsOwnAnswer) {
  // More calls in flight than the server has threads.
  constexpr int kCalls = 40;
  // Wakes the test as resolvers are collected from the server's threads.
  Signal dispatched;
  std::vector<std::pair<std::string, ipc::Resolver>> resolvers;
  on_dispatch_ = [&](std::string_view name, ipc::Resolver resolver) {
    dispatched.change([&] { resolvers.emplace_back(std::string(name), std::move(resolver)); });
    return true;
  };
  start();
  std::vector<std::future<httplib::Result>> answers;
  for (int i = 0; i < kCalls; ++i) {
    answers.push_back(std::async(std::launch::async, [this, i] { return post_ipc(fmt::format("call{}", i)); }));
  }
  // All forty are dispatched before any is answered, so a call that is waiting must not hold up
  // the ones behind it.
  ASSERT_TRUE(dispatched.wait_for([&] { return resolvers.size() == kCalls; }));
  // Resolving in the reverse of arrival order shows that each answer goes to its own request: call
  // i must get "call<i>".
  for (auto it = resolvers.rbegin(); it != resolvers.rend(); ++it) it->second(fmt::format("\"{}\"", it->first));
  for (int i = 0; i < kCalls; ++i) {
    SCOPED_TRACE(i);
    expect_answer(answers[i].get(), 200, "application/json", fmt::format("\"call{}\"", i));
  }
}

// An empty body becomes "{}" whatever its type. Any other body is passed as text, whatever it
// holds, except application/octet-stream, which is passed as raw bytes, NULs and 0xff included.
TEST_F(WebHostTest, BodyBecomesJsonArgumentsOrBytes) {
  on_dispatch_ = [](std::string_view, ipc::Resolver resolver) {
    resolver(std::string("null"));
    return true;
  };
  start();
  using namespace std::string_literals;
  struct Case {
    std::string body;
    std::string content_type;
    ipc::IpcArgs args;
  };
  const Case cases[] = {
      {"", "application/json", ipc::JsonArgs{"{}"}},
      {"", "text/plain", ipc::JsonArgs{"{}"}},
      {R"({"scanId":"a", "x" : [1]})", "application/json", ipc::JsonArgs{R"({"scanId":"a", "x" : [1]})"}},
      {"not json", "text/plain", ipc::JsonArgs{"not json"}},
      {"\x00\x01\xff{}"s, "application/octet-stream", ipc::BytesPayload{"\x00\x01\xff{}"s}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    expect_answer(client()->Post("/ipc/cmd", with_key(), c.body, c.content_type), 200, "application/json", "null");
  }
  // A body sent compressed arrives inflated.
  auto compressing = client();
  // set_compress makes the client gzip the body and say so in Content-Encoding; the host must
  // inflate it before dispatch.
  compressing->set_compress(true);
  const std::string plan = R"({"plan":")" + std::string(100000, 'a') + R"("})";
  expect_answer(compressing->Post("/ipc/compressed", with_key(), plan, "application/json"), 200, "application/json",
                "null");
  std::vector<RecordedCall> recorded = calls();
  // The compressed call was sent last, so it is checked and dropped before the rest are compared
  // in order.
  ASSERT_EQ(recorded.size(), std::size(cases) + 1);
  EXPECT_EQ(std::get<ipc::JsonArgs>(recorded.back().args).text, plan);
  recorded.pop_back();
  for (std::size_t i = 0; i < recorded.size(); ++i) {
    SCOPED_TRACE(cases[i].body);
    // The variant's index tells JSON text from bytes before either is compared.
    ASSERT_EQ(recorded[i].args.index(), cases[i].args.index());
    if (const auto* json = std::get_if<ipc::JsonArgs>(&recorded[i].args)) {
      EXPECT_EQ(json->text, std::get<ipc::JsonArgs>(cases[i].args).text);
    } else {
      EXPECT_EQ(std::get<ipc::BytesPayload>(recorded[i].args).bytes,
                std::get<ipc::BytesPayload>(cases[i].args).bytes);
    }
  }
}

TEST_F(WebHostTest, AResolverLostUnansweredEndsTheRequest) {
  // The resolver is dropped without being called; the host then answers 500, naming the command.
  on_dispatch_ = [](std::string_view, ipc::Resolver) { return true; };
  start();
  expect_answer(post_ipc("lossy"), 500, kTextType, "Command lossy ended without an answer");
}

// A call waiting on its resolver is answered 503 when the host stops. The resolver, still held by
// the test, may be called after the host is destroyed.
TEST_F(WebHostTest, StoppingReleasesWaitingCallsAndOutlivesTheirResolvers) {
  std::promise<ipc::Resolver> dispatched;
  on_dispatch_ = [&](std::string_view, ipc::Resolver resolver) {
    dispatched.set_value(std::move(resolver));
    return true;
  };
  start();
  auto answer = std::async(std::launch::async, [&] { return post_ipc("sync_drive"); });
  auto resolver_future = dispatched.get_future();
  ASSERT_EQ(resolver_future.wait_for(kHangGuard), std::future_status::ready);
  ipc::Resolver resolver = resolver_future.get();

  host_->stop();
  expect_answer(answer.get(), 503, kTextType, "Server stopping");
  server_.join();
  EXPECT_OK(served_);
  // Destroys the host while the test still holds a resolver it handed out.
  host_.reset();
  resolver(std::string("null"));  // the command ends after the server is gone
}

// A stop() before serve() is kept, so serve() returns Ok at once instead of waiting.
TEST_F(WebHostTest, StopBeforeServeMakesServeReturnAtOnce) {
  WebHost host(std::string(kKey), [](std::string_view, ipc::IpcArgs, ipc::Resolver) { return false; },
               std::make_shared<EventHub>());
  ASSERT_OK(host.bind(0));
  host.stop();
  EXPECT_OK(host.serve());
}

// A second host bound to the port the first already listens on fails, with an error naming the
// address.
TEST_F(WebHostTest, APortInUseFailsToBind) {
  start();
  WebHost second(std::string(kKey), [](std::string_view, ipc::IpcArgs, ipc::Resolver) { return false; },
                 std::make_shared<EventHub>());
  EXPECT_ERR(second.bind(port_), fmt::format("Cannot listen on 127.0.0.1:{}", port_));
}

// The asset lookup gets the decoded path, so "/assets/%61pp.js" is served like "/assets/app.js",
// and headers set on the asset go out with it. A path the lookup does not supply, such as
// /index.html, is 404.
TEST_F(WebHostTest, ServesThePageAndAssetsThroughTheLookup) {
  WebHostOptions options;
  options.assets = [](std::string_view path) -> std::optional<WebAsset> {
    if (path == "/assets/app.js") {
      return WebAsset{"text/javascript", "console.log(1)", {{"Content-Security-Policy", "default-src 'self'"}}};
    }
    return placeholder_page(path);
  };
  start(std::move(options));
  auto http = client();

  httplib::Result page = http->Get("/");
  ASSERT_TRUE(page);
  EXPECT_EQ(page->status, 200);
  EXPECT_EQ(page->get_header_value("Content-Type"), "text/html; charset=utf-8");
  EXPECT_NE(page->body.find("Velmaris"), std::string::npos);

  for (std::string_view path : {"/assets/app.js", "/assets/%61pp.js"}) {
    SCOPED_TRACE(path);
    httplib::Result asset = http->Get(std::string(path));
    expect_answer(asset, 200, "text/javascript", "console.log(1)");
    EXPECT_EQ(asset->get_header_value("Content-Security-Policy"), "default-src 'self'");
  }
  expect_answer(http->Get("/index.html"), 404, kTextType, "Not Found");
}

// Each stream, once registered, gets every event emitted afterwards as "event: <name>\ndata:
// <json>\n\n", in order. All streams end when the host stops.
TEST_F(WebHostTest, EventStreamsReceiveEmittedEventsUntilTheServerStops) {
  start();
  EventReader first(client(), events_path(kKey));
  EventReader second(client(), events_path(kKey));
  // The stream is registered before its first comment is sent.
  ASSERT_TRUE(first.wait_for_text(": connected\n\n"));
  ASSERT_TRUE(second.wait_for_text(": connected\n\n"));
  EXPECT_EQ(first.content_type(), "text/event-stream");

  // Emitting through the hub the host was given reaches both open streams.
  events_->emit("scan-progress", R"({"scan_id":"s1","files_found":12})");
  events_->emit("scan-progress", R"({"scan_id":"s1","files_found":13})");
  const std::string expected =
      "event: scan-progress\ndata: {\"scan_id\":\"s1\",\"files_found\":12}\n\n"
      "event: scan-progress\ndata: {\"scan_id\":\"s1\",\"files_found\":13}\n\n";
  EXPECT_TRUE(first.wait_for_text(expected));
  EXPECT_TRUE(second.wait_for_text(expected));

  // Stopping must end the open streams, or the readers' destructors would wait forever.
  host_->stop();
  EXPECT_TRUE(first.wait_for_end());
  EXPECT_TRUE(second.wait_for_end());
}

// Sends `sent` in one piece followed by nothing, and reads until the server
// closes: every answer that came.
std::vector<std::string> answers_until_closed(int port, std::string_view sent) {
  RawConnection connection(port);
  std::vector<std::string> answers;
  if (!connection.send(sent)) return answers;
  // An empty answer ends the list.
  for (std::string answer = connection.receive_answer(); !answer.empty(); answer = connection.receive_answer()) {
    answers.push_back(answer);
  }
  return answers;
}

// A head or chunk that is not exactly well formed is refused 400 and its
// connection closed, and nothing inside it is answered or run: a keyed
// command sent as the declared body, or as the rest of a chunked body, in
// the same packet, never runs.
TEST_F(WebHostTest, AHeadOrChunkNotExactlyWellFormedIsRefusedAndNothingInItRuns) {
  on_dispatch_ = [](std::string_view, ipc::Resolver resolver) {
    resolver(std::string("null"));
    return true;
  };
  start();
  const std::string own_host = fmt::format("Host: 127.0.0.1:{}\r\n", port_);
  const std::string key = fmt::format("X-Velmaris-Key: {}\r\n", kKey);
  // Each bad request is followed, in the same send, by this keyed call. A host that read on past
  // the bad part would run it.
  const std::string smuggled =
      fmt::format("POST /ipc/smuggled HTTP/1.1\r\n{}{}Content-Length: 2\r\n\r\n{{}}", own_host, key);
  // Used as a declared Content-Length, so that the smuggled request is exactly the body a lenient
  // reader would take.
  const std::string length = std::to_string(smuggled.size());
  const std::string chunked = "POST /ipc/x HTTP/1.1\r\n" + own_host + key + "Transfer-Encoding: chunked\r\n\r\n";
  const struct {
    const char* label;
    std::string sent;
  } cases[] = {
      {"a space before the colon", "GET / HTTP/1.1\r\n" + own_host + "Content-Length : " + length + "\r\n\r\n"},
      {"a tab before the colon", "GET / HTTP/1.1\r\n" + own_host + "Content-Length\t: " + length + "\r\n\r\n"},
      {"an obs-fold", "GET / HTTP/1.1\r\n" + own_host + "X-A: b\r\n Content-Length: " + length + "\r\n\r\n"},
      {"a bare CR", "GET / HTTP/1.1\r\n" + own_host + "X-A: b\rContent-Length: " + length + "\r\n\r\n"},
      {"a bare LF", "GET / HTTP/1.1\r\n" + own_host + "X-A: b\nContent-Length: " + length + "\r\n\r\n"},
      {"a space before the colon of a coding", "GET / HTTP/1.1\r\n" + own_host + "Transfer-Encoding : chunked\r\n\r\n"},
      {"a NUL", "GET / HTTP/1.1\r\n" + own_host + std::string("X-A: b\0c\r\n\r\n", 12)},
      {"a field name that is not a token", "GET / HTTP/1.1\r\n" + own_host + "X(A): b\r\n\r\n"},
      {"a field without a colon", "GET / HTTP/1.1\r\n" + own_host + "X-A b\r\n\r\n"},
      {"chunk data not followed by CRLF", chunked + "2\r\n{}XX"},
      {"a chunk size that is not hex", chunked + "2g\r\n{}\r\n0\r\n\r\n"},
      {"a chunk size with a sign", chunked + "+2\r\n{}\r\n0\r\n\r\n"},
      {"a chunk size past 64 bits", chunked + "10000000000000000\r\n{}\r\n0\r\n\r\n"},
      {"an obs-fold in the trailer", chunked + "2\r\n{}\r\n0\r\nX-T: 1\r\n 2\r\n\r\n"},
      {"two lengths", "POST /ipc/x HTTP/1.1\r\n" + own_host + key + "Content-Length: 2\r\nContent-Length: 3\r\n\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const std::vector<std::string> answers = answers_until_closed(port_, c.sent + smuggled);
    // Exactly one answer, the 400 for the bad part, then a close; nothing answers the smuggled
    // request.
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_TRUE(answers[0].starts_with("HTTP/1.1 400 Bad Request\r\n")) << answers[0];
    EXPECT_NE(answers[0].find("\r\nConnection: close\r\n"), std::string::npos) << answers[0];
  }
  EXPECT_TRUE(calls().empty());
}

// Well-formed requests in one packet are all answered, in order: a chunked
// body with extensions and a trailer is one request, and the request after it
// is its own, whatever lines its body holds.
TEST_F(WebHostTest, PipelinedRequestsAreAllAnsweredInOrder) {
  // Each command answers with its own name in quotes, so the answers' order can be checked.
  on_dispatch_ = [](std::string_view name, ipc::Resolver resolver) {
    resolver(fmt::format("\"{}\"", name));
    return true;
  };
  start();
  const std::string own_host = fmt::format("Host: 127.0.0.1:{}\r\n", port_);
  const std::string key = fmt::format("X-Velmaris-Key: {}\r\n", kKey);
  const std::string page = "GET / HTTP/1.1\r\n" + own_host + "\r\n";
  // In one send: two page GETs, a POST with Content-Length, a chunked POST with an extension and a
  // trailer, and a POST whose 14-byte body holds CRLFs and indentation. Then come another page and
  // a closing HEAD.
  const std::string sent = page + page + "POST /ipc/first HTTP/1.1\r\n" + own_host + key +
                           "Content-Length: 2\r\n\r\n{}" + "POST /ipc/second HTTP/1.1\r\n" + own_host + key +
                           "Transfer-Encoding: chunked\r\n\r\n2;x=y\r\n{}\r\n0\r\nX-Trailer: 1\r\n\r\n" +
                           "POST /ipc/third HTTP/1.1\r\n" + own_host + key + "Content-Length: 14\r\n\r\n{\r\n  \"a\": 1\r\n}" +
                           page + "HEAD / HTTP/1.1\r\n" + own_host + "Connection: close\r\n\r\n";
  RawConnection connection(port_);
  ASSERT_TRUE(connection.send(sent));
  for (const std::string_view body : {"page", "page", "\"first\"", "\"second\"", "\"third\"", "page"}) {
    SCOPED_TRACE(body);
    const std::string answer = connection.receive_answer();
    ASSERT_TRUE(answer.starts_with("HTTP/1.1 200 OK\r\n")) << answer;
    if (body != "page") {
      EXPECT_TRUE(answer.ends_with(body)) << answer;
    }
    // None of the first six asks to close, so none of their answers may say Connection: close.
    EXPECT_EQ(answer.find("Connection: close"), std::string::npos) << answer;
  }
  // The HEAD's answer declares a body that never comes, so only its head is read.
  const std::string last = connection.receive_answer(/*head=*/true);
  EXPECT_TRUE(last.starts_with("HTTP/1.1 200 OK\r\n")) << last;
  EXPECT_NE(last.find("\r\nConnection: close\r\n"), std::string::npos) << last;
  // After the HEAD's answer the host closes, sending nothing more.
  EXPECT_EQ(connection.receive_until_closed(), std::optional<std::string>(""));
  EXPECT_EQ(called_names(), (std::vector<std::string>{"first", "second", "third"}));
}

// Connection is a list of tokens in any letter case: "close" anywhere in it
// closes the connection after the answer, which says so, HEAD included; so
// does HTTP/1.0 without "keep-alive".
TEST_F(WebHostTest, ConnectionIsReadAsACaseInsensitiveTokenList) {
  start();
  const std::string own_host = fmt::format("Host: 127.0.0.1:{}\r\n", port_);
  const struct {
    const char* label;
    std::string request;
    bool closes;
  } cases[] = {
      {"close", "GET / HTTP/1.1\r\n" + own_host + "Connection: close\r\n\r\n", true},
      {"Close", "GET / HTTP/1.1\r\n" + own_host + "Connection: Close\r\n\r\n", true},
      {"CLOSE", "GET / HTTP/1.1\r\n" + own_host + "Connection: CLOSE\r\n\r\n", true},
      {"keep-alive, close", "GET / HTTP/1.1\r\n" + own_host + "Connection: keep-alive, close\r\n\r\n", true},
      {"close, keep-alive", "GET / HTTP/1.1\r\n" + own_host + "Connection: close, keep-alive\r\n\r\n", true},
      {"in a second field", "GET / HTTP/1.1\r\n" + own_host + "Connection: x\r\nConnection: cLoSe\r\n\r\n", true},
      {"HEAD, close", "HEAD / HTTP/1.1\r\n" + own_host + "Connection: close\r\n\r\n", true},
      {"HTTP/1.0", "GET / HTTP/1.0\r\n" + own_host + "\r\n", true},
      {"HTTP/1.0, keep-alive, close", "GET / HTTP/1.0\r\n" + own_host + "Connection: keep-alive, close\r\n\r\n", true},
      {"HTTP/1.0, close in a second field",
       "GET / HTTP/1.0\r\n" + own_host + "Connection: Keep-Alive\r\nConnection: CLOSE\r\n\r\n", true},
      {"none", "GET / HTTP/1.1\r\n" + own_host + "\r\n", false},
      {"keep-alive", "GET / HTTP/1.1\r\n" + own_host + "Connection: keep-alive\r\n\r\n", false},
      {"HTTP/1.0, keep-alive", "GET / HTTP/1.0\r\n" + own_host + "Connection: Keep-Alive\r\n\r\n", false},
  };
  // Sent only where the connection should stay open, to show it still serves.
  const std::string next = "GET / HTTP/1.1\r\n" + own_host + "Connection: close\r\n\r\n";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    RawConnection connection(port_);
    ASSERT_TRUE(connection.send(c.request));
    // A HEAD's answer is read without its declared body.
    const std::string answer = connection.receive_answer(c.request.starts_with("HEAD"));
    ASSERT_TRUE(answer.starts_with("HTTP/1.1 200 OK\r\n")) << answer;
    EXPECT_EQ(answer.find("\r\nConnection: close\r\n") != std::string::npos, c.closes) << answer;
    if (c.closes) {
      EXPECT_EQ(connection.receive_until_closed(), std::optional<std::string>("")) << answer;
    } else {
      // Still open: a next request is answered.
      ASSERT_TRUE(connection.send(next));
      EXPECT_TRUE(connection.receive_answer().starts_with("HTTP/1.1 200 OK\r\n"));
    }
  }
}

// A HEAD answers what its GET answers, without the body, on every route;
// every 405 names what the route allows.
TEST_F(WebHostTest, HeadAnswersAsGetEverywhereAnd405SaysWhatIsAllowed) {
  velmaris::testing::TempFolder folder;
  velmaris::testing::write_test_file(folder / "song.mp3", "abcdef");
  BrowserOpener opener(fs::PosixFileSystem::instance());
  ASSERT_OK(opener.open("file://" + (folder / "song.mp3").string()));
  WebHostOptions options;
  options.browser_opener = &opener;
  // With these options, the routes the cases below name are served; the test actions only return
  // fixed values.
  options.picker_file_system = &fs::PosixFileSystem::instance();
  options.test_routes.recorded_calls = [] { return std::string("[]"); };
  options.test_routes.queue_dialog_answer = [](std::string) { return Ok(); };
  options.test_routes.hold_next_scan = [] {};
  start(std::move(options));
  const std::string own_host = fmt::format("Host: 127.0.0.1:{}\r\n", port_);
  const std::string key = fmt::format("X-Velmaris-Key: {}\r\n", kKey);
  const std::string token = opener.token_of((folder / "song.mp3").string()).value_or("?");
  const struct {
    std::string target;
    std::string headers;
  } reads[] = {
      {"/", ""},
      {"/missing", ""},
      {events_path(kKey), ""},
      {"/test/recorded", key},
      {"/browse/places", key},
      {"/file/" + token, ""},
      {"/file/" + token, "Range: bytes=1-2\r\n"},
      {"/file/" + token, "Range: bytes=0-1\r\nIf-Range:\r\n"},
      {"/file-address?path=" + encode_uri_component((folder / "song.mp3").string()), key},
  };
  for (const auto& read : reads) {
    SCOPED_TRACE(read.target + " " + read.headers);
    RawConnection get(port_);
    ASSERT_TRUE(get.send("GET " + read.target + " HTTP/1.1\r\n" + own_host + read.headers + "\r\n"));
    // Only the GET's head is read. The HEAD on its own connection must match it byte for byte.
    std::string get_answer = get.receive_answer(/*head=*/true);
    // Keeps the head through its blank line.
    const std::string get_head = get_answer.substr(0, get_answer.find("\r\n\r\n") + 4);
    RawConnection head(port_);
    ASSERT_TRUE(head.send("HEAD " + read.target + " HTTP/1.1\r\n" + own_host + read.headers + "\r\n"));
    EXPECT_EQ(head.receive_answer(/*head=*/true), get_head);
    // Nothing follows the head, and the connection serves on.
    ASSERT_TRUE(head.send("GET / HTTP/1.1\r\n" + own_host + "Connection: close\r\n\r\n"));
    EXPECT_TRUE(head.receive_answer().starts_with("HTTP/1.1 200 OK\r\n"));
  }
  // The file beside an empty If-Range goes out whole.
  RawConnection whole(port_);
  ASSERT_TRUE(whole.send("GET /file/" + token + " HTTP/1.1\r\n" + own_host + "Range: bytes=0-1\r\nIf-Range:\r\n\r\n"));
  const std::string whole_answer = whole.receive_answer();
  EXPECT_TRUE(whole_answer.starts_with("HTTP/1.1 200 OK\r\n")) << whole_answer;
  // All six bytes follow the head: the Range was ignored.
  EXPECT_TRUE(whole_answer.ends_with("\r\n\r\nabcdef")) << whole_answer;

  // A 405's Allow lists the route's methods: "POST" for command and action routes, "GET, HEAD" for
  // read routes.
  const struct {
    std::string request_line;
    std::string allowed;
  } refused[] = {
      {"GET /ipc/x", "POST"},
      {"HEAD /ipc/x", "POST"},
      {"PUT /ipc/x", "POST"},
      {"POST " + events_path(kKey), "GET, HEAD"},
      {"OPTIONS " + events_path(kKey), "GET, HEAD"},
      {"POST /test/recorded", "GET, HEAD"},
      {"GET /test/dialog", "POST"},
      {"HEAD /test/scan-hold", "POST"},
      {"DELETE /browse/places", "GET, HEAD"},
      {"GET /browse/mkdir", "POST"},
      {"POST /file/" + token, "GET, HEAD"},
      {"PATCH /file-address", "GET, HEAD"},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.request_line);
    RawConnection connection(port_);
    // The key is sent so that the refusal is for the method alone, not the key.
    ASSERT_TRUE(connection.send(c.request_line + " HTTP/1.1\r\n" + own_host + key + "Connection: close\r\n\r\n"));
    const std::string answer = connection.receive_answer(c.request_line.starts_with("HEAD"));
    EXPECT_TRUE(answer.starts_with("HTTP/1.1 405 Method Not Allowed\r\n")) << answer;
    EXPECT_EQ(header_value(answer, "Allow"), c.allowed) << answer;
  }
}

// Heads past their bounds are refused having read no more than the bound:
// each keyless connection below sends without end until the server answers
// and closes, which it does long before 64 MiB have gone out (the most the
// kernel's buffers could hold is a few MiB).
TEST_F(WebHostTest, AnEndlessHeadIsRefusedWithinItsBound) {
  start();
  const std::string own_host = fmt::format("Host: 127.0.0.1:{}\r\n", port_);
  // 64 MiB is far more than socket buffers hold, so if the host kept reading, the sends would
  // never fail.
  constexpr std::size_t kMostSent = 64 * 1024 * 1024;
  const struct {
    const char* label;
    std::string start;
    std::string repeated;
    std::string status_line;
  } cases[] = {
      {"a request line that never ends", "GET /", std::string(64 * 1024, 'a'), "HTTP/1.1 414 URI Too Long\r\n"},
      {"a header line that never ends", "GET / HTTP/1.1\r\n" + own_host + "X-A: ", std::string(64 * 1024, 'a'),
       "HTTP/1.1 431 Request Header Fields Too Large\r\n"},
      {"header lines that never end", "GET / HTTP/1.1\r\n" + own_host, "X-A: " + std::string(8 * 1024, 'a') + "\r\n",
       "HTTP/1.1 431 Request Header Fields Too Large\r\n"},
      {"PRI and then anything", "PRI / HTTP/1.1\r\n" + own_host + "\r\n", std::string(64 * 1024, 'x'),
       "HTTP/1.1 400 Bad Request\r\n"},
      {"a chunk extension that never ends",
       "POST / HTTP/1.1\r\n" + own_host + "Transfer-Encoding: chunked\r\n\r\n2;x=", std::string(64 * 1024, 'a'),
       "HTTP/1.1 400 Bad Request\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    RawConnection connection(port_);
    std::size_t sent = 0;
    bool open = connection.send(c.start);
    // Sends until a send fails, which happens once the host has answered and closed.
    while (open && sent < kMostSent) {
      open = connection.send(c.repeated);
      sent += c.repeated.size();
    }
    // If all 64 MiB went out, the host read on past its bound.
    EXPECT_FALSE(open) << "sent " << sent;
    const std::optional<std::string> received = connection.receive_until_closed();
    ASSERT_TRUE(received.has_value());
    EXPECT_TRUE(received->starts_with(c.status_line)) << received->substr(0, 200);
  }
}

// Hundreds of slow keyless connections, each partway through a head, hold no
// thread: the key holder's calls are answered while they stay, and the
// server stops promptly with them open.
TEST_F(WebHostTest, SlowConnectionsStarveNothingAndStopEndsThem) {
  on_dispatch_ = [](std::string_view, ipc::Resolver resolver) {
    resolver(std::string("\"ok\""));
    return true;
  };
  start();
  constexpr int kSlow = 300;
  std::vector<std::unique_ptr<RawConnection>> slow;
  for (int i = 0; i < kSlow; ++i) {
    slow.push_back(std::make_unique<RawConnection>(port_));
    // Each of the 300 connections stops partway through an X-Slow header value.
    ASSERT_TRUE(slow.back()->send(fmt::format("GET / HTTP/1.1\r\nHost: 127.0.0.1:{}\r\nX-Slow: ", port_)));
  }
  // Keyed calls are still answered while every slow connection is held open.
  for (int i = 0; i < 20; ++i) expect_answer(post_ipc("get_app_info"), 200, "application/json", "\"ok\"");
  // Stop and join run on another thread, so a hang fails the test at kHangGuard instead of
  // blocking it.
  auto stopped = std::async(std::launch::async, [this] {
    host_->stop();
    server_.join();
  });
  ASSERT_EQ(stopped.wait_for(kHangGuard), std::future_status::ready);
  EXPECT_OK(served_);
  // Reset after the join, so TearDown finds no host and does nothing.
  host_.reset();
  for (const auto& connection : slow) {
    // Each slow connection is closed with no answer.
    EXPECT_EQ(connection->receive_until_closed(), std::optional<std::string>(""));
  }
}

// A head not finished within its deadline, a body to be dropped not
// finished within the same, and a connection idle for longer than its own,
// are closed.
TEST_F(WebHostTest, SlowHeadsAndIdleConnectionsAreClosedAtTheirDeadlines) {
  WebHostOptions options;
  // Both deadlines are 200 ms so the test runs quickly.
  options.head_deadline = std::chrono::milliseconds(200);
  options.idle_deadline = std::chrono::milliseconds(200);
  start(std::move(options));
  // idle sends nothing; slow sends a head that never ends; served gets one answer and then goes
  // quiet.
  RawConnection idle(port_);
  RawConnection slow(port_);
  ASSERT_TRUE(slow.send(fmt::format("GET / HTTP/1.1\r\nHost: 127.0.0.1:{}\r\n", port_)));
  RawConnection served(port_);
  ASSERT_TRUE(served.send(fmt::format("GET / HTTP/1.1\r\nHost: 127.0.0.1:{}\r\n\r\n", port_)));
  EXPECT_TRUE(served.receive_answer().starts_with("HTTP/1.1 200 OK\r\n"));
  // All three are closed with nothing more sent: idle and served once they have been idle too
  // long, slow at the head deadline.
  EXPECT_EQ(idle.receive_until_closed(), std::optional<std::string>(""));
  EXPECT_EQ(slow.receive_until_closed(), std::optional<std::string>(""));
  EXPECT_EQ(served.receive_until_closed(), std::optional<std::string>(""));
  // A byte now and then, each well within the idle deadline, keeps no body
  // to be dropped open past the head's deadline.
  RawConnection trickled(port_);
  constexpr std::size_t kDeclared = 1000;
  ASSERT_TRUE(trickled.send(fmt::format("POST / HTTP/1.1\r\nHost: 127.0.0.1:{}\r\nContent-Length: {}\r\n\r\n",
                                        port_, kDeclared)));
  std::size_t sent = 0;
  // One byte every 50 ms stays within the 200 ms idle deadline, so only the head deadline, which
  // also covers a dropped body, can stop it.
  while (sent < kDeclared - 1 && trickled.send("a")) {
    ++sent;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  // The host closed before the 999th byte, which at 50 ms a byte would take about 50 seconds.
  EXPECT_LT(sent, kDeclared - 1);
  EXPECT_EQ(trickled.receive_until_closed(), std::optional<std::string>(""));
}

}  // namespace
}  // namespace velmaris::shell::web
