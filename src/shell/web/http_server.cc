#include "shell/web/http_server.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <boost/asio/bind_executor.hpp>
#include <boost/asio/dispatch.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <boost/asio/thread_pool.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http/parser.hpp>
#include <boost/beast/http/rfc7230.hpp>
#include <boost/beast/http/status.hpp>
#include <boost/beast/http/string_body.hpp>
#include <cerrno>
#include <list>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "shell/web/answer_writers.h"
#include "shell/web/content_coding.h"
#include "shell/web/request_head.h"

namespace velmaris::shell::web {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;
using Clock = std::chrono::steady_clock;
using transport::AnswerOutlet;
using transport::EventWriter;
using transport::FileWriter;
using transport::WholeWriter;

using Parser = http::request_parser<http::string_body>;

// The most read from a socket at once.
constexpr std::size_t kReadStep = 16 * 1024;

std::string status_line(int status) {
  const beast::string_view reason = http::obsolete_reason(static_cast<http::status>(status));
  return fmt::format("HTTP/1.1 {} {}\r\n", status, std::string_view(reason.data(), reason.size()));
}

// An answer the transport makes itself: the reason phrase as text.
HttpResponse own_answer(int status) {
  HttpResponse response;
  response.status = status;
  response.set_header("Content-Type", "text/plain; charset=utf-8");
  const beast::string_view reason = http::obsolete_reason(static_cast<http::status>(status));
  response.body = std::string(reason.data(), reason.size());
  response.close = true;
  return response;
}

bool is_transient_accept_error(const boost::system::error_code& error) {
  switch (error.value()) {
    case EMFILE:
    case ENFILE:
    case ENOBUFS:
    case ENOMEM:
    case ECONNABORTED:
    case EPROTO:
    case EPERM:
    case EINTR:
      return true;
    default:
      return false;
  }
}

void set_close_on_exec(int fd) { ::fcntl(fd, F_SETFD, ::fcntl(fd, F_GETFD) | FD_CLOEXEC); }

// Whether the client of the connected socket `fd` has gone: it closed or
// reset the connection, or shut down its sending side, which cannot be told
// apart from a close without writing to it. Reads nothing.
bool client_gone(int fd) {
  pollfd watched{.fd = fd, .events = POLLRDHUP, .revents = 0};
  int ready = 0;
  do {
    ready = ::poll(&watched, 1, 0);
  } while (ready < 0 && errno == EINTR);
  return ready > 0 && (watched.revents & (POLLRDHUP | POLLHUP | POLLERR)) != 0;
}

// Whether the server still exists, for callbacks that may come on any thread
// at any time (an answer, an event stream's wake-up): they post to the
// server's threads only while it does.
struct Life {
  std::mutex mutex;
  bool alive = true;
};

}  // namespace

class HttpServer::Impl {
 public:
  Impl(HttpHandler& handler, HttpServerOptions options)
      : handler_(handler),
        options_(options),
        io_(static_cast<int>(std::max<std::size_t>(options_.io_threads, 1))),
        acceptor_strand_(asio::make_strand(io_)),
        acceptor_(acceptor_strand_),
        grace_timer_(acceptor_strand_),
        workers_(std::max<std::size_t>(options_.worker_threads, 1)) {}

  ~Impl();

  Result<int> bind(int port) {
    boost::system::error_code error;
    const tcp::endpoint endpoint(asio::ip::make_address_v4("127.0.0.1"), static_cast<unsigned short>(port));
    acceptor_.open(endpoint.protocol(), error);
    if (!error) {
      set_close_on_exec(acceptor_.native_handle());
      acceptor_.set_option(tcp::acceptor::reuse_address(true), error);
    }
    if (!error) acceptor_.bind(endpoint, error);
    if (!error) acceptor_.listen(asio::socket_base::max_listen_connections, error);
    if (!error) port_ = acceptor_.local_endpoint(error).port();
    if (error) {
      boost::system::error_code ignored;
      acceptor_.close(ignored);
      return Err("Cannot listen on 127.0.0.1:{}", port);
    }
    return port_;
  }

  int port() const { return port_; }

  Status serve() {
    {
      std::lock_guard lock(state_mutex_);
      if (stop_requested_) {
        boost::system::error_code ignored;
        acceptor_.close(ignored);
        return Ok();
      }
    }
    asio::post(acceptor_strand_, [this] { accept(); });
    std::vector<std::thread> threads;
    for (std::size_t i = 1; i < options_.io_threads; ++i) threads.emplace_back([this] { run(); });
    run();
    for (std::thread& thread : threads) thread.join();
    if (accept_failed_) return Err("Server on 127.0.0.1:{} stopped: accepting a connection failed", port_);
    return Ok();
  }

  void stop() {
    {
      std::lock_guard lock(state_mutex_);
      if (stop_requested_) return;
      stop_requested_ = true;
    }
    asio::post(acceptor_strand_, [this] { begin_stop(); });
  }

  // For the connections.
  class Connection;
  HttpHandler& handler() { return handler_; }
  const HttpServerOptions& options() const { return options_; }
  asio::thread_pool& workers() { return workers_; }
  const std::shared_ptr<Life>& life() const { return life_; }
  bool stopping() const { return stopping_.load(); }
  const std::atomic<bool>& stopping_flag() const { return stopping_; }
  void forget(std::list<std::weak_ptr<Connection>>::iterator place) {
    std::lock_guard lock(connections_mutex_);
    if (destroying_) return;
    connections_.erase(place);
    if (stopping_ && connections_.empty()) io_.stop();
  }

 private:
  void run() {
    // A handler never throws; should one, the others go on.
    while (true) {
      try {
        io_.run();
        return;
      } catch (...) {
      }
    }
  }

  void accept();
  void on_accept(const boost::system::error_code& error, tcp::socket socket);

  // On the acceptor's strand.
  void begin_stop();

  HttpHandler& handler_;
  const HttpServerOptions options_;
  const std::shared_ptr<Life> life_ = std::make_shared<Life>();
  // Before io_, so that connections destroyed with it can still leave the list.
  std::mutex connections_mutex_;
  std::list<std::weak_ptr<Connection>> connections_;
  bool destroying_ = false;
  asio::io_context io_;
  asio::strand<asio::io_context::executor_type> acceptor_strand_;
  tcp::acceptor acceptor_;
  asio::steady_timer accept_pause_{acceptor_strand_};
  asio::steady_timer grace_timer_;
  asio::thread_pool workers_;
  int port_ = 0;
  std::atomic<bool> stopping_ = false;
  bool accept_failed_ = false;
  std::mutex state_mutex_;
  bool stop_requested_ = false;
};

// One connection: reads a request, has it judged and handled, writes its
// answer through one of its writers (answer_writers.h), and reads the next.
// Everything runs on its strand, except the handler's work and a file's
// reads, which run on the workers and post back.
class HttpServer::Impl::Connection final : public std::enable_shared_from_this<Connection>, private AnswerOutlet {
 public:
  Connection(Impl& server, tcp::socket socket)
      : server_(server),
        stream_(std::move(socket)),
        buffer_(kMaxRequestHead),
        whole_(*this, stream_.get_executor(), server.options().idle_deadline),
        file_(*this, stream_.get_executor(), server.workers(), server.options().idle_deadline),
        events_(*this, stream_.get_executor(), server.options().idle_deadline) {}

  ~Connection() { server_.forget(place_); }

  void start(std::list<std::weak_ptr<Connection>>::iterator place) {
    place_ = place;
    asio::dispatch(stream_.get_executor(), [self = shared_from_this()] { self->read_head(); });
  }

  // Lets go of a connection waiting for its answer. REQUIRES: the server's
  // threads have ended.
  void release() { self_hold_.reset(); }

  // Posted by stop(): a connection that is reading ends now, and so does one
  // whose request still waits for a worker (the request is dropped); an
  // event stream ends with its last chunk; one whose answer is being made
  // or written ends after it.
  void stop() {
    asio::dispatch(stream_.get_executor(), [self = shared_from_this()] {
      self->stopping_ = true;
      switch (self->phase_) {
        case Phase::kReading:
          return self->close();
        case Phase::kHandling:
          if (self->drop_queued_turn()) self->close();
          return;
        case Phase::kStreaming:
          return self->events_.finish();
        case Phase::kWriting:
        case Phase::kClosed:
          return;
      }
    });
  }

 private:
  enum class Phase { kReading, kHandling, kWriting, kStreaming, kClosed };
  // A request's turn on a worker: whichever comes first of the worker
  // taking it and a stop dropping it holds.
  enum class Turn { kQueued, kTaken, kDropped };

  // Runs `work` on the connection's strand, from any thread at any time (an
  // answer, an event stream's wake-up), while the server and the connection
  // exist; else drops it. Holds no executor beyond the call.
  template <class Work>
  static void post_to(const std::weak_ptr<Connection>& weak, Life& life, Work work) {
    std::lock_guard lock(life.mutex);
    if (!life.alive) return;
    const std::shared_ptr<Connection> self = weak.lock();
    if (!self) return;
    asio::post(self->stream_.get_executor(),
               [self, work = std::move(work)]() mutable { work(*self); });
  }

  std::string_view buffered() const {
    const auto data = buffer_.data();
    return {static_cast<const char*>(data.data()), data.size()};
  }

  // --- the head ---

  void read_head() {
    phase_ = Phase::kReading;
    if (stopping_) return close();
    if (buffer_.size() > 0 && !head_started_) {
      head_started_ = true;
      head_deadline_ = Clock::now() + server_.options().head_deadline;
    }
    const HeadScan scan = scanner_.scan(buffered());
    is_head_ = buffered().starts_with("HEAD ");
    switch (scan.state) {
      case HeadScan::State::kRefused:
        return refuse(scan.status);
      case HeadScan::State::kComplete:
        return parse_head(scan.length);
      case HeadScan::State::kIncomplete:
        break;
    }
    if (head_started_) {
      stream_.expires_at(head_deadline_);
    } else {
      stream_.expires_after(server_.options().idle_deadline);
    }
    read_more([](Connection& self) { self.read_head(); });
  }

  // Reads more into the buffer, never past its bound, then calls `then`; a
  // read that fails or passes its deadline ends the connection.
  template <class Then>
  void read_more(Then then) {
    const std::size_t room = kMaxRequestHead - buffer_.size();
    stream_.async_read_some(buffer_.prepare(std::min(room, kReadStep)),
                            [self = shared_from_this(), then](const beast::error_code& error, std::size_t length) {
                              if (error) return self->close();
                              self->buffer_.commit(length);
                              then(*self);
                            });
  }

  void parse_head(std::size_t length) {
    parser_.emplace();
    parser_->eager(false);
    parser_->header_limit(static_cast<std::uint32_t>(kMaxRequestHead));
    parser_->body_limit(boost::none);  // bounded here, by the verdict
    parser_->on_chunk_header(chunk_header_check_);
    chunk_seen_ = false;
    beast::error_code error;
    const std::size_t parsed = parser_->put(asio::buffer(buffered().data(), length), error);
    if (error || parsed != length || !parser_->is_header_done()) return refuse(400);
    buffer_.consume(length);
    scanner_.reset();
    head_started_ = false;

    const auto& message = parser_->get();
    request_ = HttpRequest();
    request_.method = std::string(message.method_string());
    request_.target = std::string(message.target());
    for (const auto& field : message) {
      request_.headers.push_back({std::string(field.name_string()), std::string(field.value())});
    }
    is_head_ = request_.method == "HEAD";
    keep_alive_ = parser_->keep_alive();
    // "close" anywhere ends the connection; Beast keeps an HTTP/1.0 one open
    // when "keep-alive" is listed too.
    for (const std::string& value : request_.values("Connection")) {
      if (http::token_list(value).exists("close")) keep_alive_ = false;
    }
    http10_ = message.version() == 10;

    try {
      verdict_ = server_.handler().judge(request_);
    } catch (...) {
      verdict_ = HeadVerdict{.refusal = own_answer(500), .take_body = false, .body_limit = 0};
      verdict_.refusal->body = std::string("Internal error");
    }
    if (verdict_.refusal) {
      HttpResponse refusal = std::move(*verdict_.refusal);
      refusal.close = true;
      return write_answer(std::move(refusal));
    }
    if (parser_->is_done()) return hand_on();
    if (const auto length = parser_->content_length(); length && *length > verdict_.body_limit) {
      return refuse(verdict_.take_body ? 413 : 400);
    }
    dropped_ = 0;
    body_deadline_ = Clock::now() + server_.options().head_deadline;
    const bool expects_continue = http::token_list(message[http::field::expect]).exists("100-continue") && !http10_;
    if (expects_continue && !verdict_.take_body) {
      // A body that would only be dropped is not asked for: the request is
      // answered without it, and the connection ends.
      keep_alive_ = false;
      return hand_on();
    }
    if (expects_continue) {
      phase_ = Phase::kWriting;
      return whole_.write("HTTP/1.1 100 Continue\r\n\r\n", std::string(), [this] { read_body(); });
    }
    read_body();
  }

  // --- the body ---

  void read_body() {
    phase_ = Phase::kReading;
    if (stopping_) return close();
    while (buffer_.size() > 0) {
      beast::error_code error;
      put_view_ = buffered();
      const std::size_t used = parser_->put(buffer_.data(), error);
      buffer_.consume(used);
      if (error == http::error::need_more) break;
      if (error) return refuse(error == http::error::body_limit ? 413 : 400);
      std::string& body = parser_->get().body();
      if (verdict_.take_body) {
        if (body.size() > verdict_.body_limit) return refuse(413);
      } else {
        // Counted as sent, chunk sizes and extensions too.
        dropped_ += used;
        body.clear();
        if (dropped_ > verdict_.body_limit) return refuse(400);
      }
      if (parser_->is_done()) return finish_body();
      if (used == 0) break;
    }
    // A chunk's line (or the trailer) that fills the whole buffer.
    if (buffer_.size() >= kMaxRequestHead) return refuse(400);
    if (verdict_.take_body) {
      stream_.expires_after(server_.options().idle_deadline);
    } else {
      stream_.expires_at(body_deadline_);
    }
    read_more([](Connection& self) { self.read_body(); });
  }

  // Beast joins an obs-fold in a trailer into the value before it; the last
  // chunk's bytes are all in the buffer when it calls this (it reads them
  // whole), from the start of the put.
  bool check_chunk_header(std::uint64_t size) {
    if (size != 0) {
      chunk_seen_ = true;
      return true;
    }
    std::string_view last_chunk = put_view_;
    if (chunk_seen_) last_chunk.remove_prefix(std::min<std::size_t>(2, last_chunk.size()));  // the CRLF ending the data
    return !has_folded_line(trailer_lines(last_chunk));
  }

  void finish_body() {
    if (verdict_.take_body) request_.body = std::move(parser_->get().body());
    hand_on();
  }

  // --- handling ---

  void hand_on() {
    phase_ = Phase::kHandling;
    parser_.reset();
    // Nothing else holds the connection while a command runs; the answer,
    // the connection's end, or the server's end lets it go.
    self_hold_ = shared_from_this();
    // An answer given while a quick handle still runs on this thread is
    // written once it returns, without a turn through the strand's queue.
    struct Answering {
      std::mutex mutex;
      bool answered = false;
      std::optional<std::thread::id> inline_thread;
      std::optional<HttpResponse> inline_answer;
    };
    auto answering = std::make_shared<Answering>();
    HttpAnswer answer = [weak = weak_from_this(), answering, life = server_.life()](HttpResponse response) {
      {
        std::lock_guard lock(answering->mutex);
        if (answering->answered) return;
        answering->answered = true;
        if (answering->inline_thread == std::this_thread::get_id()) {
          answering->inline_answer = std::move(response);
          return;
        }
      }
      post_to(weak, *life, [response = std::move(response)](Connection& self) mutable {
        self.write_answer(std::move(response));
      });
    };
    // A quick request is handled on this thread, unless its body has to be
    // inflated first, which can take seconds: the worker decodes it.
    const bool handle_here = verdict_.quick && request_.values("Content-Encoding").empty();
    turn_ = handle_here ? Turn::kTaken : Turn::kQueued;
    auto handle = [self = shared_from_this(), request = std::move(request_), answer, decode = verdict_.take_body,
                   limit = verdict_.body_limit, handle_here, fd = stream_.socket().native_handle()]() mutable {
      if (!handle_here) {
        // Dropped by a stop: the connection is closed already.
        if (!self->take_turn()) return;
        // Taken, the connection stays open until the answer, so `fd` is
        // still its socket. A client gone while the request waited is not
        // served: it would only delay the others.
        if (client_gone(fd)) return post_to(self, *self->server_.life(), [](Connection& gone) { gone.close(); });
      }
      try {
        if (decode) {
          DecodedBody decoded = decode_request_body(request.values("Content-Encoding"), std::move(request.body),
                                                    limit, &self->server_.stopping_flag());
          if (decoded.refusal != 0) return answer(own_answer(decoded.refusal));
          request.body = std::move(decoded.bytes);
        }
        self->server_.handler().handle(std::move(request), answer);
      } catch (...) {
        HttpResponse failed = own_answer(500);
        failed.body = std::string("Internal error");
        failed.close = false;
        answer(std::move(failed));
      }
    };
    if (!handle_here) return asio::post(server_.workers(), std::move(handle));
    {
      std::lock_guard lock(answering->mutex);
      answering->inline_thread = std::this_thread::get_id();
    }
    handle();
    std::optional<HttpResponse> given;
    {
      std::lock_guard lock(answering->mutex);
      answering->inline_thread.reset();
      given = std::move(answering->inline_answer);
    }
    if (given) write_answer(std::move(*given));
  }

  // On a worker, first thing: whether the request is still to be handled.
  bool take_turn() {
    Turn queued = Turn::kQueued;
    return turn_.compare_exchange_strong(queued, Turn::kTaken);
  }

  // At a stop: whether the request was still waiting for a worker, which
  // will now never handle it.
  bool drop_queued_turn() {
    Turn queued = Turn::kQueued;
    return turn_.compare_exchange_strong(queued, Turn::kDropped);
  }

  // --- writing ---

  void refuse(int status) { write_answer(own_answer(status)); }

  void write_answer(HttpResponse response) {
    const std::shared_ptr<Connection> keep = std::move(self_hold_);
    if (phase_ == Phase::kClosed) return;
    phase_ = Phase::kWriting;
    close_after_ = response.close || !keep_alive_ || stopping_ || server_.stopping();
    const bool events = std::holds_alternative<EventStreamBody>(response.body);
    std::string head = status_line(response.status);
    for (const HttpHeader& header : response.headers) head += fmt::format("{}: {}\r\n", header.name, header.value);
    if (!response.has_header("Accept-Ranges")) head += "Accept-Ranges: none\r\n";
    if (events) {
      head += "Transfer-Encoding: chunked\r\n";
    } else {
      head += fmt::format("Content-Length: {}\r\n", response.body_length());
    }
    if (close_after_) {
      head += "Connection: close\r\n";
    } else if (http10_) {
      head += "Connection: keep-alive\r\n";
    }
    head += "\r\n";
    const auto then = [this] { written(); };
    if (auto* stream_body = std::get_if<EventStreamBody>(&response.body)) {
      if (is_head_ || !stream_body->stream) {
        if (stream_body->on_end) stream_body->on_end();
        return whole_.write(std::move(head), std::string(), then);
      }
      phase_ = Phase::kStreaming;
      events_.write(std::move(head), std::move(*stream_body));
      if (stopping_) events_.finish();
      return;
    }
    if (is_head_) return whole_.write(std::move(head), std::string(), then);
    if (auto* text = std::get_if<std::string>(&response.body)) {
      return whole_.write(std::move(head), std::move(*text), then);
    }
    if (const auto* bytes = std::get_if<StaticBody>(&response.body)) return whole_.write(std::move(head), *bytes, then);
    file_.write(std::move(head), std::get<FileBody>(std::move(response.body)));
  }

  // --- the outlet of the writers ---

  tcp::socket& socket() override { return stream_.socket(); }

  std::shared_ptr<void> hold() override { return shared_from_this(); }

  std::function<void()> waker(std::function<void()> step) override {
    return [weak = weak_from_this(), life = server_.life(), step = std::move(step)] {
      post_to(weak, *life, [step](Connection&) { step(); });
    };
  }

  void written() override {
    if (close_after_) return close();
    read_head();
  }

  void close() override {
    const std::shared_ptr<Connection> keep = std::move(self_hold_);
    if (phase_ == Phase::kClosed) return;
    phase_ = Phase::kClosed;
    whole_.close();
    file_.close();
    events_.close();
    boost::system::error_code ignored;
    stream_.socket().shutdown(tcp::socket::shutdown_send, ignored);
    stream_.socket().close(ignored);
  }

  Impl& server_;
  std::shared_ptr<Connection> self_hold_;
  beast::tcp_stream stream_;
  beast::flat_buffer buffer_;
  std::list<std::weak_ptr<Connection>>::iterator place_;
  Phase phase_ = Phase::kReading;
  bool stopping_ = false;

  RequestHeadScanner scanner_;
  bool head_started_ = false;
  Clock::time_point head_deadline_;

  std::optional<Parser> parser_;
  std::string_view put_view_;
  bool chunk_seen_ = false;
  std::function<void(std::uint64_t, beast::string_view, beast::error_code&)> chunk_header_check_ =
      [this](std::uint64_t size, beast::string_view, beast::error_code& error) {
        if (!check_chunk_header(size)) error = http::error::bad_field;
      };
  HttpRequest request_;
  HeadVerdict verdict_;
  std::uint64_t dropped_ = 0;
  Clock::time_point body_deadline_;
  bool is_head_ = false;
  bool keep_alive_ = true;
  bool http10_ = false;
  std::atomic<Turn> turn_ = Turn::kTaken;

  bool close_after_ = false;
  WholeWriter whole_;
  FileWriter file_;
  EventWriter events_;
};

HttpServer::Impl::~Impl() {
  {
    std::lock_guard lock(life_->mutex);
    life_->alive = false;
  }
  // Work still queued is dropped (with the pool, below), and with it its
  // answer: only what a worker runs already is waited for.
  workers_.stop();
  workers_.join();
  std::vector<std::shared_ptr<Connection>> held;
  {
    std::lock_guard lock(connections_mutex_);
    for (const std::weak_ptr<Connection>& weak : connections_) {
      if (auto connection = weak.lock()) held.push_back(std::move(connection));
    }
  }
  for (const auto& connection : held) connection->release();
  held.clear();
  std::lock_guard lock(connections_mutex_);
  destroying_ = true;
}

void HttpServer::Impl::accept() {
  if (stopping_) return;
  acceptor_.async_accept(asio::make_strand(io_), asio::bind_executor(acceptor_strand_,
                                                                     [this](const boost::system::error_code& error,
                                                                            tcp::socket socket) {
                                                                       on_accept(error, std::move(socket));
                                                                     }));
}

void HttpServer::Impl::on_accept(const boost::system::error_code& error, tcp::socket socket) {
  if (stopping_ || error == asio::error::operation_aborted) return;
  if (error) {
    if (is_transient_accept_error(error)) {
      // Out of descriptors, say: try again shortly, as connections end.
      accept_pause_.expires_after(std::chrono::milliseconds(50));
      accept_pause_.async_wait([this](const boost::system::error_code& waited) {
        if (!waited) accept();
      });
      return;
    }
    accept_failed_ = true;
    return begin_stop();
  }
  set_close_on_exec(socket.native_handle());
  boost::system::error_code ignored;
  socket.set_option(tcp::no_delay(true), ignored);
  if (options_.send_buffer) socket.set_option(asio::socket_base::send_buffer_size(*options_.send_buffer), ignored);
  auto connection = std::make_shared<Connection>(*this, std::move(socket));
  std::list<std::weak_ptr<Connection>>::iterator place;
  {
    std::lock_guard lock(connections_mutex_);
    place = connections_.insert(connections_.end(), connection);
  }
  connection->start(place);
  accept();
}

void HttpServer::Impl::begin_stop() {
  stopping_ = true;
  boost::system::error_code ignored;
  acceptor_.close(ignored);
  accept_pause_.cancel();
  std::vector<std::shared_ptr<Connection>> open;
  {
    std::lock_guard lock(connections_mutex_);
    for (const std::weak_ptr<Connection>& weak : connections_) {
      if (auto connection = weak.lock()) open.push_back(std::move(connection));
    }
    if (connections_.empty()) io_.stop();
  }
  for (const auto& connection : open) connection->stop();
  open.clear();
  grace_timer_.expires_after(options_.stop_grace);
  grace_timer_.async_wait([this](const boost::system::error_code&) { io_.stop(); });
}

HttpServer::HttpServer(HttpHandler& handler, HttpServerOptions options)
    : impl_(std::make_unique<Impl>(handler, options)) {}

HttpServer::~HttpServer() = default;

Result<int> HttpServer::bind(int port) { return impl_->bind(port); }

int HttpServer::port() const { return impl_->port(); }

Status HttpServer::serve() { return impl_->serve(); }

void HttpServer::stop() { impl_->stop(); }

}  // namespace velmaris::shell::web
