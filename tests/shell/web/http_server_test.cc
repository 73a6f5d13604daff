// The transport alone, under a handler of the test's own: what a stop does
// to queued work and to event streams, work whose client has gone, and the
// deadlines of answers that count progress rather than total time.

#include "shell/web/http_server.h"

#include <fcntl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "core/fs/file.h"
#include "support/assert_ok.h"
#include "support/raw_connection.h"
#include "support/temp_folder.h"

namespace velmaris::shell::web {
namespace {

using testing::kHangGuard;
using testing::RawConnection;
using testing::Signal;

// Small enough that an answer of a few hundred KiB waits for its reader.
constexpr int kSmallBuffer = 4096;
// Large as the system's own grow (to megabytes): the system says such a
// socket takes more only once a third of it has drained.
constexpr int kLargeBuffer = 256 * 1024;

// Records the targets it judges and handles; `on_handle` answers, on a
// worker.
class TestHandler final : public HttpHandler {
 public:
  std::function<void(HttpRequest, HttpAnswer)> on_handle;

  HeadVerdict judge(const HttpRequest& head) override {
    signal.change([&] { judged.push_back(head.target); });
    return HeadVerdict{};
  }
  void handle(HttpRequest request, HttpAnswer answer) override {
    signal.change([&] { handled.push_back(request.target); });
    on_handle(std::move(request), std::move(answer));
  }

  Signal signal;
  std::vector<std::string> judged;
  std::vector<std::string> handled;
};

HttpResponse text_answer(std::string body) {
  HttpResponse response;
  response.set_header("Content-Type", "text/plain");
  response.body = std::move(body);
  return response;
}

// `size` bytes that show a byte out of place.
std::string patterned(std::size_t size) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>('a' + (i * 7 + i / 251) % 26);
  return bytes;
}

std::string get(std::string_view target) { return "GET " + std::string(target) + " HTTP/1.1\r\n\r\n"; }

// The body of a received answer with a Content-Length: nullopt when the
// head or as many bytes as it declares are missing.
std::optional<std::string> whole_body(std::string_view answer) {
  const std::size_t head_end = answer.find("\r\n\r\n");
  if (head_end == std::string_view::npos) return std::nullopt;
  const std::optional<std::size_t> length = RawConnection::declared_length(answer.substr(0, head_end + 2));
  if (!length || answer.size() - head_end - 4 < *length) return std::nullopt;
  return std::string(answer.substr(head_end + 4, *length));
}

// The data of each chunk of a received chunked answer, when it ends with the
// last chunk and nothing after it; nullopt otherwise.
std::optional<std::vector<std::string>> whole_chunks(std::string_view answer) {
  const std::size_t head_end = answer.find("\r\n\r\n");
  if (head_end == std::string_view::npos) return std::nullopt;
  std::string_view rest = answer.substr(head_end + 4);
  std::vector<std::string> chunks;
  while (true) {
    const std::size_t line_end = rest.find("\r\n");
    if (line_end == std::string_view::npos || line_end == 0) return std::nullopt;
    const std::size_t size = std::stoull(std::string(rest.substr(0, line_end)), nullptr, 16);
    rest.remove_prefix(line_end + 2);
    if (rest.size() < size + 2 || rest.substr(size, 2) != "\r\n") return std::nullopt;
    if (size == 0) return rest.size() == 2 ? std::optional(chunks) : std::nullopt;
    chunks.emplace_back(rest.substr(0, size));
    rest.remove_prefix(size + 2);
  }
}

class HttpServerTest : public ::testing::Test {
 protected:
  // A write to a client that has gone must not end the test process.
  static void SetUpTestSuite() { ::signal(SIGPIPE, SIG_IGN); }

  void start(HttpServerOptions options = {}) {
    server_ = std::make_unique<HttpServer>(handler_, options);
    Result<int> port = server_->bind(0);
    ASSERT_OK(port);
    port_ = *port;
    serving_ = std::async(std::launch::async, [this] { return server_->serve(); });
  }

  // Stops the server and destroys it, on another thread: whether both were
  // done within kHangGuard.
  bool stop_and_destroy() {
    auto done = std::async(std::launch::async, [this] {
      server_->stop();
      EXPECT_OK(serving_.get());
      server_.reset();
    });
    return done.wait_for(kHangGuard) == std::future_status::ready;
  }

  void TearDown() override {
    // Handlers held by a test end, whatever the test did.
    handler_.signal.change([&] {
      released_ = true;
      ended_ = true;
    });
    if (server_) stop_and_destroy();
  }

  // Blocks a handler until the test lets go.
  void hold() {
    handler_.signal.wait_for([&] { return released_; });
  }
  void let_go() {
    handler_.signal.change([&] { released_ = true; });
  }
  // Blocks a handler until the test ends.
  void hold_until_the_end() {
    handler_.signal.wait_for([&] { return ended_; });
  }

  // A request for `running`, taken up by a worker, and then `count` for
  // `queued`, each on a connection of its own: all judged, so those that a
  // worker has not taken wait in its queue. The connections, the first
  // first; none when one failed.
  std::vector<std::unique_ptr<RawConnection>> run_and_queue(std::string_view running, std::string_view queued,
                                                            int count) {
    std::vector<std::unique_ptr<RawConnection>> connections;
    for (int i = 0; i <= count; ++i) {
      connections.push_back(std::make_unique<RawConnection>(port_));
      if (!connections.back()->send(get(i == 0 ? running : queued))) return {};
      if (i == 0 && !handler_.signal.wait_for([&] { return handler_.handled.size() == 1; })) return {};
    }
    if (!handler_.signal.wait_for([&] { return handler_.judged.size() == 1 + static_cast<std::size_t>(count); })) {
      return {};
    }
    return connections;
  }
  std::vector<std::string> handled() {
    std::lock_guard lock(handler_.signal.mutex());
    return handler_.handled;
  }

  TestHandler handler_;
  bool released_ = false;
  bool ended_ = false;
  std::unique_ptr<HttpServer> server_;
  std::future<Status> serving_;
  int port_ = 0;
};

// One worker, held by a first request: the requests queued behind it whose
// clients leave are never handled, and the one whose client stays is.
TEST_F(HttpServerTest, WorkWhoseClientHasGoneIsNeverHandled) {
  handler_.on_handle = [this](HttpRequest request, HttpAnswer answer) {
    if (request.target == "/held") hold();
    answer(text_answer(request.target));
  };
  start({.worker_threads = 1});
  constexpr int kGone = 10;
  std::vector<std::unique_ptr<RawConnection>> gone = run_and_queue("/held", "/gone", kGone);
  ASSERT_EQ(gone.size(), 1u + kGone);
  const std::unique_ptr<RawConnection> held = std::move(gone.front());
  gone.erase(gone.begin());
  RawConnection stays(port_);
  ASSERT_TRUE(stays.send(get("/stays")));
  ASSERT_TRUE(handler_.signal.wait_for([&] { return handler_.judged.size() == 2 + kGone; }));
  for (const auto& client : gone) ASSERT_TRUE(client->leave());
  for (const auto& client : gone) ASSERT_TRUE(client->gone());

  let_go();
  ASSERT_TRUE(held->receive_until("/held"));
  ASSERT_TRUE(stays.receive_until("/stays"));
  EXPECT_EQ(whole_body(stays.unread()), std::optional<std::string>("/stays"));
  // One worker takes the queue in order: "/stays" came after every "/gone".
  EXPECT_EQ(handled(), (std::vector<std::string>{"/held", "/stays"}));
}

// A stop drops what waits for a worker, closing its connections at once,
// lets the handler that runs answer, and the server is gone without ever
// running the rest (any of them would hold its worker until the test ends).
TEST_F(HttpServerTest, AStopDropsQueuedWorkAndWaitsOnlyForTheHandlerRunning) {
  handler_.on_handle = [this](HttpRequest request, HttpAnswer answer) {
    if (request.target == "/running") {
      hold();
    } else {
      hold_until_the_end();
    }
    answer(text_answer(request.target));
  };
  start({.worker_threads = 1, .stop_grace = 2 * kHangGuard});
  constexpr int kQueued = 10;
  std::vector<std::unique_ptr<RawConnection>> queued = run_and_queue("/running", "/queued", kQueued);
  ASSERT_EQ(queued.size(), 1u + kQueued);
  const std::unique_ptr<RawConnection> running = std::move(queued.front());
  queued.erase(queued.begin());

  auto stopped = std::async(std::launch::async, [this] {
    server_->stop();
    EXPECT_OK(serving_.get());
    server_.reset();
  });
  for (const auto& client : queued) EXPECT_EQ(client->receive_until_closed(), std::optional<std::string>(""));
  let_go();
  ASSERT_EQ(stopped.wait_for(kHangGuard), std::future_status::ready);
  const std::optional<std::string> answer = running->receive_until_closed();
  ASSERT_TRUE(answer.has_value());
  EXPECT_EQ(whole_body(*answer), std::optional<std::string>("/running"));
  EXPECT_NE(answer->find("\r\nConnection: close\r\n"), std::string::npos);
  EXPECT_EQ(handled(), std::vector<std::string>{"/running"});
}

// Every round stops the server while frames are being pushed and written:
// the stream ends with its last chunk, after whole chunks only.
TEST_F(HttpServerTest, AStopEndsAnEventStreamWithItsLastChunk) {
  constexpr int kRounds = 10;
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE(round);
    auto stream = std::make_shared<EventStream>(1 << 16);
    std::atomic<int> ended = 0;
    handler_.on_handle = [&](HttpRequest, HttpAnswer answer) {
      HttpResponse response;
      response.set_header("Content-Type", "text/event-stream");
      response.body = EventStreamBody{.stream = stream, .heartbeat = std::chrono::hours(1), .on_end = [&] { ++ended; }};
      answer(std::move(response));
    };
    start();
    RawConnection client(port_);
    ASSERT_TRUE(client.send(get("/events")));
    ASSERT_TRUE(client.receive_until(": connected\n\n\r\n"));
    std::atomic<bool> pushing = true;
    const EventFrame frame = std::make_shared<const std::string>(format_event_frame("tick", "{}"));
    std::thread pusher([&] {
      while (pushing && stream->push(frame)) std::this_thread::sleep_for(std::chrono::microseconds(50));
    });
    EXPECT_TRUE(client.receive_until(*frame));
    EXPECT_TRUE(stop_and_destroy());
    const std::optional<std::string> received = client.receive_until_closed();
    pushing = false;
    pusher.join();

    ASSERT_TRUE(received.has_value());
    const std::optional<std::vector<std::string>> chunks = whole_chunks(*received);
    ASSERT_TRUE(chunks.has_value()) << received->substr(received->size() -
                                                        std::min<std::size_t>(100, received->size()));
    ASSERT_FALSE(chunks->empty());
    EXPECT_EQ(chunks->front(), ": connected\n\n");
    for (std::size_t i = 1; i < chunks->size(); ++i) {
      EXPECT_EQ((*chunks)[i].size() % frame->size(), 0u);
      EXPECT_TRUE((*chunks)[i].starts_with(*frame));
    }
    EXPECT_EQ(ended, 1);
  }
}

// Answers of a few hundred KiB, read in small pieces with short pauses:
// each takes several idle deadlines in all, a file's 256 KiB part too, but
// no pause comes near one, so each goes out whole. With a large send buffer
// (the system's own grows to megabytes), the system says the socket takes
// more only once a third of it has drained, which takes longer than the
// deadline at this pace: what the client takes meanwhile is progress too.
TEST_F(HttpServerTest, AReaderThatKeepsReadingGetsTheWholeAnswer) {
  constexpr std::size_t kSize = 640 * 1024;
  const std::string bytes = patterned(kSize);
  testing::TempFolder folder;
  testing::write_test_file(folder / "file", bytes);
  handler_.on_handle = [&](HttpRequest request, HttpAnswer answer) {
    if (request.target == "/text") return answer(text_answer(bytes));
    HttpResponse response;
    const int fd = ::open((folder / "file").c_str(), O_RDONLY | O_CLOEXEC);
    response.body = FileBody{.file = std::make_shared<fs::File>(fd), .first = 0, .length = kSize};
    answer(std::move(response));
  };
  const struct {
    const char* label;
    int send_buffer;
  } cases[] = {{"small send buffer", kSmallBuffer}, {"large send buffer", kLargeBuffer}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    start({.idle_deadline = std::chrono::milliseconds(400), .send_buffer = c.send_buffer});
    RawConnection text(port_, kSmallBuffer);
    RawConnection file(port_, kSmallBuffer);
    ASSERT_TRUE(text.send(get("/text")));
    ASSERT_TRUE(file.send(get("/file")));
    // 1 KiB at a time, 4 ms apart: some 250 KiB a second, 2.5 s for each.
    const auto done = [](const RawConnection& client) { return whole_body(client.unread()).has_value(); };
    while (!done(text) || !done(file)) {
      for (RawConnection* client : {&text, &file}) {
        if (!done(*client)) {
          ASSERT_TRUE(client->receive(1024)) << client->unread().size();
        }
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(4));
    }
    EXPECT_TRUE(whole_body(text.unread()) == bytes);
    EXPECT_TRUE(whole_body(file.unread()) == bytes);
    EXPECT_TRUE(stop_and_destroy());
  }
}

// Clients that read nothing of their answers are let go at the deadline:
// the stop, whose grace would wait far longer, is done once they are. With a
// large send buffer too, where the client's kernel takes bytes for a while.
TEST_F(HttpServerTest, AReaderThatStopsReadingIsLetGo) {
  constexpr std::size_t kSize = 1024 * 1024;
  const std::string bytes = patterned(kSize);
  testing::TempFolder folder;
  testing::write_test_file(folder / "file", bytes);
  std::shared_ptr<EventStream> stream;
  handler_.on_handle = [&](HttpRequest request, HttpAnswer answer) {
    HttpResponse response;
    if (request.target == "/text") {
      response.body = bytes;
    } else if (request.target == "/file") {
      const int fd = ::open((folder / "file").c_str(), O_RDONLY | O_CLOEXEC);
      response.body = FileBody{.file = std::make_shared<fs::File>(fd), .first = 0, .length = kSize};
    } else {
      response.body = EventStreamBody{.stream = stream, .heartbeat = std::chrono::hours(1), .on_end = nullptr};
    }
    answer(std::move(response));
  };
  for (const int send_buffer : {kSmallBuffer, kLargeBuffer}) {
    SCOPED_TRACE(send_buffer);
    stream = std::make_shared<EventStream>(1 << 16);
    const std::size_t handled_before = handled().size();
    start({.idle_deadline = std::chrono::milliseconds(200), .stop_grace = 2 * kHangGuard, .send_buffer = send_buffer});
    const struct { const char* target; } cases[] = {{"/text"}, {"/file"}, {"/events"}};
    std::vector<std::unique_ptr<RawConnection>> clients;
    for (const auto& c : cases) {
      clients.push_back(std::make_unique<RawConnection>(port_, kSmallBuffer));
      ASSERT_TRUE(clients.back()->send(get(c.target)));
    }
    ASSERT_TRUE(handler_.signal.wait_for([&] { return handler_.handled.size() == handled_before + std::size(cases); }));
    const EventFrame frame = std::make_shared<const std::string>(format_event_frame("tick", std::string(1000, 'x')));
    for (std::size_t i = 0; i < kSize / frame->size(); ++i) ASSERT_TRUE(stream->push(frame));

    EXPECT_TRUE(stop_and_destroy());
    for (std::size_t i = 0; i < std::size(cases); ++i) {
      SCOPED_TRACE(cases[i].target);
      const std::optional<std::string> received = clients[i]->receive_until_closed();
      ASSERT_TRUE(received.has_value());
      EXPECT_LT(received->size(), kSize);
    }
  }
}

}  // namespace
}  // namespace velmaris::shell::web
