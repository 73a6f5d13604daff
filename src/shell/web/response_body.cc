#include "shell/web/response_body.h"

#include <fmt/format.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <string_view>
#include <utility>

#include "shell/web/byte_range.h"

namespace velmaris::shell::web {
namespace {

// Writes what lies of `bytes` in [offset, offset + length). With no request's
// ranges left to it, httplib asks only for bytes within the length it was
// given; were it to ask past the end, there is nothing to write, and false
// ends the response (and the connection) there.
bool write_part(httplib::DataSink& sink, std::string_view bytes, std::size_t offset, std::size_t length) {
  if (offset >= bytes.size()) return false;
  return sink.write(bytes.data() + offset, std::min(length, bytes.size() - offset));
}

}  // namespace

void send_identity(httplib::Response& response, int status, std::string body, std::string_view content_type) {
  response.status = status;
  // An empty body is never compressed; and a provider of no bytes would make
  // httplib answer without a length.
  if (body.empty()) return response.set_content(std::string(), std::string(content_type));
  auto shared = std::make_shared<const std::string>(std::move(body));
  response.set_content_provider(shared->size(), std::string(content_type),
                                [shared](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                                  return write_part(sink, *shared, offset, length);
                                });
}

void send_identity_and_close(httplib::Response& response, int status, std::string_view body,
                             std::string_view content_type, SentBody sent) {
  response.status = status;
  auto shared = std::make_shared<const std::string>(body);
  // Returning false once every byte is written makes httplib end the
  // connection instead of reading the next request from it.
  response.set_content_provider(shared->size(), std::string(content_type),
                                [shared, sent](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                                  if (sent == SentBody::kWhole) (void)write_part(sink, *shared, offset, length);
                                  return false;
                                });
}

void declare_accepted_ranges(httplib::Response& response, std::string_view units) {
  response.headers.erase("Accept-Ranges");
  response.set_header("Accept-Ranges", std::string(units));
}

void send_static_bytes(httplib::Response& response, int status, std::span<const unsigned char> bytes,
                       std::string_view content_type) {
  response.status = status;
  if (bytes.empty()) return response.set_content(std::string(), std::string(content_type));
  const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  response.set_content_provider(text.size(), std::string(content_type),
                                [text](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                                  return write_part(sink, text, offset, length);
                                });
}

void send_file(httplib::Response& response, std::shared_ptr<fs::File> file, std::uint64_t size, std::string_view range,
               std::string_view content_type) {
  declare_accepted_ranges(response, "bytes");
  const SelectedRange selected = select_byte_range(range, size);
  if (selected.answer == RangeAnswer::kUnsatisfiable) {
    response.set_header("Content-Range", fmt::format("bytes */{}", size));
    return send_identity(response, 416, "Range Not Satisfiable", kTextType);
  }
  ByteRange sent{.first = 0, .length = size};
  response.status = 200;
  if (selected.answer == RangeAnswer::kPart) {
    sent = selected.part;
    response.status = 206;
    response.set_header("Content-Range", fmt::format("bytes {}-{}/{}", sent.first, sent.first + sent.length - 1, size));
  }
  if (sent.length == 0) return response.set_content(std::string(), std::string(content_type));
  response.set_content_provider(
      static_cast<std::size_t>(sent.length), std::string(content_type),
      [file = std::move(file), first = sent.first](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
        std::array<char, 64 * 1024> buffer;
        const std::size_t wanted = std::min(length, buffer.size());
        ssize_t got = 0;
        do {
          got = ::pread(file->fd(), buffer.data(), wanted, static_cast<off_t>(first + offset));
        } while (got < 0 && errno == EINTR);
        // A file that shrank or cannot be read: end the response short, which
        // the client sees as an incomplete body.
        if (got <= 0) return false;
        return sink.write(buffer.data(), static_cast<std::size_t>(got));
      });
}

}  // namespace velmaris::shell::web
