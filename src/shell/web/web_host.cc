#include "shell/web/web_host.h"

#include <fmt/format.h>
#include <httplib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <mutex>
#include <utility>
#include <vector>

#include "shell/invoke_key.h"
#include "shell/plugin_call.h"
#include "shell/web/browser_routes.h"
#include "shell/web/content_coding.h"
#include "shell/web/ipc_body.h"
#include "shell/web/pending_call.h"
#include "shell/web/percent_encoding.h"
#include "shell/web/request_body.h"
#include "shell/web/request_origin.h"
#include "shell/web/request_target.h"
#include "shell/web/response_body.h"

namespace velmaris::shell::web {
namespace {

constexpr std::string_view kIpcPrefix = "/ipc/";
constexpr std::string_view kEventsPath = "/events";
constexpr std::string_view kTestDialogPath = "/test/dialog";
constexpr std::string_view kTestRecordedPath = "/test/recorded";
constexpr std::string_view kTestUpdaterPath = "/test/updater";
constexpr std::string_view kTestScanHoldPath = "/test/scan-hold";
constexpr std::string_view kTestScanReleasePath = "/test/scan-release";
constexpr std::string_view kKeyHeader = "X-Velmaris-Key";

// Every path, so that each request of every method passes our checks.
constexpr const char* kAnyPath = R"([\s\S]*)";

// httplib's own socket options set SO_REUSEPORT, which would let a second
// server bind the same port and share its connections; a port in use must
// fail to bind instead.
void set_listening_socket_options(::socket_t listening) {
  const int yes = 1;
  ::setsockopt(listening, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
}

class LoopbackServer final : public httplib::Server {
 public:
  // httplib listens with a backlog of 5: a burst of connections beyond it
  // waits for the kernel's retransmissions, seconds each. Listening again
  // on the bound socket widens the queue.
  void widen_backlog() { ::listen(svr_sock_, SOMAXCONN); }

  // Closes the listening socket of a server that was bound but never served
  // (serving closes it itself).
  void close_unserved_socket() {
    const ::socket_t listening = svr_sock_.exchange(INVALID_SOCKET);
    if (listening != INVALID_SOCKET) ::close(listening);
  }
};

std::vector<std::string> header_values(const httplib::Request& request, const std::string& name) {
  std::vector<std::string> values;
  const auto [begin, end] = request.headers.equal_range(name);
  for (auto it = begin; it != end; ++it) values.push_back(it->second);
  return values;
}

void answer_text(httplib::Response& response, int status, std::string_view text) {
  send_identity(response, status, std::string(text), kTextType);
}

// Once the server stops, httplib writes no body that a content provider
// holds; this short text is given whole.
void answer_server_stopping(httplib::Response& response) {
  response.status = 503;
  response.set_content("Server stopping", std::string(kTextType));
}

// What httplib's exception handler answers for a handler that threw.
void answer_internal_error(httplib::Response& response) { answer_text(response, 500, "Internal error"); }

DeclaredBody declared_body_of(const httplib::Request& request) {
  return declared_body(header_values(request, "Transfer-Encoding"), header_values(request, "Content-Length"));
}

// The most of a body that a route which takes none reads to drop it, so
// that the connection can carry a next request; past it, the connection
// ends.
constexpr std::size_t kDroppedBodyLimit = 64 * 1024;

// Reads a body that its route does not take and drops it. False when the
// body is malformed or longer than kDroppedBodyLimit: its rest is then
// unread.
bool drop_body(const httplib::ContentReader* reader) {
  if (reader == nullptr) return true;
  std::size_t dropped = 0;
  return (*reader)([&dropped](const char*, std::size_t length) {
    dropped += length;
    return dropped <= kDroppedBodyLimit;
  });
}

// The text of an error answer that httplib made itself, without a body: 414
// for a target too long, 400 for a request line or header it could not
// parse or a method it routes nowhere.
std::string_view own_error_text(int status) { return status == 414 ? "URI Too Long" : "Bad Request"; }

bool write_to(httplib::DataSink& sink, std::string_view text) { return sink.write(text.data(), text.size()); }

// httplib parses a request's Range header before any handler runs and then
// cuts whatever answer it is given to those ranges without checking them
// against the answer's length (declaring the length asked for, not the one
// sent). The host answers ranges itself, for an opened file only
// (send_file); every other answer goes out whole. So the parsed ranges are
// taken away before httplib writes anything. The request is a non-const
// local of httplib's request loop, handed to handlers as const: changing it
// through a cast is defined, and the Range header itself stays.
void take_ranges_from_httplib(const httplib::Request& request) {
  const_cast<httplib::Request&>(request).ranges.clear();
}

}  // namespace

class WebHost::Impl {
 public:
  Impl(std::string invoke_key, DispatchFn dispatch, std::shared_ptr<EventHub> events, WebHostOptions options)
      : invoke_key_(std::move(invoke_key)),
        // httplib 0.11 percent-decodes every header value it receives, so the
        // key sent as it is arrives in this form (a key holding "%4A" would
        // otherwise never match).
        key_header_value_(httplib::detail::decode_url(invoke_key_, false)),
        dispatch_(std::move(dispatch)),
        events_(std::move(events)),
        options_(std::move(options)) {
    if (!options_.plugin_call) options_.plugin_call = reject_unknown_plugin;
    if (!options_.assets) options_.assets = placeholder_page;
    install_routes();
  }

  ~Impl() {
    if (!serve_started_) server_.close_unserved_socket();
  }

  Result<int> bind(int port) {
    const int bound =
        port == 0 ? server_.bind_to_any_port("127.0.0.1") : (server_.bind_to_port("127.0.0.1", port) ? port : -1);
    if (bound <= 0) return Err("Cannot listen on 127.0.0.1:{}", port);
    server_.widen_backlog();
    port_ = bound;
    return bound;
  }

  int port() const { return port_; }

  Status serve() {
    serve_started_ = true;
    const bool clean = server_.listen_after_bind();
    bool stopped = false;
    {
      std::lock_guard lock(state_mutex_);
      listening_ = false;
      stopped = stop_requested_;
    }
    if (!clean && !stopped) {
      return Err("Server on 127.0.0.1:{} stopped: accepting a connection failed", port_);
    }
    return Ok();
  }

  void stop() {
    {
      std::lock_guard lock(state_mutex_);
      stop_requested_ = true;
      close_listening_socket_locked();
    }
    pending_calls_.abandon_all();
    events_->close_all();
  }

 private:
  void install_routes() {
    server_.set_address_family(AF_INET);
    server_.set_socket_options(set_listening_socket_options);
    server_.set_tcp_nodelay(true);
    // httplib calls this on the serving thread once it counts as running,
    // which is the first moment its stop() takes effect.
    server_.new_task_queue = [this]() -> httplib::TaskQueue* {
      {
        std::lock_guard lock(state_mutex_);
        listening_ = true;
        if (stop_requested_) close_listening_socket_locked();
      }
      return new httplib::ThreadPool(options_.worker_threads);  // owned by httplib
    };
    server_.set_exception_handler([](const httplib::Request&, httplib::Response& response, std::exception_ptr) {
      answer_internal_error(response);
    });
    // Both run once the head is read and before any of the body is: the
    // first for every request, the second, earlier, for one that waits for
    // "100 Continue" before it sends its body (and is refused instead).
    server_.set_pre_routing_handler([this](const httplib::Request& request, httplib::Response& response) {
      take_ranges_from_httplib(request);
      declare_accepted_ranges(response, "none");
      return refuse_before_body(request, response) ? httplib::Server::HandlerResponse::Handled
                                                   : httplib::Server::HandlerResponse::Unhandled;
    });
    server_.set_expect_100_continue_handler([this](const httplib::Request& request, httplib::Response& response) {
      take_ranges_from_httplib(request);
      declare_accepted_ranges(response, "none");
      if (!refuse_before_body(request, response)) return 100;
      // httplib gives the length of an answer only once the request is routed.
      response.set_header("Content-Length", std::to_string(response.content_length_));
      return response.status;
    });
    // This handler sees every answer of status 400 or more before it is
    // written; those httplib made itself have no body (each of ours has
    // one). A Range header that httplib cannot parse ("bytes=5-2",
    // "items=0-1", "Bytes=0-1", a number past 63 bits) it answers 416 itself,
    // before either handler above: the request would pass none of our
    // checks, and its unread body would be read as the next request. The
    // request is judged by its head as any other. One without a body is then
    // answered as if httplib had parsed nothing (HTTP has a server ignore a
    // unit it does not know, and lets it ignore any Range; /file/TOKEN reads
    // the header itself). One with a body, which httplib no longer lets us
    // read, is refused 416, its connection ending after the answer.
    // httplib's other errors (a request line or header it cannot parse, a
    // method it routes nowhere, a target too long) leave the rest of the
    // request unread as well, its headers or body: they end the connection
    // too.
    server_.set_error_handler(
        httplib::Server::HandlerWithResponse([this](const httplib::Request& request, httplib::Response& response) {
          if (!response.has_header("Accept-Ranges")) declare_accepted_ranges(response, "none");
          if (!response.body.empty() || response.content_provider_) {
            return httplib::Server::HandlerResponse::Unhandled;
          }
          if (response.status != 416) {
            refuse(request, response, response.status, own_error_text(response.status));
            return httplib::Server::HandlerResponse::Handled;
          }
          take_ranges_from_httplib(request);  // those parsed before the one that failed
          if (refuse_by_head(request, response)) return httplib::Server::HandlerResponse::Handled;
          if (declared_body_of(request) != DeclaredBody::kNone) {
            refuse(request, response, 416, "Range Not Satisfiable");
            return httplib::Server::HandlerResponse::Handled;
          }
          // httplib's exception handler covers its routing only.
          try {
            handle(request, response, nullptr);
          } catch (...) {
            answer_internal_error(response);
          }
          return httplib::Server::HandlerResponse::Handled;
        }));

    auto plain = [this](const httplib::Request& request, httplib::Response& response) {
      handle(request, response, nullptr);
    };
    auto with_body = [this](const httplib::Request& request, httplib::Response& response,
                            const httplib::ContentReader& reader) { handle(request, response, &reader); };
    server_.Get(kAnyPath, plain);
    server_.Options(kAnyPath, plain);
    server_.Post(kAnyPath, with_body);
    server_.Put(kAnyPath, with_body);
    server_.Patch(kAnyPath, with_body);
    server_.Delete(kAnyPath, with_body);
  }

  bool stopping() {
    std::lock_guard lock(state_mutex_);
    return stop_requested_;
  }

  // REQUIRES: state_mutex_ held.
  void close_listening_socket_locked() {
    if (listening_ && !socket_closed_) {
      socket_closed_ = true;
      server_.stop();
    }
  }

  // Where a route takes the run's key, if it takes one.
  enum class KeyPlace { kNone, kHeader, kQuery };

  KeyPlace key_place(std::string_view path) const {
    if (path.starts_with(kIpcPrefix)) return KeyPlace::kHeader;
    if (path == kEventsPath) return KeyPlace::kQuery;
    if (is_test_route(path)) return KeyPlace::kHeader;
    if (path.starts_with(kBrowsePrefix) && options_.picker_file_system != nullptr) return KeyPlace::kHeader;
    if (path == kOpenedFileAddressPath && options_.browser_opener != nullptr) return KeyPlace::kHeader;
    return KeyPlace::kNone;
  }

  // True for a GET or HEAD of an opened file's address. Its tab is
  // sandboxed, so the media a browser plays there is asked for from an opaque
  // origin; the token in the address is the only grant.
  bool reads_opened_file(const httplib::Request& request) const {
    return options_.browser_opener != nullptr && (request.method == "GET" || request.method == "HEAD") &&
           target_path(request.target).starts_with(kOpenedFilePrefix);
  }

  // Judges a request by its head alone (Host and Origin, then the key of a
  // route that takes one), before httplib reads any of its body. A refused
  // request is answered 403 or 401 here and its connection closed after the
  // answer, so that a body sent without end holds no worker and no unread
  // body is taken for the next request. True when refused.
  bool refuse_by_head(const httplib::Request& request, httplib::Response& response) const {
    const OpaqueOrigin opaque = reads_opened_file(request) ? OpaqueOrigin::kAdmitted : OpaqueOrigin::kRefused;
    if (!is_own_origin_request(header_values(request, "Host"), header_values(request, "Origin"), port_, opaque)) {
      refuse(request, response, 403, "Forbidden");
      return true;
    }
    bool admitted = true;
    switch (key_place(target_path(request.target))) {
      case KeyPlace::kNone:
        break;
      case KeyPlace::kHeader: {
        const std::vector<std::string> keys = header_values(request, std::string(kKeyHeader));
        admitted = keys.size() == 1 && keys_equal(keys.front(), key_header_value_);
        break;
      }
      case KeyPlace::kQuery: {
        const std::optional<std::string> key = query_value(request.target, "key");
        admitted = key && keys_equal(*key, invoke_key_);
        break;
      }
    }
    if (!admitted) refuse(request, response, 401, "Unauthorized");
    return !admitted;
  }

  // refuse_by_head, then the body the head declares: one that httplib
  // leaves unread (for a method whose handler takes none), or whose end is
  // not known for sure, is refused 400 and its connection closed. True when
  // refused.
  bool refuse_before_body(const httplib::Request& request, httplib::Response& response) const {
    if (refuse_by_head(request, response)) return true;
    const DeclaredBody body = declared_body_of(request);
    if (body == DeclaredBody::kNone || (body == DeclaredBody::kFramed && body_read_by_httplib(request.method))) {
      return false;
    }
    refuse(request, response, 400, "Bad Request");
    return true;
  }

  // Answers `text` and ends the connection after the answer, reading none of
  // the request's body. httplib ends a connection only where a content
  // provider returns false (a "Connection: close" that a handler puts into
  // the request is not looked at again), and it asks no provider for a
  // HEAD's answer. So a HEAD is handed back to httplib as the GET it
  // mirrors, with a provider that writes none of the body: the answer's
  // head is the HEAD's, and the connection ends after it. The request is
  // httplib's non-const local, as for take_ranges_from_httplib.
  static void refuse(const httplib::Request& request, httplib::Response& response, int status, std::string_view text) {
    const bool head = request.method == "HEAD";
    send_identity_and_close(response, status, text, kTextType, head ? SentBody::kNone : SentBody::kWhole);
    if (head) const_cast<httplib::Request&>(request).method = "GET";
    // httplib says it itself when the client did.
    if (request.get_header_value("Connection") != "close") response.set_header("Connection", "close");
  }

  // Only requests that refuse_before_body admitted get here: one with a
  // body has a method whose body httplib leaves to us, through `reader`. The
  // routes that take a body read it; the others drop it (drop_body), so that
  // no unread body is taken for the next request on the connection. A body
  // that cannot be read to its end is refused 400 and its connection closed.
  void handle(const httplib::Request& request, httplib::Response& response, const httplib::ContentReader* reader) {
    // A request whose head announces no body has none; httplib would read
    // one to the end of the connection.
    if (declared_body_of(request) == DeclaredBody::kNone) reader = nullptr;
    auto read_body = [reader](std::string& body) {
      return reader == nullptr || (*reader)([&body](const char* data, std::size_t length) {
               body.append(data, length);
               return true;
             });
    };
    const bool reading = request.method == "GET" || request.method == "HEAD";

    const std::string_view path = target_path(request.target);
    const bool takes_body = request.method == "POST" && (path.starts_with(kIpcPrefix) || queue_action(path) != nullptr);
    if (!takes_body && !drop_body(reader)) return refuse(request, response, 400, "Bad Request");

    if (path.starts_with(kIpcPrefix)) {
      if (request.method != "POST") return answer_text(response, 405, "Method Not Allowed");
      std::string body;
      if (!read_body(body)) return refuse(request, response, 400, "Bad Request");
      ipc::IpcArgs args = ipc_args_from_body(request.get_header_value("Content-Type"), std::move(body));
      return serve_ipc(percent_decode(path.substr(kIpcPrefix.size())), std::move(args), response);
    }

    if (path == kEventsPath) {
      if (request.method != "GET") return answer_text(response, 405, "Method Not Allowed");
      return serve_events(response);
    }

    if (const std::function<void()>* action = scan_hold_action(path)) {
      if (request.method != "POST") return answer_text(response, 405, "Method Not Allowed");
      (*action)();
      response.status = 200;
      return response.set_content("null", "application/json");
    }

    if (path == kTestRecordedPath && options_.test_routes.recorded_calls) {
      if (request.method != "GET") return answer_text(response, 405, "Method Not Allowed");
      return send_identity(response, 200, options_.test_routes.recorded_calls(), "application/json");
    }

    if (const std::function<Status(std::string)>* queue = queue_action(path)) {
      if (request.method != "POST") return answer_text(response, 405, "Method Not Allowed");
      std::string body;
      if (!read_body(body)) return refuse(request, response, 400, "Bad Request");
      Status queued = (*queue)(std::move(body));
      if (!queued) return answer_text(response, 400, queued.error());
      return send_identity(response, 200, "null", "application/json");
    }

    if (path.starts_with(kBrowsePrefix) && options_.picker_file_system != nullptr) {
      const bool allowed = is_picker_write_route(path) ? request.method == "POST" : reading;
      if (!allowed) return answer_text(response, 405, "Method Not Allowed");
      return serve_picker_route(*options_.picker_file_system, path, request.target, response);
    }

    if (options_.browser_opener != nullptr && (path == kOpenedFileAddressPath || path.starts_with(kOpenedFilePrefix))) {
      if (!reading) return answer_text(response, 405, "Method Not Allowed");
      if (path == kOpenedFileAddressPath) {
        return serve_opened_file_address(*options_.browser_opener, request.target, response);
      }
      return serve_opened_file(*options_.browser_opener, path, request, response);
    }

    if (!reading) return answer_text(response, 404, "Not Found");
    std::optional<WebAsset> asset = options_.assets(percent_decode(path));
    if (!asset) return answer_text(response, 404, "Not Found");
    for (const auto& [name, value] : asset->headers) response.set_header(name, value);
    if (asset->brotli.empty()) return send_identity(response, 200, std::move(asset->body), asset->content_type);
    response.set_header("Vary", "Accept-Encoding");
    if (!accepts_coding(header_values(request, "Accept-Encoding"), "br")) {
      return send_identity(response, 200, std::move(asset->body), asset->content_type);
    }
    response.set_header("Content-Encoding", "br");
    send_static_bytes(response, 200, asset->brotli, asset->content_type);
  }

  // True for a /test/ route this host serves (its action was given).
  bool is_test_route(std::string_view path) const {
    return scan_hold_action(path) != nullptr || queue_action(path) != nullptr ||
           (path == kTestRecordedPath && options_.test_routes.recorded_calls);
  }

  // The queuing action of a /test/ route at `path` that queues its body, or
  // null.
  const std::function<Status(std::string)>* queue_action(std::string_view path) const {
    const std::function<Status(std::string)>* action = nullptr;
    if (path == kTestDialogPath) action = &options_.test_routes.queue_dialog_answer;
    if (path == kTestUpdaterPath) action = &options_.test_routes.queue_updater_answer;
    return action != nullptr && *action ? action : nullptr;
  }

  // The action of a scan-hold test route at `path`, or null.
  const std::function<void()>* scan_hold_action(std::string_view path) const {
    const std::function<void()>* action = nullptr;
    if (path == kTestScanHoldPath) action = &options_.test_routes.hold_next_scan;
    if (path == kTestScanReleasePath) action = &options_.test_routes.release_scan;
    return action != nullptr && *action ? action : nullptr;
  }

  void serve_ipc(const std::string& name, ipc::IpcArgs args, httplib::Response& response) {
    if (stopping()) return answer_server_stopping(response);  // start no command now
    const std::shared_ptr<PendingCall> call = pending_calls_.open();
    struct Unregister {
      PendingCalls& calls;
      const std::shared_ptr<PendingCall>& call;
      ~Unregister() { calls.finish(call); }
    } unregister{pending_calls_, call};

    {
      // This scope's copy of the resolver must be gone before the wait, or a
      // resolver dropped by the command would never be noticed.
      ipc::Resolver resolver = PendingCall::make_resolver(call);
      if (is_plugin_command(name)) {
        options_.plugin_call(name, std::move(args), resolver);
      } else if (!dispatch_(name, std::move(args), std::move(resolver))) {
        return answer_text(response, 400, fmt::format("Command {} not found", name));
      }
    }

    switch (call->wait()) {
      case PendingCall::Outcome::kAnswered: {
        Result<std::string> answer = call->take_answer();
        if (answer) return send_identity(response, 200, std::move(*answer), "application/json");
        return send_identity(response, 400, std::move(answer.error()), kTextType);
      }
      case PendingCall::Outcome::kDropped:
        return answer_text(response, 500, fmt::format("Command {} ended without an answer", name));
      case PendingCall::Outcome::kAbandoned:
        return answer_server_stopping(response);
    }
  }

  void serve_events(httplib::Response& response) {
    std::shared_ptr<EventStream> stream = events_->connect();
    response.status = 200;
    response.set_header("Cache-Control", "no-store");
    // Exactly "text/event-stream": httplib would compress any other text type,
    // holding events back in the compressor.
    response.set_chunked_content_provider(
        "text/event-stream",
        [stream, heartbeat = options_.event_stream_heartbeat, started = false](std::size_t /*offset*/,
                                                                               httplib::DataSink& sink) mutable {
          if (!started) {
            started = true;
            return write_to(sink, ": connected\n\n");
          }
          std::optional<std::vector<EventFrame>> frames = stream->next(heartbeat);
          if (!frames) {
            sink.done();
            return true;
          }
          // Idle: a comment, whose failed write tells that the client is gone.
          if (frames->empty()) return write_to(sink, ":\n\n");
          for (const EventFrame& frame : *frames) {
            if (!write_to(sink, *frame)) return false;
          }
          return true;
        },
        [events = events_, stream](bool /*success*/) { events->disconnect(stream); });
  }

  const std::string invoke_key_;
  const std::string key_header_value_;
  const DispatchFn dispatch_;
  const std::shared_ptr<EventHub> events_;
  WebHostOptions options_;
  LoopbackServer server_;
  PendingCalls pending_calls_;
  int port_ = 0;
  bool serve_started_ = false;

  std::mutex state_mutex_;
  bool stop_requested_ = false;
  bool listening_ = false;
  bool socket_closed_ = false;
};

WebHost::WebHost(std::string invoke_key, DispatchFn dispatch, std::shared_ptr<EventHub> events, WebHostOptions options)
    : impl_(std::make_unique<Impl>(std::move(invoke_key), std::move(dispatch), std::move(events), std::move(options))) {
}

WebHost::~WebHost() = default;

Result<int> WebHost::bind(int port) { return impl_->bind(port); }

int WebHost::port() const { return impl_->port(); }

Status WebHost::serve() { return impl_->serve(); }

void WebHost::stop() { impl_->stop(); }

}  // namespace velmaris::shell::web
