/*
 * Implements WebHost behind a pimpl. Impl is the HttpHandler that HttpServer calls: first judge on
 * each request's head, to refuse it or set how its body is read, then handle on the full request,
 * to route it. IPC commands start through the dispatch function or the plug-in seam with a
 * resolver tied to a PendingCall, and they are answered from a when_ended callback, so no thread
 * waits. The stop flag under state_mutex_ keeps serve_ipc from starting commands after stop(),
 * which also abandons pending calls and closes event streams.
 */
#include "shell/web/web_host.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <mutex>
#include <utility>
#include <vector>

#include "shell/invoke_key.h"
#include "shell/plugin_call.h"
#include "shell/web/browser_routes.h"
#include "shell/web/content_coding.h"
#include "shell/web/http_server.h"
#include "shell/web/ipc_body.h"
#include "shell/web/pending_call.h"
#include "shell/web/percent_encoding.h"
#include "shell/web/request_body.h"
#include "shell/web/request_origin.h"
#include "shell/web/request_target.h"
#include "shell/web/response_body.h"

namespace velmaris::shell::web {
namespace {

// These are compared against target_path's still-encoded path, so "/test%2Fdialog" matches no
// route here.
constexpr std::string_view kIpcPrefix = "/ipc/";
constexpr std::string_view kEventsPath = "/events";
constexpr std::string_view kTestDialogPath = "/test/dialog";
constexpr std::string_view kTestRecordedPath = "/test/recorded";
constexpr std::string_view kTestUpdaterPath = "/test/updater";
constexpr std::string_view kTestScanHoldPath = "/test/scan-hold";
constexpr std::string_view kTestScanReleasePath = "/test/scan-release";
constexpr std::string_view kKeyHeader = "X-Velmaris-Key";

// These strings go into the Allow header of a 405.
constexpr std::string_view kReadMethods = "GET, HEAD";
constexpr std::string_view kPostMethod = "POST";

bool is_known_method(std::string_view method) {
  // The match is exact and case-sensitive, so "get" is refused with 400 in judge.
  constexpr std::array<std::string_view, 7> kKnown = {"GET", "HEAD", "POST", "PUT", "PATCH", "DELETE", "OPTIONS"};
  return std::ranges::find(kKnown, method) != kKnown.end();
}

HttpResponse text_answer(int status, std::string_view text) {
  HttpResponse response;
  send_identity(response, status, std::string(text), kTextType);
  return response;
}

// Unlike text_answer, this also ends the connection; judge uses it so that a refused request's
// body is never read.
HttpResponse refusal(int status, std::string_view text) {
  HttpResponse response;
  send_identity_and_close(response, status, text);
  return response;
}

// 405, naming the methods the route takes.
HttpResponse method_not_allowed(std::string_view allowed) {
  HttpResponse response = text_answer(405, "Method Not Allowed");
  response.set_header("Allow", std::string(allowed));
  return response;
}

// The connection is kept open, unlike a refusal.
HttpResponse server_stopping() { return text_answer(503, "Server stopping"); }

}  // namespace

class WebHost::Impl final : public HttpHandler {
 public:
  // server_ is built from options_ in this list; that works because options_ is declared before
  // server_ and is therefore already initialized.
  Impl(std::string invoke_key, DispatchFn dispatch, std::shared_ptr<EventHub> events, WebHostOptions options)
      : invoke_key_(std::move(invoke_key)),
        dispatch_(std::move(dispatch)),
        events_(std::move(events)),
        options_(std::move(options)),
        server_(*this, HttpServerOptions{.io_threads = options_.io_threads,
                                         .worker_threads = options_.worker_threads,
                                         .head_deadline = options_.head_deadline,
                                         .idle_deadline = options_.idle_deadline}) {
    // Empty options are filled here from options_, after the move, so later code calls plugin_call
    // and assets without checking them.
    if (!options_.plugin_call) options_.plugin_call = reject_unknown_plugin;
    if (!options_.assets) options_.assets = placeholder_page;
  }

  Result<int> bind(int port) { return server_.bind(port); }

  int port() const { return server_.port(); }

  Status serve() { return server_.serve(); }

  // The flag is set first, so a serve_ipc that runs during shutdown answers 503 instead of opening
  // a call that abandon_all would already have passed.
  void stop() {
    {
      std::lock_guard lock(state_mutex_);
      stop_requested_ = true;
    }
    server_.stop();
    pending_calls_.abandon_all();
    events_->close_all();
  }

  // Judges a request by its head alone: the method, Host and Origin, the key
  // of a route that takes one, and the body the head declares.
  HeadVerdict judge(const HttpRequest& head) override {
    if (!is_known_method(head.method)) return refuse(400, "Bad Request");
    const std::string_view path = target_path(head.target);
    // The opaque "null" origin is admitted only for a GET or HEAD of an opened file's address, and
    // only when a browser opener exists.
    const OpaqueOrigin opaque = reads_opened_file(head.method, path) ? OpaqueOrigin::kAdmitted : OpaqueOrigin::kRefused;
    if (!is_own_origin_request(head.values("Host"), head.values("Origin"), port(), opaque)) {
      return refuse(403, "Forbidden");
    }
    bool admitted = true;
    switch (key_place(path)) {
      case KeyPlace::kNone:
        break;
      case KeyPlace::kHeader: {
        const std::vector<std::string> keys = head.values(kKeyHeader);
        // Exactly one header is required, so two copies are refused even when both carry the right
        // key.
        admitted = keys.size() == 1 && keys_equal(keys.front(), invoke_key_);
        break;
      }
      case KeyPlace::kQuery: {
        // query_value percent-decodes the first `key=` pair; a `key` pair without '=' gives an
        // empty value, which is compared like any other.
        const std::optional<std::string> key = query_value(head.target, "key");
        admitted = key && keys_equal(*key, invoke_key_);
        break;
      }
    }
    if (!admitted) return refuse(401, "Unauthorized");
    const DeclaredBody body = declared_body(head.values("Transfer-Encoding"), head.values("Content-Length"));
    // A framed body is refused on GET, HEAD or OPTIONS, and an unframed body on every method.
    if (body == DeclaredBody::kUnframed || (body == DeclaredBody::kFramed && !method_takes_body(head.method))) {
      return refuse(400, "Bad Request");
    }
    // A POST to the scan-hold routes takes no body, so any body it sends is read and dropped up to
    // kMaxDroppedBody.
    const bool takes_body = head.method == "POST" && (path.starts_with(kIpcPrefix) || queue_action(path) != nullptr);
    return HeadVerdict{
        .refusal = std::nullopt,
        .take_body = takes_body,
        .body_limit = takes_body ? kMaxTakenBody : kMaxDroppedBody,
        // A command is only handed to the runtime (get_app_info, the one
        // that runs where it is called, only reads constants); a plug-in
        // call may wait, so it takes a worker.
        .quick = takes_body && path.starts_with(kIpcPrefix) &&
                 !is_plugin_command(percent_decode(path.substr(kIpcPrefix.size()))),
    };
  }

  void handle(HttpRequest request, HttpAnswer answer) override {
    const bool reading = request.method == "GET" || request.method == "HEAD";
    const std::string_view path = target_path(request.target);

    if (path.starts_with(kIpcPrefix)) {
      if (request.method != "POST") return answer(method_not_allowed(kPostMethod));
      // The body is moved into the arguments, so request.body is empty from here on.
      ipc::IpcArgs args = ipc_args_from_body(request.value("Content-Type"), std::move(request.body));
      // The name is decoded after the prefix is cut, so "/ipc/plugin%3Ax" gives "plugin:x".
      return serve_ipc(percent_decode(path.substr(kIpcPrefix.size())), std::move(args), std::move(answer));
    }

    if (path == kEventsPath) {
      if (!reading) return answer(method_not_allowed(kReadMethods));
      return answer(serve_events(request.method == "HEAD"));
    }

    // scan_hold_action returns null for a route with no action, so such a path falls through to
    // the later checks.
    if (const std::function<void()>* action = scan_hold_action(path)) {
      if (request.method != "POST") return answer(method_not_allowed(kPostMethod));
      (*action)();
      return answer(text_answer_of_type(200, "null", "application/json"));
    }

    // Without its action, /test/recorded falls through to the later routes, as judge also asked no
    // key for it.
    if (path == kTestRecordedPath && options_.test_routes.recorded_calls) {
      if (!reading) return answer(method_not_allowed(kReadMethods));
      return answer(text_answer_of_type(200, options_.test_routes.recorded_calls(), "application/json"));
    }

    if (const std::function<Status(std::string)>* queue = queue_action(path)) {
      if (request.method != "POST") return answer(method_not_allowed(kPostMethod));
      // The body is moved into the action; a failing Status's text becomes the 400 body.
      Status queued = (*queue)(std::move(request.body));
      if (!queued) return answer(text_answer(400, queued.error()));
      return answer(text_answer_of_type(200, "null", "application/json"));
    }

    HttpResponse response;
    if (path.starts_with(kBrowsePrefix) && options_.picker_file_system != nullptr) {
      const bool write = is_picker_write_route(path);
      // Picker write routes take only POST, and the rest take only GET or HEAD.
      if (write ? request.method != "POST" : !reading) {
        return answer(method_not_allowed(write ? kPostMethod : kReadMethods));
      }
      serve_picker_route(*options_.picker_file_system, path, request.target, response);
      return answer(std::move(response));
    }

    // Both opened-file routes exist only with a browser opener; without one they reach the asset
    // lookup.
    if (options_.browser_opener != nullptr && (path == kOpenedFileAddressPath || path.starts_with(kOpenedFilePrefix))) {
      if (!reading) return answer(method_not_allowed(kReadMethods));
      if (path == kOpenedFileAddressPath) {
        serve_opened_file_address(*options_.browser_opener, request.target, response);
      } else {
        serve_opened_file(*options_.browser_opener, path, request, response);
      }
      return answer(std::move(response));
    }

    // Any other method on a path that is not a route gets 404 here, not 405.
    if (!reading) return answer(text_answer(404, "Not Found"));
    // The lookup gets the decoded path, while routing above compared the encoded one.
    std::optional<WebAsset> asset = options_.assets(percent_decode(path));
    if (!asset) return answer(text_answer(404, "Not Found"));
    // Extra asset headers are applied first, so the set_header calls below override any header of
    // the same name.
    for (auto& [name, value] : asset->headers) response.set_header(name, std::move(value));
    if (asset->brotli.empty()) {
      send_identity(response, 200, std::move(asset->body), asset->content_type);
      return answer(std::move(response));
    }
    // Vary is sent on both branches once a brotli stream exists, because the chosen body depends
    // on Accept-Encoding.
    response.set_header("Vary", "Accept-Encoding");
    if (!accepts_coding(request.values("Accept-Encoding"), "br")) {
      send_identity(response, 200, std::move(asset->body), asset->content_type);
      return answer(std::move(response));
    }
    response.set_header("Content-Encoding", "br");
    // The brotli bytes live for the whole process, so they are sent by view, not copied.
    send_static_bytes(response, 200, asset->brotli, asset->content_type);
    answer(std::move(response));
  }

 private:
  static HeadVerdict refuse(int status, std::string_view text) {
    // body_limit 0 fits because a refusal closes the connection without reading the body.
    return HeadVerdict{.refusal = refusal(status, text), .take_body = false, .body_limit = 0};
  }

  static HttpResponse text_answer_of_type(int status, std::string body, std::string_view content_type) {
    HttpResponse response;
    send_identity(response, status, std::move(body), content_type);
    return response;
  }

  bool stopping() {
    std::lock_guard lock(state_mutex_);
    return stop_requested_;
  }

  // Where a route takes the run's key, if it takes one.
  enum class KeyPlace { kNone, kHeader, kQuery };

  // /events takes its key in the query, since a browser's EventSource cannot set request headers.
  // A /test/ path without its action gets kNone and then a 404 with no key asked.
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
  bool reads_opened_file(std::string_view method, std::string_view path) const {
    return options_.browser_opener != nullptr && (method == "GET" || method == "HEAD") &&
           path.starts_with(kOpenedFilePrefix);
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
    // An empty std::function counts as absent, so an unconfigured test route returns null.
    return action != nullptr && *action ? action : nullptr;
  }

  // The action of a scan-hold test route at `path`, or null.
  const std::function<void()>* scan_hold_action(std::string_view path) const {
    const std::function<void()>* action = nullptr;
    if (path == kTestScanHoldPath) action = &options_.test_routes.hold_next_scan;
    if (path == kTestScanReleasePath) action = &options_.test_routes.release_scan;
    return action != nullptr && *action ? action : nullptr;
  }

  // Starts the command and answers once it ends; no thread waits for it.
  void serve_ipc(const std::string& name, ipc::IpcArgs args, HttpAnswer answer) {
    if (stopping()) return answer(server_stopping());  // start no command now
    // Opening registers the call, so abandon_all in stop() can release it with kAbandoned.
    const std::shared_ptr<PendingCall> call = pending_calls_.open();
    {
      // This scope's copy of the resolver must be gone before the call is
      // handed on, or a resolver dropped by the command would never be
      // noticed.
      ipc::Resolver resolver = PendingCall::make_resolver(call);
      if (is_plugin_command(name)) {
        options_.plugin_call(name, std::move(args), resolver);
      } else if (!dispatch_(name, std::move(args), std::move(resolver))) {
        pending_calls_.finish(call);
        return answer(text_answer(400, fmt::format("Command {} not found", name)));
      }
    }
    // The calls may outlive the host: the callback holds them, not the host.
    call->when_ended([call, calls = pending_calls_state_, name, answer = std::move(answer)](
                         PendingCall::Outcome outcome) {
      // The call is removed from the set before the answer, whatever the outcome.
      calls->finish(call);
      switch (outcome) {
        case PendingCall::Outcome::kAnswered: {
          Result<std::string> result = call->take_answer();
          if (result) return answer(text_answer_of_type(200, std::move(*result), "application/json"));
          // A rejection from the command becomes 400 with its text.
          return answer(text_answer(400, result.error()));
        }
        case PendingCall::Outcome::kDropped:
          return answer(text_answer(500, fmt::format("Command {} ended without an answer", name)));
        case PendingCall::Outcome::kAbandoned:
          return answer(server_stopping());
      }
    });
  }

  // A HEAD gets an empty EventStreamBody and never connects, so no stream is registered for it.
  HttpResponse serve_events(bool head) {
    HttpResponse response;
    response.set_header("Content-Type", "text/event-stream");
    response.set_header("Cache-Control", "no-store");
    if (head) {
      response.body = EventStreamBody{};
      return response;
    }
    // The stream stays registered until on_end disconnects it; the lambda holds the hub by
    // shared_ptr, so that works even after the host is gone.
    std::shared_ptr<EventStream> stream = events_->connect();
    response.body = EventStreamBody{
        .stream = stream,
        .heartbeat = options_.event_stream_heartbeat,
        .on_end = [events = events_, stream] { events->disconnect(stream); },
    };
    return response;
  }

  const std::string invoke_key_;
  const DispatchFn dispatch_;
  const std::shared_ptr<EventHub> events_;
  WebHostOptions options_;
  const std::shared_ptr<PendingCalls> pending_calls_state_ = std::make_shared<PendingCalls>();
  // This is a plain alias for the shared set; lambdas capture pending_calls_state_ instead, so
  // they do not depend on this Impl.
  PendingCalls& pending_calls_ = *pending_calls_state_;

  std::mutex state_mutex_;
  bool stop_requested_ = false;

  // Last: destroyed first, so that no request is handled by a host half gone.
  HttpServer server_;
};

WebHost::WebHost(std::string invoke_key, DispatchFn dispatch, std::shared_ptr<EventHub> events, WebHostOptions options)
    : impl_(std::make_unique<Impl>(std::move(invoke_key), std::move(dispatch), std::move(events), std::move(options))) {
}

// Defined here, where Impl is complete, because unique_ptr's destructor needs the full type.
WebHost::~WebHost() = default;

// Each public method only forwards to Impl.
Result<int> WebHost::bind(int port) { return impl_->bind(port); }

int WebHost::port() const { return impl_->port(); }

Status WebHost::serve() { return impl_->serve(); }

void WebHost::stop() { impl_->stop(); }

}  // namespace velmaris::shell::web
