/*
 * Decides whether a client's Accept-Encoding admits a coding, and inflates compressed request
 * bodies. accepts_coding splits each header value at commas and weighs listings of the named
 * coding against the "*" wildcard. decode_request_body picks zlib or brotli from the single
 * Content-Encoding value. Both inflaters work in 64 KiB steps, check the stop flag before each
 * step and check the limit before each append, so the collected output never passes the limit.
 */
#include "shell/web/content_coding.h"

#include <brotli/decode.h>
#include <zlib.h>

#include <array>
#include <memory>
#include <optional>
#include <utility>

namespace velmaris::shell::web {
namespace {

std::string_view trim(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  const std::size_t last = text.find_last_not_of(" \t");
  // Strips spaces and tabs at both ends: "  gzip " becomes "gzip", and an all-blank text becomes
  // empty.
  return text.substr(first, last - first + 1);
}

constexpr std::size_t kInflateStep = 64 * 1024;

bool equals_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    // Folds ASCII letters only; all other bytes must match exactly.
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// A quality of zero ("q=0", "q=0.0", "q=0.000") refuses the coding; any other
// value, or none, admits it.
bool zero_quality(std::string_view parameters) {
  while (!parameters.empty()) {
    const std::size_t semicolon = parameters.find(';');
    const std::string_view parameter = trim(parameters.substr(0, semicolon));
    parameters = semicolon == std::string_view::npos ? std::string_view() : parameters.substr(semicolon + 1);
    // Parameters other than q are skipped, and the first q parameter found decides.
    if (parameter.size() < 2 || (parameter[0] != 'q' && parameter[0] != 'Q') || parameter[1] != '=') continue;
    const std::string_view value = trim(parameter.substr(2));
    // An empty value, or one that does not begin with '0' (e.g. "q=1"), admits the coding.
    if (value.empty() || value[0] != '0') return false;
    // Every character after the leading '0' must be '0' or '.', so "q=0.000" refuses and "q=0.001"
    // admits.
    return value.find_first_not_of("0.", 1) == std::string_view::npos;
  }
  return false;
}

DecodedBody refused(int status) { return {.refusal = status, .bytes = {}}; }

// A null flag means inflating runs to its end and is never given up.
bool stopped(const std::atomic<bool>* stopping) { return stopping != nullptr && stopping->load(); }

// zlib or gzip data (the window bits tell by the header), one stream.
DecodedBody inflate_zlib(std::string_view data, std::uint64_t limit, const std::atomic<bool>* stopping) {
  z_stream stream{};
  // Window bits 15+32 select the largest window and let zlib detect a zlib or gzip header on its
  // own.
  if (inflateInit2(&stream, 15 + 32) != Z_OK) return refused(400);
  // inflateEnd runs on every return after a successful init, including the early refusals.
  const std::unique_ptr<z_stream, int (*)(z_stream*)> owner(&stream, inflateEnd);
  // zlib's next_in is not const, but inflate only reads the input.
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  stream.avail_in = static_cast<uInt>(data.size());
  std::string out;
  std::array<char, kInflateStep> step;
  while (true) {
    if (stopped(stopping)) return refused(503);
    stream.next_out = reinterpret_cast<Bytef*>(step.data());
    stream.avail_out = static_cast<uInt>(step.size());
    const int status = inflate(&stream, Z_NO_FLUSH);
    if (status != Z_OK && status != Z_STREAM_END) return refused(400);
    const std::size_t produced = step.size() - stream.avail_out;
    // The limit is checked before appending. For example, with limit 100, 90 bytes held and a step
    // yielding 20, the call refuses with 413 and the output never exceeds 100.
    if (out.size() + produced > limit) return refused(413);
    out.append(step.data(), produced);
    if (status == Z_STREAM_END) break;
    // No progress possible: the data ended inside the stream.
    if (stream.avail_in == 0 && produced == 0) return refused(400);
  }
  // Bytes left after the stream's end, such as a second concatenated gzip member, are refused with
  // 400.
  if (stream.avail_in != 0) return refused(400);
  return {.refusal = 0, .bytes = std::move(out)};
}

DecodedBody inflate_brotli(std::string_view data, std::uint64_t limit, const std::atomic<bool>* stopping) {
  // The decoder is created with the default allocator and destroyed on every return.
  const std::unique_ptr<BrotliDecoderState, void (*)(BrotliDecoderState*)> decoder(
      BrotliDecoderCreateInstance(nullptr, nullptr, nullptr), BrotliDecoderDestroyInstance);
  if (!decoder) return refused(400);
  const auto* next_in = reinterpret_cast<const std::uint8_t*>(data.data());
  std::size_t available_in = data.size();
  std::string out;
  std::array<std::uint8_t, kInflateStep> step;
  while (true) {
    if (stopped(stopping)) return refused(503);
    std::uint8_t* next_out = step.data();
    std::size_t available_out = step.size();
    const BrotliDecoderResult result = BrotliDecoderDecompressStream(decoder.get(), &available_in, &next_in,
                                                                     &available_out, &next_out, nullptr);
    const std::size_t produced = step.size() - available_out;
    if (out.size() + produced > limit) return refused(413);
    out.append(reinterpret_cast<const char*>(step.data()), produced);
    if (result == BROTLI_DECODER_RESULT_SUCCESS) break;
    // Only NEEDS_MORE_OUTPUT loops again. NEEDS_MORE_INPUT means the body ended inside the stream,
    // and that is refused with 400 like an error.
    if (result != BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT) return refused(400);
  }
  // Input left over after the brotli stream ends is refused with 400.
  if (available_in != 0) return refused(400);
  return {.refusal = 0, .bytes = std::move(out)};
}

}  // namespace

bool accepts_coding(std::span<const std::string> accept_encoding_values, std::string_view coding) {
  // Each stays empty until the coding, or "*", is listed. Each listing then ORs in whether it is
  // admitted, so one admitting listing wins over a zero-quality one.
  std::optional<bool> named;
  std::optional<bool> any;
  for (const std::string& value : accept_encoding_values) {
    std::string_view list = value;
    while (!list.empty()) {
      const std::size_t comma = list.find(',');
      const std::string_view item = list.substr(0, comma);
      list = comma == std::string_view::npos ? std::string_view() : list.substr(comma + 1);
      const std::size_t semicolon = item.find(';');
      const std::string_view name = trim(item.substr(0, semicolon));
      const bool admitted = semicolon == std::string_view::npos || !zero_quality(item.substr(semicolon + 1));
      // For example, "br;q=0, br" admits br, because the second listing is admitted.
      if (equals_ignoring_case(name, coding)) named = named.value_or(false) || admitted;
      if (name == "*") any = any.value_or(false) || admitted;
    }
  }
  // A listing of the coding itself overrides the wildcard, so "*, br;q=0" refuses br.
  if (named) return *named;
  return any.value_or(false);
}

DecodedBody decode_request_body(std::span<const std::string> content_encoding_values, std::string body,
                                std::uint64_t limit, const std::atomic<bool>* stopping) {
  // An empty body is taken as it is, whatever coding it claims, even one read nowhere here.
  if (content_encoding_values.empty() || body.empty()) return {.refusal = 0, .bytes = std::move(body)};
  // Two Content-Encoding fields are refused. A single field that lists several codings, such as
  // "gzip, br", matches no name below and is refused too.
  if (content_encoding_values.size() != 1) return refused(415);
  const std::string_view coding = trim(content_encoding_values.front());
  if (equals_ignoring_case(coding, "identity")) return {.refusal = 0, .bytes = std::move(body)};
  if (equals_ignoring_case(coding, "gzip") || equals_ignoring_case(coding, "x-gzip") ||
      equals_ignoring_case(coding, "deflate")) {
    return inflate_zlib(body, limit, stopping);
  }
  if (equals_ignoring_case(coding, "br")) return inflate_brotli(body, limit, stopping);
  return refused(415);
}

}  // namespace velmaris::shell::web
