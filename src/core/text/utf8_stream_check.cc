#include "core/text/utf8_stream_check.h"

#include <string>

#include "core/text/utf8_lossy.h"

namespace velmaris::text {
namespace {

// The length a lead byte announces; 1 for ASCII and for bytes that cannot
// start a sequence (those fail the check anyway).
std::size_t announced_length(unsigned char lead) {
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 1;
}

// Where the last, incomplete sequence of `bytes` starts (bytes.size() when
// the piece ends on a sequence boundary).
std::size_t incomplete_tail(std::string_view bytes) {
  const std::size_t size = bytes.size();
  for (std::size_t back = 1; back <= 3 && back <= size; ++back) {
    const auto byte = static_cast<unsigned char>(bytes[size - back]);
    if ((byte & 0xC0) == 0x80) continue;  // a continuation byte: look further back
    return announced_length(byte) > back ? size - back : size;
  }
  return size;
}

}  // namespace

bool Utf8StreamCheck::add(std::string_view piece) {
  if (failed_) return false;
  if (carried_ > 0) {
    // Complete the carried sequence with the first bytes of this piece.
    std::string joined(carry_.data(), carried_);
    const std::size_t needed = announced_length(static_cast<unsigned char>(carry_[0])) - carried_;
    const std::size_t taken = needed < piece.size() ? needed : piece.size();
    joined.append(piece.substr(0, taken));
    piece.remove_prefix(taken);
    carried_ = 0;
    if (joined.size() < announced_length(static_cast<unsigned char>(joined[0]))) {
      for (char byte : joined) carry_[carried_++] = byte;  // still cut: the piece was tiny
      return true;
    }
    if (!is_valid_utf8(joined)) failed_ = true;
    if (failed_) return false;
  }
  const std::size_t tail = incomplete_tail(piece);
  if (!is_valid_utf8(piece.substr(0, tail))) {
    failed_ = true;
    return false;
  }
  for (char byte : piece.substr(tail)) carry_[carried_++] = byte;
  return true;
}

bool Utf8StreamCheck::finish() {
  if (carried_ > 0) failed_ = true;  // the stream ends inside a sequence
  carried_ = 0;
  return !failed_;
}

}  // namespace velmaris::text
