#pragma once

// velmaris-web's requests and answers as its routes see them, apart from the
// transport that reads and writes them (http_server.h).

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/fs/file.h"
#include "shell/web/event_hub.h"

namespace velmaris::shell::web {

struct HttpHeader {
  std::string name;
  std::string value;
};
using HttpHeaders = std::vector<HttpHeader>;

// The values of the fields named `name` (compared without regard to case), in
// the order received.
std::vector<std::string> header_values(const HttpHeaders& headers, std::string_view name);

struct HttpRequest {
  std::string method;  // as sent (methods are case-sensitive)
  std::string target;  // as sent, still percent-encoded
  HttpHeaders headers;  // the head's fields in the order received (a chunked body's trailer is not among them)
  std::string body;     // the body, decoded from its Content-Encoding; empty for one the route does not take

  std::vector<std::string> values(std::string_view name) const { return header_values(headers, name); }
  // The first value of the field, "" when there is none.
  std::string value(std::string_view name) const;
  bool has(std::string_view name) const;
};

// Bytes that live as long as the process (the embedded assets), not copied.
struct StaticBody {
  std::string_view bytes;
};

// `length` bytes of an open file from `first` on, read as the client takes
// them. A file that cannot be read that far ends the answer short, and its
// connection with it.
struct FileBody {
  std::shared_ptr<fs::File> file;
  std::uint64_t first = 0;
  std::uint64_t length = 0;
};

// A text/event-stream answer: ": connected", then the stream's frames as they
// come, and a comment every `heartbeat` while idle (whose failed write finds a
// client that went away). It ends when the stream closes. `stream` is null in
// the answer to a HEAD, which sends no body. `on_end` runs once when the
// answer ends, however it ends.
struct EventStreamBody {
  std::shared_ptr<EventStream> stream;
  std::chrono::milliseconds heartbeat{15000};
  std::function<void()> on_end;
};

struct HttpResponse {
  int status = 200;
  // Every field but Content-Length, Transfer-Encoding and Connection, which
  // the transport writes.
  HttpHeaders headers;
  std::variant<std::string, StaticBody, FileBody, EventStreamBody> body;
  // The connection ends after this answer (its head says
  // "Connection: close"): the rest of the request, if any, is never read.
  bool close = false;

  // Sets the field, in place of any value it had.
  void set_header(std::string_view name, std::string value);
  bool has_header(std::string_view name) const;
  // The body's length: its Content-Length. REQUIRES: not an event stream.
  std::uint64_t body_length() const;
};

}  // namespace velmaris::shell::web
