#pragma once

// How velmaris-web puts a body into an answer. Every answer of the host goes
// through these, so that only content_coding.h decides about encodings (the
// transport sends bodies as they are given) and only send_file answers a
// Range, by select_byte_range; every other answer goes out whole.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "core/fs/file.h"
#include "shell/web/http_message.h"

namespace velmaris::shell::web {

// The type of the host's text answers (refusals, rejection texts, reasons).
inline constexpr std::string_view kTextType = "text/plain; charset=utf-8";

// `body` as it is, with `content_type`.
void send_identity(HttpResponse& response, int status, std::string body, std::string_view content_type);

// `text` as text/plain, and then the connection ends: nothing more is read
// from it, neither the rest of this request (a body not read) nor a next one.
void send_identity_and_close(HttpResponse& response, int status, std::string_view text);

// Bytes that live as long as the process (the embedded assets), not copied.
void send_static_bytes(HttpResponse& response, int status, std::span<const unsigned char> bytes,
                       std::string_view content_type);

// The first `size` bytes of an open file, read as the client takes them, as
// the request's Range header `range` (empty: none) selects them
// (select_byte_range): 200 with all of them; 206 with one part and its
// "Content-Range: bytes first-last/size" (what a browser seeking in audio or
// video asks for); or 416, text/plain "Range Not Satisfiable", with
// "Content-Range: bytes */size". Each says "Accept-Ranges: bytes", in place
// of any other. Content-Length is always the length sent, a HEAD's that of
// the GET. A read error ends the answer early.
void send_file(HttpResponse& response, std::shared_ptr<fs::File> file, std::uint64_t size, std::string_view range,
               std::string_view content_type);

}  // namespace velmaris::shell::web
