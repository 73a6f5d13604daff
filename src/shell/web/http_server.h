#pragma once

// velmaris-web's HTTP/1.1 transport: it reads requests from 127.0.0.1
// strictly and within bounds, hands each to an HttpHandler, and writes the
// answers. Boost.Beast and Boost.Asio stay inside http_server.cc (and the
// answer writers it alone includes, answer_writers.h).
//
// Reading. A request's head is scanned as it arrives (request_head.h): no
// more than kMaxRequestHead bytes of it are read, a request line past its
// bound is 414 (its target) or 400, fields past theirs 431. The head is then
// parsed by Beast, strictly: whitespace before a colon, obs-fold, a bare CR
// or LF, a NUL or other control byte, a field name that is not a token, a
// malformed or repeated Content-Length, or a Content-Length beside a
// Transfer-Encoding is 400. So is a chunked body that is not exactly
// chunked (a size that is not hex digits, data not ended by CRLF, a chunk
// line longer than the read buffer, kMaxRequestHead, an obs-fold in its
// trailer); a well-formed trailer is read and dropped with the body. Every
// such answer ends the connection, and nothing of that request is handed on.
//
// The handler judges every request on its head (judge), before any of its
// body is read: a refusal goes out at once, the body unread (no
// "100 Continue" for a request that waits for it), and the connection ends.
// An admitted request's body is then read: taken up to the verdict's bound
// (a declared or decoded length past it is 413), after a "100 Continue" when
// the client waits for one; or read and dropped up to the bound, counted in
// the bytes sent, chunk lines included (past it, 400). A body to be dropped
// that the client waits to be asked for is never read: the request is
// handled without it and the connection ends after the answer. Then the
// whole request goes to a worker thread, which decodes a taken body from its
// Content-Encoding (decode_request_body; a refusal answers as above, and
// the decoding is given up once the server stops) and hands it to handle,
// which answers once through its callback, from any thread. A request whose
// client has closed or reset its connection before a worker takes it up is
// dropped unhandled, with the connection; so is one whose client only shut
// down its sending side, which cannot be told apart from a close without
// writing to it (browsers and HTTP libraries do not do that).
//
// Connections. Each request on a connection is answered in order, pipelined
// ones too. A request whose Connection field lists "close" (any letter
// case), an HTTP/1.0 one without "keep-alive", and an answer marked `close`
// end the connection after the answer, which then says
// "Connection: close", HEAD included. The answer to a HEAD is the head of
// the answer its handler gives, Content-Length included, without the body.
// Every answer says Content-Length, except an event stream, which is
// chunked; and "Accept-Ranges: none" unless it says otherwise.
//
// Deadlines. A connection waiting for the first byte of a request, or for
// more of a body, is closed after idle_deadline without progress; a head not
// complete within head_deadline of its first byte is dropped with its
// connection, and so is a body to be dropped not complete within
// head_deadline of the head's end. An answer's deadline counts progress,
// never total time: its connection is closed once, for idle_deadline, no
// byte of it has gone out and the client has taken none of what was sent (a
// "100 Continue" too), so a client that keeps reading, however slowly, gets
// all of it, and one that stops reading is let go (within two deadlines). A
// file's answer is watched from its head to its last byte, a wait for the
// drive included; an event stream only while a write is under way (waiting
// for events is no stall: its heartbeat's write finds a client that stopped
// reading).
//
// A command's wait or an event stream holds no thread: connections are
// served asynchronously on io_threads, and what a handler does (reading
// files and folders, starting commands), the decoding of a body and the
// reads of a file's body run on worker_threads.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "core/result.h"
#include "shell/web/http_message.h"

namespace velmaris::shell::web {

// What to do with a request, judged on its head alone.
struct HeadVerdict {
  // Set: answered as it is, at once, without reading the body; the
  // connection then ends.
  std::optional<HttpResponse> refusal;
  // Otherwise: whether the body is taken (for handle) or read and dropped,
  // and the most bytes of it read (decoded, for a taken one).
  bool take_body = false;
  std::uint64_t body_limit = 0;
  // handle only hands the request on (it neither blocks nor takes long), so
  // it may run on the I/O thread that read it, saving a worker's turn; a
  // body with a Content-Encoding is still inflated on a worker.
  bool quick = false;
};

// Gives the answer to one request. Call once, from any thread, even after
// the server is gone (it is then dropped).
using HttpAnswer = std::function<void(HttpResponse)>;

class HttpHandler {
 public:
  virtual ~HttpHandler() = default;
  // Runs on an I/O thread for every request whose head is well formed: quick,
  // never blocking. `head` has no body.
  virtual HeadVerdict judge(const HttpRequest& head) = 0;
  // Runs on a worker thread for every admitted request, its body read and
  // decoded (on the I/O thread where the verdict said quick and the body
  // needed no decoding), unless the request is dropped before a worker takes
  // it up (a stop, a client gone). An exception answers 500 "Internal error".
  virtual void handle(HttpRequest request, HttpAnswer answer) = 0;
};

struct HttpServerOptions {
  std::size_t io_threads = 2;
  std::size_t worker_threads = 8;
  std::chrono::milliseconds head_deadline = std::chrono::seconds(5);
  std::chrono::milliseconds idle_deadline = std::chrono::seconds(10);
  // How long stop() lets answers under way be written before every
  // connection is closed.
  std::chrono::milliseconds stop_grace = std::chrono::seconds(1);
  // For tests: the send buffer (SO_SNDBUF) of every accepted connection.
  // Unset: the system's own, which grows as needed.
  std::optional<int> send_buffer = std::nullopt;
};

class HttpServer {
 public:
  // `handler` must outlive the server.
  HttpServer(HttpHandler& handler, HttpServerOptions options);
  // Drops the work still queued for the workers (handlers not yet run, reads
  // of files) and waits only for what the workers run already; an answer
  // given after that is dropped. REQUIRES: serve() is not running.
  ~HttpServer();
  HttpServer(const HttpServer&) = delete;
  HttpServer& operator=(const HttpServer&) = delete;

  // Binds 127.0.0.1:port (SO_REUSEADDR, never SO_REUSEPORT: a port in use
  // fails), or a free port for 0, and returns the bound port. Fails with
  // "Cannot listen on 127.0.0.1:{port}". REQUIRES: called once, before serve().
  Result<int> bind(int port);

  int port() const;

  // Serves on the calling thread (and io_threads - 1 more) until stop().
  // Fails with "Server on 127.0.0.1:{port} stopped: accepting a connection
  // failed" when the listening socket fails (running out of descriptors only
  // pauses accepting). REQUIRES: bind() succeeded.
  Status serve();

  // Makes serve() return (at once if it has not started): stops accepting,
  // closes every connection that is reading, drops every request still
  // waiting for a worker (its handler never runs) and closes its connection,
  // ends every event stream with its last chunk (after any write under way),
  // lets answers under way be written for up to stop_grace (each within its
  // deadline), ends every connection after its answer and then any left.
  // Callable from any thread; idempotent.
  void stop();

 private:
  class Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace velmaris::shell::web
