#pragma once

// How velmaris-web puts a body into a response. httplib compresses every text
// body it is given with set_content for a client that accepts "br", with
// brotli at its slowest setting (seconds for a few megabytes); a body given
// through a sized content provider goes out as it is. Every answer of the
// host goes through these, so that only content_coding.h decides about
// encodings. httplib would cut each answer to the Range its request names
// without checking that range against the answer's length; the host takes
// every request's ranges away from httplib (web_host.cc), so these bodies go
// out whole, and only send_file answers a Range, by select_byte_range. Their
// providers still write nothing past the answer's own bytes.

#include <httplib.h>

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "core/fs/file.h"

namespace velmaris::shell::web {

// The type of the host's text answers (refusals, rejection texts, reasons).
inline constexpr std::string_view kTextType = "text/plain; charset=utf-8";

// `body` as it is, with `content_type`.
void send_identity(httplib::Response& response, int status, std::string body, std::string_view content_type);

// Which of a closing answer's body goes out after its head.
enum class SentBody {
  kWhole,
  // None: the answer to a HEAD that httplib was made to treat as its GET, so
  // that the connection ends (web_host.cc).
  kNone,
};

// `body` (not empty) as it is, with `content_type`, and then the connection
// ends: httplib reads nothing more from it, neither the rest of this request
// (a body it has not read) nor a next one. The caller says "Connection:
// close" where httplib does not. Content-Length is the length of `body`,
// whatever `sent` is.
void send_identity_and_close(httplib::Response& response, int status, std::string_view body,
                             std::string_view content_type, SentBody sent = SentBody::kWhole);

// Says "Accept-Ranges: `units`" ("bytes", or "none" for an answer that
// ignores Range), in place of any said before. httplib adds "bytes" to any
// answer to a HEAD that says nothing, so every answer says one of these.
void declare_accepted_ranges(httplib::Response& response, std::string_view units);

// Bytes that live as long as the process (the embedded assets), not copied.
void send_static_bytes(httplib::Response& response, int status, std::span<const unsigned char> bytes,
                       std::string_view content_type);

// The first `size` bytes of an open file, read as the client takes them, as
// the request's Range header `range` (empty: none) selects them
// (select_byte_range): 200 with all of them; 206 with one part and its
// "Content-Range: bytes first-last/size" (what a browser seeking in audio or
// video asks for); or 416, text/plain "Range Not Satisfiable", with
// "Content-Range: bytes */size". Each says "Accept-Ranges: bytes", in place
// of any other.
// Content-Length is always the length sent, a HEAD's that of the GET. A read
// error ends the response early.
void send_file(httplib::Response& response, std::shared_ptr<fs::File> file, std::uint64_t size, std::string_view range,
               std::string_view content_type);

}  // namespace velmaris::shell::web
