#pragma once

// Reading and writing C++ values as JSON: the strict reader and the writers
// for every type declared with record.h, and for std::string, bool,
// std::uint32_t ("u32"), std::uint64_t ("u64"), Usize ("usize"),
// std::int32_t, std::int64_t, double ("f64"), std::optional<T>,
// std::vector<T> ("a sequence"), std::map<std::string, T> ("a map"),
// std::pair / std::tuple ("a tuple of size N"), Value (passed through) and
// std::nullptr_t / std::monostate (null).
//
// Reading is strict and stops at the first fault; its texts are those of
// read_error.h. A record reads from an object or from an array of its values
// (record.h); a required field that is absent fails with "missing field `x`"
// after the present members were checked; null is accepted only where the
// type is a std::optional. Writing cannot fail.

#include <string>
#include <string_view>
#include <utility>

#include "core/json/codec_base.h"
#include "core/json/container_codecs.h"
#include "core/json/number_format.h"
#include "core/json/record_codecs.h"
#include "core/json/scalar_codecs.h"
#include "core/json/usize.h"
#include "core/json/value.h"
#include "core/json/writer.h"

namespace velmaris::json {

// The kind T expects, as the messages name it: "a string", "u32", "struct X".
template <class T>
std::string_view expected_name() {
  return Codec<T>::expected();
}

// Reads a T from a parsed value. Error: the reason text, for example
// "missing field `x`".
template <class T>
[[nodiscard]] Result<T> read(const Value& value, DuplicateKeys duplicates = DuplicateKeys::kLastWins) {
  T out{};
  if (Status status = Codec<T>::read(value, out, ReadContext{duplicates}); !status)
    return Err(std::move(status.error()));
  return out;
}

// The same, moving strings out of `value` instead of copying them.
template <class T>
[[nodiscard]] Result<T> read(Value&& value, DuplicateKeys duplicates = DuplicateKeys::kLastWins) {
  T out{};
  if (Status status = Codec<T>::read(value, out, ReadContext{duplicates}); !status)
    return Err(std::move(status.error()));
  return out;
}

// parse() and read(). Error: the parser's message or the reader's.
template <class T>
[[nodiscard]] Result<T> read_text(std::string_view text, DuplicateKeys duplicates = DuplicateKeys::kLastWins) {
  Result<Value> value = parse(text);
  if (!value) return Err(std::move(value.error()));
  return read<T>(std::move(*value), duplicates);
}

// Writes one value through a streaming writer.
template <class T>
void write_value(Writer& writer, const T& value) {
  Codec<T>::write(writer, value);
}

// Compact JSON: no spaces or line breaks (command results).
template <class T>
std::string write_compact(const T& value) {
  std::string out;
  Writer writer(out, Writer::Style::kCompact);
  Codec<T>::write(writer, value);
  return out;
}

// Pretty JSON: two-space indent, no trailing newline (stores).
template <class T>
std::string write_pretty(const T& value) {
  std::string out;
  Writer writer(out, Writer::Style::kPretty);
  Codec<T>::write(writer, value);
  return out;
}

}  // namespace velmaris::json
