/*
 * Turns an /ipc request body into the dispatcher's argument variant, first by whether the body is
 * empty and then by the media type of its Content-Type.
 */
#include "shell/web/ipc_body.h"

#include <algorithm>
#include <cctype>
#include <utility>

namespace velmaris::shell::web {
namespace {

bool is_octet_stream(std::string_view content_type) {
  std::string_view media_type = content_type.substr(0, content_type.find(';'));
  while (!media_type.empty() && (media_type.front() == ' ' || media_type.front() == '\t')) {
    media_type.remove_prefix(1);
  }
  while (!media_type.empty() && (media_type.back() == ' ' || media_type.back() == '\t')) {
    media_type.remove_suffix(1);
  }
  constexpr std::string_view kOctetStream = "application/octet-stream";
  // Only `a` is lowered, since the constant is already lower case; "Application/Octet-Stream ;
  // x=y" trims to a match.
  return std::ranges::equal(media_type, kOctetStream, [](char a, char b) {
    return std::tolower(static_cast<unsigned char>(a)) == b;
  });
}

}  // namespace

ipc::IpcArgs ipc_args_from_body(std::string_view content_type, std::string body) {
  // Tested before the content type, so an empty octet-stream body still becomes JsonArgs.
  if (body.empty()) return ipc::JsonArgs{"{}"};
  if (is_octet_stream(content_type)) return ipc::BytesPayload{std::move(body)};
  return ipc::JsonArgs{std::move(body)};
}

}  // namespace velmaris::shell::web
