/*
 * Fills an HttpResponse's status, Content-Type and body in one of three forms: an owned string, a
 * view of static bytes, or a FileBody that names an open file and the span to send. Only send_file
 * reads the Range header, through select_byte_range, and picks 200, 206 or 416 from its answer,
 * with a matching Content-Range.
 */
#include "shell/web/response_body.h"

#include <fmt/format.h>

#include <utility>

#include "shell/web/byte_range.h"

namespace velmaris::shell::web {

void send_identity(HttpResponse& response, int status, std::string body, std::string_view content_type) {
  response.status = status;
  response.set_header("Content-Type", std::string(content_type));
  response.body = std::move(body);
}

void send_identity_and_close(HttpResponse& response, int status, std::string_view text) {
  send_identity(response, status, std::string(text), kTextType);
  // Set after send_identity so the text body stays in place, and the transport then ends the
  // connection after this answer.
  response.close = true;
}

void send_static_bytes(HttpResponse& response, int status, std::span<const unsigned char> bytes,
                       std::string_view content_type) {
  response.status = status;
  response.set_header("Content-Type", std::string(content_type));
  // Only a view into `bytes` is stored, so the bytes must outlive the answer, as the header's rule
  // for embedded assets requires.
  response.body = StaticBody{std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size())};
}

void send_file(HttpResponse& response, std::shared_ptr<fs::File> file, std::uint64_t size, std::string_view range,
               std::string_view content_type) {
  // Every other answer goes out saying "none" (the transport's default).
  response.set_header("Accept-Ranges", "bytes");
  const SelectedRange selected = select_byte_range(range, size);
  if (selected.answer == RangeAnswer::kUnsatisfiable) {
    response.set_header("Content-Range", fmt::format("bytes */{}", size));
    // send_identity replaces the Content-Type and the body with the text reason, while
    // Accept-Ranges, set above, stays on the 416.
    return send_identity(response, 416, "Range Not Satisfiable", kTextType);
  }
  // Without a usable part this is the whole file from byte 0, answered 200.
  ByteRange sent{.first = 0, .length = size};
  response.status = 200;
  if (selected.answer == RangeAnswer::kPart) {
    sent = selected.part;
    response.status = 206;
    // The last byte is inclusive, so a part with first 100 and length 50 of a 1000-byte file reads
    // "bytes 100-149/1000".
    response.set_header("Content-Range", fmt::format("bytes {}-{}/{}", sent.first, sent.first + sent.length - 1, size));
  }
  response.set_header("Content-Type", std::string(content_type));
  response.body = FileBody{.file = std::move(file), .first = sent.first, .length = sent.length};
}

}  // namespace velmaris::shell::web
