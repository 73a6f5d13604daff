#include "shell/web/response_body.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <string_view>
#include <utility>

namespace velmaris::shell::web {
namespace {

// Writes what lies of `bytes` in [offset, offset + length). httplib asks for
// the range a client's Range header names without checking it against the
// body's length; beyond the end there is nothing to write, and false ends the
// response (and the connection) there.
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
                             std::string_view content_type) {
  response.status = status;
  auto shared = std::make_shared<const std::string>(body);
  // Returning false once every byte is written makes httplib end the
  // connection instead of reading the next request from it.
  response.set_content_provider(shared->size(), std::string(content_type),
                                [shared](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                                  (void)write_part(sink, *shared, offset, length);
                                  return false;
                                });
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

void send_file(httplib::Response& response, std::shared_ptr<fs::File> file, std::uint64_t size,
               std::string_view content_type) {
  if (size == 0) {
    response.status = 200;
    return response.set_content(std::string(), std::string(content_type));
  }
  // Left unset, the status is chosen by httplib once it knows the request:
  // 206 where it sends the range the request names, 200 otherwise.
  response.status = -1;
  response.set_content_provider(
      static_cast<std::size_t>(size), std::string(content_type),
      [file = std::move(file)](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
        std::array<char, 64 * 1024> buffer;
        const std::size_t wanted = std::min(length, buffer.size());
        ssize_t got = 0;
        do {
          got = ::pread(file->fd(), buffer.data(), wanted, static_cast<off_t>(offset));
        } while (got < 0 && errno == EINTR);
        // A file that shrank or cannot be read: end the response short, which
        // the client sees as an incomplete body.
        if (got <= 0) return false;
        return sink.write(buffer.data(), static_cast<std::size_t>(got));
      });
}

}  // namespace velmaris::shell::web
