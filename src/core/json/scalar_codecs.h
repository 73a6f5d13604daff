/*
 * Maps JSON scalars and raw Values to C++ types through Codec specializations that share one
 * shape: expected() names the kind for error texts, read() checks the source's kind and either
 * fills `out` or returns an invalid-type or invalid-integer error, and write() emits one value
 * through the Writer. The four fixed-width integer codecs and the Usize codec share read_integer,
 * which checks the value against the target type's range.
 */
#pragma once

// Codecs of strings, booleans, integers, doubles, null and Value itself.
// Part of codec.h.

#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <variant>

#include "core/json/codec_base.h"
#include "core/json/usize.h"

namespace velmaris::json {

template <>
struct Codec<std::string> {
  static std::string_view expected() { return "a string"; }
  template <detail::Source V>
  static Status read(V& in, std::string& out, const ReadContext&) {
    if (!in.is_string()) return Err(invalid_type(in, expected()));
    // `out` is assigned only after the kind check passes; on error it keeps its previous content.
    out = detail::steal(in.as_string());
    return Ok();
  }
  static void write(Writer& writer, const std::string& value) { writer.string_value(value); }
};

template <>
struct Codec<bool> {
  static std::string_view expected() { return "a boolean"; }
  template <detail::Source V>
  static Status read(V& in, bool& out, const ReadContext&) {
    if (!in.is_bool()) return Err(invalid_type(in, expected()));
    out = in.as_bool();
    return Ok();
  }
  static void write(Writer& writer, bool value) { writer.bool_value(value); }
};

namespace detail {

// An integer of T's range from a JSON integer; a negative or too large one is
// an invalid value, any other kind an invalid type.
template <class T>
Status read_integer(const Value& in, T& out, std::string_view expected) {
  using Limits = std::numeric_limits<T>;
  // Only the two integer kinds are accepted, so a float such as 3.0 is an invalid type rather than
  // an integer.
  if (in.kind() == Value::Kind::kUnsigned) {
    const std::uint64_t value = in.as_unsigned();
    // Only the upper bound is checked, because an unsigned value is never below zero: for T =
    // int32_t, 2147483648 fails here and 2147483647 passes.
    if (value > static_cast<std::uint64_t>(Limits::max())) return Err(invalid_integer(value, expected));
    out = static_cast<T>(value);
    return Ok();
  }
  // kSigned holds only negative integers, so only the lower bound can be crossed; for an unsigned
  // T every such value fails, e.g. -1 as u32.
  if (in.kind() == Value::Kind::kSigned) {
    const std::int64_t value = in.as_signed();
    if constexpr (Limits::is_signed) {
      // For T = int64_t the bound is the whole int64 range, so this check always passes.
      if (value >= static_cast<std::int64_t>(Limits::min())) {
        out = static_cast<T>(value);
        return Ok();
      }
    }
    return Err(invalid_integer(value, expected));
  }
  return Err(invalid_type(in, expected));
}

template <class T, char... Name>
struct IntegerCodec {
  static std::string_view expected() {
    // The template characters plus a terminator make a static string, e.g. 'u','3','2' gives
    // "u32"; being static, it outlives the returned view.
    static constexpr char kName[] = {Name..., '\0'};
    return kName;
  }
  template <Source V>
  static Status read(V& in, T& out, const ReadContext&) {
    return read_integer(in, out, expected());
  }
  static void write(Writer& writer, T value) {
    // Signed types go through int_value and unsigned types through uint_value, so each widens to
    // 64 bits without a change of sign.
    if constexpr (std::numeric_limits<T>::is_signed) {
      writer.int_value(value);
    } else {
      writer.uint_value(value);
    }
  }
};

}  // namespace detail

template <>
struct Codec<std::uint32_t> : detail::IntegerCodec<std::uint32_t, 'u', '3', '2'> {};
template <>
struct Codec<std::uint64_t> : detail::IntegerCodec<std::uint64_t, 'u', '6', '4'> {};
template <>
struct Codec<std::int32_t> : detail::IntegerCodec<std::int32_t, 'i', '3', '2'> {};
template <>
struct Codec<std::int64_t> : detail::IntegerCodec<std::int64_t, 'i', '6', '4'> {};

template <>
struct Codec<Usize> {
  static std::string_view expected() { return "usize"; }
  template <detail::Source V>
  static Status read(V& in, Usize& out, const ReadContext&) {
    // The range is that of std::size_t, which read_integer checks on the wrapped field.
    return detail::read_integer(in, out.value, expected());
  }
  static void write(Writer& writer, Usize value) { writer.uint_value(value.value); }
};

// Any JSON number, integers included.
template <>
struct Codec<double> {
  static std::string_view expected() { return "f64"; }
  template <detail::Source V>
  static Status read(V& in, double& out, const ReadContext&) {
    // is_number admits both integer kinds as well as floats, and as_double converts integers, so
    // an unsigned value above 2^53 may round.
    if (!in.is_number()) return Err(invalid_type(in, expected()));
    out = in.as_double();
    return Ok();
  }
  static void write(Writer& writer, double value) { writer.double_value(value); }
};

// The unit value: null, and nothing else.
template <class T>
  requires(std::same_as<T, std::nullptr_t> || std::same_as<T, std::monostate>)
struct Codec<T> {
  static std::string_view expected() { return "unit"; }
  template <detail::Source V>
  static Status read(V& in, T&, const ReadContext&) {
    // Nothing is stored: each of the two T choices has a single value, so only the kind is
    // checked.
    if (!in.is_null()) return Err(invalid_type(in, expected()));
    return Ok();
  }
  static void write(Writer& writer, const T&) { writer.null_value(); }
};

// A pass-through value: any JSON, written back as it was read.
template <>
struct Codec<Value> {
  static std::string_view expected() { return "any valid JSON value"; }
  template <detail::Source V>
  static Status read(V& in, Value& out, const ReadContext&) {
    // Accepts every kind and never fails, so the Value is kept as parsed.
    out = detail::steal(in);
    return Ok();
  }
  static void write(Writer& writer, const Value& value) { writer.value(value); }
};

}  // namespace velmaris::json
