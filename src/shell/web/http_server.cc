#include "shell/web/http_server.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <boost/asio/bind_executor.hpp>
#include <boost/asio/dispatch.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <boost/asio/thread_pool.hpp>
#include <boost/asio/write.hpp>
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

#include "shell/web/content_coding.h"
#include "shell/web/request_head.h"

namespace velmaris::shell::web {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;
using Clock = std::chrono::steady_clock;

using Parser = http::request_parser<http::string_body>;

// The most read from a socket at once.
constexpr std::size_t kReadStep = 16 * 1024;
// The most of a file read for one write.
constexpr std::size_t kFileStep = 256 * 1024;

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

std::string chunk(std::string_view data) { return fmt::format("{:x}\r\n{}\r\n", data.size(), data); }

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
// answer, and reads the next. Everything runs on its strand, except the
// handler's work and a file's reads, which run on the workers and post back.
class HttpServer::Impl::Connection : public std::enable_shared_from_this<Connection> {
 public:
  Connection(Impl& server, tcp::socket socket)
      : server_(server),
        stream_(std::move(socket)),
        buffer_(kMaxRequestHead),
        event_timer_(stream_.get_executor()),
        file_timer_(stream_.get_executor()) {}

  ~Connection() {
    end_event_stream();
    server_.forget(place_);
  }

  void start(std::list<std::weak_ptr<Connection>>::iterator place) {
    place_ = place;
    asio::dispatch(stream_.get_executor(), [self = shared_from_this()] { self->read_head(); });
  }

  // Lets go of a connection waiting for its answer. REQUIRES: the server's
  // threads have ended.
  void release() { self_hold_.reset(); }

  // Posted by stop(): a connection that is reading or streaming events ends
  // now; one whose answer is being made or written ends after it.
  void stop() {
    asio::dispatch(stream_.get_executor(), [self = shared_from_this()] {
      self->stopping_ = true;
      if (self->phase_ == Phase::kReading || self->phase_ == Phase::kStreaming) self->close();
    });
  }

 private:
  enum class Phase { kReading, kHandling, kWriting, kStreaming, kClosed };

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
      static const std::string kContinue = "HTTP/1.1 100 Continue\r\n\r\n";
      stream_.expires_after(server_.options().idle_deadline);
      return asio::async_write(stream_, asio::buffer(kContinue),
                               [self = shared_from_this()](const beast::error_code& error, std::size_t) {
                                 if (error) return self->close();
                                 self->read_body();
                               });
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
    auto handle = [self = shared_from_this(), request = std::move(request_), answer, decode = verdict_.take_body,
                   limit = verdict_.body_limit]() mutable {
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
    head_text_ = std::move(head);
    if (events) {
      auto& stream_body = std::get<EventStreamBody>(response.body);
      on_event_end_ = std::move(stream_body.on_end);
      if (is_head_ || !stream_body.stream) {
        end_event_stream();
        return send(asio::buffer(head_text_), [](Connection& self) { self.next_request(); });
      }
      events_ = std::move(stream_body.stream);
      heartbeat_ = stream_body.heartbeat;
      head_text_ += chunk(": connected\n\n");
      return send(asio::buffer(head_text_), [](Connection& self) {
        self.phase_ = Phase::kStreaming;
        if (self.stopping_) return self.close();
        self.event_step();
      });
    }
    if (is_head_) return send(asio::buffer(head_text_), [](Connection& self) { self.next_request(); });
    if (auto* text = std::get_if<std::string>(&response.body)) {
      body_text_ = std::move(*text);
      return send(std::array<asio::const_buffer, 2>{asio::buffer(head_text_), asio::buffer(body_text_)},
                  [](Connection& self) { self.next_request(); });
    }
    if (const auto* bytes = std::get_if<StaticBody>(&response.body)) {
      return send(std::array<asio::const_buffer, 2>{asio::buffer(head_text_),
                                                    asio::buffer(bytes->bytes.data(), bytes->bytes.size())},
                  [](Connection& self) { self.next_request(); });
    }
    file_ = std::get<FileBody>(std::move(response.body));
    send_file_after_head();
  }

  // Writes `buffers` within the idle deadline, then calls `then` (on the
  // strand); a failed write ends the connection.
  template <class Buffers, class Then>
  void send(const Buffers& buffers, Then then) {
    stream_.expires_after(server_.options().idle_deadline);
    asio::async_write(stream_, buffers,
                      [self = shared_from_this(), then](const beast::error_code& error, std::size_t) {
                        if (error) return self->close();
                        then(*self);
                      });
  }

  void next_request() {
    body_text_.clear();
    head_text_.clear();
    if (close_after_) return close();
    read_head();
  }

  // A file's bytes, read on a worker one step ahead of the writes: while one
  // buffer goes out from the strand, the next is filled. At most one read
  // and one write are under way, each on its own buffer.
  void send_file_after_head() {
    file_unsent_ = file_.length;
    file_progress_ = Clock::now();
    file_deadline();
    file_writing_ = true;
    send(asio::buffer(head_text_), [](Connection& self) {
      self.file_writing_ = false;
      self.file_step();
    });
    read_file_ahead();
  }

  void file_step() {
    if (file_unsent_ == 0) {
      file_timer_.cancel();
      file_ = FileBody();
      return next_request();
    }
    if (!file_writing_ && file_ready_) {
      const FileChunk ready = *file_ready_;
      file_ready_.reset();
      file_writing_ = true;
      // Straight to the socket: the stream's own deadline would be set again
      // for each of the many writes a part takes; file_deadline watches them.
      asio::async_write(stream_.socket(), asio::buffer(file_buffers_[ready.index].data(), ready.length),
                        [self = shared_from_this(), ready](const beast::error_code& error, std::size_t) {
                          if (error) return self->close();
                          self->file_writing_ = false;
                          self->file_unsent_ -= ready.length;
                          self->file_progress_ = Clock::now();
                          self->file_step();
                        });
    }
    read_file_ahead();
  }

  // Ends the connection when nothing more of the file went out within the
  // idle deadline of the last part that did (file_progress_).
  void file_deadline() {
    file_timer_.expires_at(file_progress_ + server_.options().idle_deadline);
    file_timer_.async_wait([self = shared_from_this()](const beast::error_code& error) {
      if (error || self->phase_ == Phase::kClosed || self->file_unsent_ == 0) return;
      if (Clock::now() >= self->file_progress_ + self->server_.options().idle_deadline) return self->close();
      self->file_deadline();
    });
  }

  void read_file_ahead() {
    if (file_reading_ || file_ready_ || file_.length == 0) return;
    const std::size_t index = file_fill_;
    const std::size_t wanted = static_cast<std::size_t>(std::min<std::uint64_t>(file_.length, kFileStep));
    file_buffers_[index].resize(wanted);
    // What the page cache holds is read here at once; only a read that would
    // wait for the drive goes to a worker, so that a slow drive holds no
    // I/O thread.
    iovec into{file_buffers_[index].data(), wanted};
    ssize_t cached = 0;
    do {
      cached = ::preadv2(file_.file->fd(), &into, 1, static_cast<off_t>(file_.first), RWF_NOWAIT);
    } while (cached < 0 && errno == EINTR);
    if (cached > 0) return file_read(index, cached);
    file_reading_ = true;
    asio::post(server_.workers(), [self = shared_from_this(), index, wanted, offset = file_.first] {
      ssize_t got = 0;
      do {
        got = ::pread(self->file_.file->fd(), self->file_buffers_[index].data(), wanted, static_cast<off_t>(offset));
      } while (got < 0 && errno == EINTR);
      asio::post(self->stream_.get_executor(), [self, index, got] {
        self->file_reading_ = false;
        if (self->phase_ == Phase::kClosed) return;
        self->file_read(index, got);
      });
    });
  }

  // `got` bytes were read into file_buffers_[index], or the read failed.
  void file_read(std::size_t index, ssize_t got) {
    // A file that shrank or cannot be read: the answer ends short, which
    // the client sees as an incomplete body.
    if (got <= 0) return close();
    const auto length = static_cast<std::size_t>(got);
    file_.first += length;
    file_.length -= length;
    file_ready_ = FileChunk{index, length};
    file_fill_ ^= 1;
    file_step();
  }

  // --- event streams ---

  // Runs whenever something may be due: frames queued, the stream closed, a
  // heartbeat's time, a write done.
  void event_step() {
    if (phase_ != Phase::kStreaming || event_writing_) return;
    std::optional<std::vector<EventFrame>> frames = events_->take();
    if (!frames) {
      end_event_stream();
      close_after_ = true;
      return write_events("0\r\n\r\n", /*last=*/true);
    }
    if (!frames->empty()) {
      std::string joined;
      for (const EventFrame& frame : *frames) joined += *frame;
      heartbeat_due_ = false;
      return write_events(chunk(joined), false);
    }
    if (heartbeat_due_) {
      heartbeat_due_ = false;
      return write_events(chunk(":\n\n"), false);
    }
    if (!heartbeat_armed_) {
      heartbeat_armed_ = true;
      event_timer_.expires_after(heartbeat_);
      event_timer_.async_wait([self = shared_from_this()](const beast::error_code& error) {
        self->heartbeat_armed_ = false;
        if (!error) self->heartbeat_due_ = true;
        self->event_step();
      });
    }
    events_->on_ready([weak = weak_from_this(), life = server_.life()] {
      post_to(weak, *life, [](Connection& self) { self.event_step(); });
    });
  }

  void write_events(std::string bytes, bool last) {
    event_writing_ = true;
    event_text_ = std::move(bytes);
    send(asio::buffer(event_text_), [last](Connection& self) {
      self.event_writing_ = false;
      if (last) return self.close();
      self.event_step();
    });
  }

  void end_event_stream() {
    if (events_) events_->on_ready([] {});
    events_.reset();
    if (on_event_end_) std::exchange(on_event_end_, nullptr)();
  }

  void close() {
    const std::shared_ptr<Connection> keep = std::move(self_hold_);
    if (phase_ == Phase::kClosed) return;
    phase_ = Phase::kClosed;
    end_event_stream();
    boost::system::error_code ignored;
    event_timer_.cancel();
    file_timer_.cancel();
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

  bool close_after_ = false;
  std::string head_text_;
  std::string body_text_;
  // What of the file is still to be read (file_), and to be sent.
  FileBody file_;
  std::uint64_t file_unsent_ = 0;
  Clock::time_point file_progress_;  // when the last part went out (or the head)
  struct FileChunk {
    std::size_t index = 0;
    std::size_t length = 0;
  };
  std::array<std::vector<char>, 2> file_buffers_;
  std::size_t file_fill_ = 0;            // the buffer the next read fills
  std::optional<FileChunk> file_ready_;  // read, not yet being written
  bool file_reading_ = false;
  bool file_writing_ = false;

  std::shared_ptr<EventStream> events_;
  std::function<void()> on_event_end_;
  std::chrono::milliseconds heartbeat_{15000};
  asio::steady_timer event_timer_;
  asio::steady_timer file_timer_;
  bool heartbeat_armed_ = false;
  bool heartbeat_due_ = false;
  bool event_writing_ = false;
  std::string event_text_;
};

HttpServer::Impl::~Impl() {
  {
    std::lock_guard lock(life_->mutex);
    life_->alive = false;
  }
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
