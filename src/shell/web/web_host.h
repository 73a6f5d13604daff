#pragma once

// velmaris-web's HTTP server: the application's commands and events for a
// browser, on 127.0.0.1 only, over the transport of http_server.h (which
// says how requests are read, bounded, pipelined and timed out).
//
// Every request is checked in this order, on its head alone, before any of
// its body is read:
//   0. the head's framing and bounds (http_server.h): 400, 414 or 431;
//   1. the method: one of GET, HEAD, POST, PUT, PATCH, DELETE and OPTIONS
//      (in capitals), else 400 "Bad Request";
//   2. Host and Origin (is_own_origin_request): 403 otherwise. A GET or HEAD
//      of /file/TOKEN is also admitted from the opaque origin "null" (its
//      tab is sandboxed); every other route refuses it;
//   3. for the routes that take the run's invoke key (/ipc/..., /events,
//      /test/..., /browse/..., /file-address), the key (X-Velmaris-Key
//      header, or the `key` query parameter of /events), compared in
//      constant time: 401 when missing or wrong. The page and its assets
//      need no key: the page must load before it can read the key from its
//      URL; nor does /file/TOKEN, which a tab opens by its address alone;
//   4. the body its head declares (request_body.h): one whose end is not
//      certain, or any body of a method other than POST, PUT, PATCH and
//      DELETE: 400 text/plain "Bad Request".
// A request refused there is answered at once, "Connection: close", and its
// connection closed after the answer without reading its body (also one
// that waits for "100 Continue", and a HEAD, whose answer has no body). Then:
//   5. the route and the command name. A route that takes a body (POST of
//      /ipc/ and of the /test/ routes that queue one) reads it up to
//      kMaxTakenBody bytes, decoded (413 past it); every other reads one up
//      to kMaxDroppedBody bytes sent and drops it (400 past it, and the
//      connection closed), within head_deadline, and never asks for one
//      with "100 Continue".
//
// Routes:
//   GET /, assets        the AssetLookup's answer, or 404
//   POST /ipc/<name>     <name> percent-decoded; "plugin:" names go to the
//                        plug-in seam, every other to the dispatch function.
//                        Answers 200 application/json with the command's JSON,
//                        or 400 text/plain; charset=utf-8 with the rejection
//                        text ("Command {} not found" for an unknown name).
//                        A command whose resolver is lost unanswered: 500.
//                        The server stopping while a command runs: 503.
//   POST /test/dialog    (only with its TestRoutes action) queues the body, a
//                        JSON value, as the answer of the next dialog: 200
//                        application/json `null`, or 400 with the JSON
//                        reader's message when the body is not JSON.
//   POST /test/updater   (only with its action) queues the body, a JSON
//                        value, as the next updater call's answer
//                        (QueuedUpdater), answered like /test/dialog.
//   GET /test/recorded   (only with its action) 200 application/json: the
//                        recorded plug-in calls.
//   POST /test/scan-hold, POST /test/scan-release
//                        (only with their actions) the next scan's walk stops
//                        after its first progress event until released
//                        (scan_hold.h): 200 application/json `null`.
//   GET /events?key=K    text/event-stream of the EventHub's events; it
//                        starts with the comment ": connected" (the stream is
//                        registered by then) and sends a comment now and then
//                        while idle, which also finds clients that went away.
//   GET /browse/...      (with a picker file system) the in-page file
//                        picker's routes, browser_routes.h.
//   GET /file-address?path=P, GET /file/TOKEN
//                        (with a browser opener) the files the opener
//                        accepted, browser_routes.h.
//   other methods on /ipc/, /events and these: 405, with the allowed ones in
//   "Allow"; anything else (a /test/ route without its action too): 404.
// A HEAD is answered as its GET on every route (the head alone; /events
// opens no stream for it), and is allowed wherever GET is.
//
// Bodies go out as they are (content_coding.h): commands' answers are never
// compressed; an asset with a stored brotli stream is sent in that form to a
// client that accepts "br".
//
// Ranges: only /file/TOKEN answers a Range header (browser_routes.h), and
// its answers say "Accept-Ranges: bytes"; every other answer ignores it,
// goes out whole and says "Accept-Ranges: none". Every answer's
// Content-Length is the number of bytes it sends, a HEAD's that of its GET.
//
// Thread safety: stop() may be called from any thread (a signal-waiting one);
// everything else belongs to the thread that owns the host. The answers of
// the dispatch function's resolvers may come on any thread, before or after
// dispatch returns, and even after the host is gone.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "core/fs/file_system.h"
#include "core/result.h"
#include "ipc/ipc_call.h"
#include "shell/web/browser_opener.h"
#include "shell/web/event_hub.h"
#include "shell/web/web_asset.h"

namespace velmaris::shell::web {

// Takes one call. Returns false when the name matches no command (the
// resolver is then not used); true when the call will be answered through the
// resolver.
using DispatchFn = std::function<bool(std::string_view name, ipc::IpcArgs args, ipc::Resolver resolver)>;

// Takes one "plugin:" call and answers it through the resolver.
using PluginCallFn = std::function<void(std::string_view name, ipc::IpcArgs args, const ipc::Resolver& resolver)>;

// The most of a body that a route taking one reads, after decoding: the
// largest record the page hands back is a reorganisation plan, sent whole to
// simulate_reorg and to each execute_reorg_phase; for a drive of a million
// files that is about 330 MB of JSON (some 330 bytes a move), and the page's
// JSON.stringify cannot make a string of more than 2^29 UTF-16 units.
inline constexpr std::uint64_t kMaxTakenBody = std::uint64_t{1} << 30;
// The most of a body that a route taking none reads and drops, so that the
// connection can carry a next request; past it, the connection ends.
inline constexpr std::uint64_t kMaxDroppedBody = 64 * 1024;

// The routes under /test/ that only velmaris-web has, and only when its
// tests ask for them (test_hooks_requested); each without its action is 404.
struct TestRoutes {
  // Queues a dialog answer from the request body; fails with the text to
  // answer 400 with.
  std::function<Status(std::string body)> queue_dialog_answer;
  // Queues an updater answer from the request body, likewise.
  std::function<Status(std::string body)> queue_updater_answer;
  // The recorded calls as JSON text.
  std::function<std::string()> recorded_calls;
  // Hold the next scan after its first progress event; let it go on.
  std::function<void()> hold_next_scan;
  std::function<void()> release_scan;
};

struct WebHostOptions {
  PluginCallFn plugin_call;  // empty: every plug-in is unknown
  AssetLookup assets;        // empty: placeholder_page
  TestRoutes test_routes;    // empty: no /test/ routes (404)
  // The browser host's forms of the dialog and opener plug-ins; each must
  // outlive the host. Null: no /browse/ routes, no /file route (404).
  fs::FileSystem* picker_file_system = nullptr;
  BrowserOpener* browser_opener = nullptr;
  // Connections are served on io_threads; what routes do (reading files and
  // folders, starting commands) runs on worker_threads. A command's wait
  // and an /events stream hold neither.
  std::size_t io_threads = 2;
  std::size_t worker_threads = 8;
  std::chrono::milliseconds event_stream_heartbeat = std::chrono::seconds(15);
  // A head not complete within head_deadline of its first byte is dropped
  // with its connection, and so is a body to be dropped not complete within
  // head_deadline of the head's end; a connection that waits for a request,
  // or makes no progress reading a body or taking an answer, for
  // idle_deadline is closed.
  std::chrono::milliseconds head_deadline = std::chrono::seconds(5);
  std::chrono::milliseconds idle_deadline = std::chrono::seconds(10);
};

class WebHost {
 public:
  // `events` is the hub the application emits to; the host serves its
  // streams and closes them when it stops.
  WebHost(std::string invoke_key, DispatchFn dispatch, std::shared_ptr<EventHub> events, WebHostOptions options = {});
  // REQUIRES: serve() is not running (stop() it and let it return first).
  ~WebHost();
  WebHost(const WebHost&) = delete;
  WebHost& operator=(const WebHost&) = delete;

  // Binds 127.0.0.1:port, or a free port for 0, and returns the bound port.
  // Fails with "Cannot listen on 127.0.0.1:{port}" (port in use, for one).
  // REQUIRES: called once, before serve().
  Result<int> bind(int port);

  // The bound port; 0 before bind().
  int port() const;

  // Serves on the calling thread until stop(). Fails with
  // "Server on 127.0.0.1:{port} stopped: accepting a connection failed" when
  // the listening socket fails. REQUIRES: bind() succeeded.
  Status serve();

  // Makes serve() return (or return at once, if it has not started yet):
  // closes the listening socket and every connection that is reading, ends
  // the event streams and releases the requests waiting for commands (503),
  // whose answers are written within a second; then every connection is
  // closed. Idempotent.
  void stop();

 private:
  class Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace velmaris::shell::web
