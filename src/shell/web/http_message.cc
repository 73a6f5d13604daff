/*
 * Finds and replaces header fields for requests and responses, and gives a response's body length
 * for each kind of body. Header names match by ASCII case folding, so "range" finds "Range".
 */
#include "shell/web/http_message.h"

#include <algorithm>

#include "core/text/ascii_case.h"

namespace velmaris::shell::web {
namespace {

bool named(const HttpHeader& header, std::string_view name) {
  return text::equals_ignoring_ascii_case(header.name, name);
}

}  // namespace

std::vector<std::string> header_values(const HttpHeaders& headers, std::string_view name) {
  std::vector<std::string> values;
  for (const HttpHeader& header : headers) {
    if (named(header, name)) values.push_back(header.value);
  }
  return values;
}

std::string HttpRequest::value(std::string_view name) const {
  const auto found = std::ranges::find_if(headers, [&](const HttpHeader& header) { return named(header, name); });
  // Only the first matching field is returned, and later duplicates are ignored.
  return found == headers.end() ? std::string() : found->value;
}

bool HttpRequest::has(std::string_view name) const {
  return std::ranges::any_of(headers, [&](const HttpHeader& header) { return named(header, name); });
}

void HttpResponse::set_header(std::string_view name, std::string value) {
  // Removes every field of that name in any letter case, then appends, so the new value sits at
  // the end of the list.
  std::erase_if(headers, [&](const HttpHeader& header) { return named(header, name); });
  headers.push_back({std::string(name), std::move(value)});
}

bool HttpResponse::has_header(std::string_view name) const {
  return std::ranges::any_of(headers, [&](const HttpHeader& header) { return named(header, name); });
}

std::uint64_t HttpResponse::body_length() const {
  struct Length {
    std::uint64_t operator()(const std::string& bytes) const { return bytes.size(); }
    std::uint64_t operator()(const StaticBody& bytes) const { return bytes.bytes.size(); }
    // A file body counts only the length of its range, not the whole file.
    std::uint64_t operator()(const FileBody& file) const { return file.length; }
    // An event stream has no fixed length, and 0 is returned for it.
    std::uint64_t operator()(const EventStreamBody&) const { return 0; }
  };
  return std::visit(Length{}, body);
}

}  // namespace velmaris::shell::web
