/*
 * Classifies a request's declared body from its Transfer-Encoding and Content-Length header
 * values, and names the methods allowed to carry one.
 */
#include "shell/web/request_body.h"

#include <algorithm>

#include "core/text/ascii_case.h"

namespace velmaris::shell::web {
namespace {

bool is_decimal(std::string_view text) {
  return !text.empty() && std::ranges::all_of(text, [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

DeclaredBody declared_body(std::span<const std::string> transfer_encodings,
                           std::span<const std::string> content_lengths) {
  if (!transfer_encodings.empty()) {
    // Each value is compared whole: "gzip, chunked" in one header is not "chunked", so it is
    // kUnframed.
    const bool chunked = transfer_encodings.size() == 1 && content_lengths.empty() &&
                         text::equals_ignoring_ascii_case(transfer_encodings.front(), "chunked");
    return chunked ? DeclaredBody::kFramed : DeclaredBody::kUnframed;
  }
  if (content_lengths.empty()) return DeclaredBody::kNone;
  const std::string& length = content_lengths.front();
  // Lengths are compared as strings, so "10" beside "010" counts as differing; "+5" or " 5" fails
  // is_decimal.
  const bool alike = std::ranges::all_of(content_lengths, [&](const std::string& other) { return other == length; });
  if (!alike || !is_decimal(length)) return DeclaredBody::kUnframed;
  // "000" declares no body; "007" is framed, since leading zeros are allowed.
  return length.find_first_not_of('0') == std::string::npos ? DeclaredBody::kNone : DeclaredBody::kFramed;
}

bool method_takes_body(std::string_view method) {
  return method == "POST" || method == "PUT" || method == "PATCH" || method == "DELETE";
}

}  // namespace velmaris::shell::web
