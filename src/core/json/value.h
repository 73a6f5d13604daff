#pragma once

// A parsed JSON document that keeps everything the text said: every member of
// an object in document order, a repeated key included, and the kind of every
// number (negative integer, non-negative integer, floating point). The strict
// record reader (codec.h) works on it, so that it can apply its own rule to a
// repeated key.

#include <concepts>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "core/result.h"

namespace velmaris::json {

struct Member;

class Value {
 public:
  // kSigned holds negative integers only: a non-negative integer is always
  // kUnsigned, however it was made.
  enum class Kind { kNull, kBool, kSigned, kUnsigned, kFloat, kString, kArray, kObject };

  using Array = std::vector<Value>;
  using Object = std::vector<Member>;

  // Implicit conversions from the C++ form of each kind, by design.
  // clang-format off
  Value() = default;
  Value(std::nullptr_t) {}
  Value(bool value) : data_(value) {}
  template <std::signed_integral I>
    requires(!std::same_as<I, bool>)
  Value(I value) {
    if (value < 0) {
      data_ = static_cast<std::int64_t>(value);
    } else {
      data_ = static_cast<std::uint64_t>(value);
    }
  }
  template <std::unsigned_integral I>
    requires(!std::same_as<I, bool>)
  Value(I value) : data_(static_cast<std::uint64_t>(value)) {}
  Value(double value) : data_(value) {}
  Value(std::string value) : data_(std::move(value)) {}
  Value(std::string_view value) : data_(std::string(value)) {}
  Value(const char* value) : data_(std::string(value)) {}
  Value(const void*) = delete;  // any other pointer would silently become a bool
  Value(Array value) : data_(std::move(value)) {}
  Value(Object value) : data_(std::move(value)) {}
  // clang-format on

  Kind kind() const { return static_cast<Kind>(data_.index()); }
  bool is_null() const { return kind() == Kind::kNull; }
  bool is_bool() const { return kind() == Kind::kBool; }
  bool is_integer() const { return kind() == Kind::kSigned || kind() == Kind::kUnsigned; }
  bool is_number() const { return is_integer() || kind() == Kind::kFloat; }
  bool is_string() const { return kind() == Kind::kString; }
  bool is_array() const { return kind() == Kind::kArray; }
  bool is_object() const { return kind() == Kind::kObject; }

  // The accessors below REQUIRE the matching kind (they throw
  // std::bad_variant_access otherwise).
  bool as_bool() const { return std::get<bool>(data_); }
  std::int64_t as_signed() const { return std::get<std::int64_t>(data_); }
  std::uint64_t as_unsigned() const { return std::get<std::uint64_t>(data_); }
  double as_float() const { return std::get<double>(data_); }
  const std::string& as_string() const { return std::get<std::string>(data_); }
  std::string& as_string() { return std::get<std::string>(data_); }
  const Array& as_array() const { return std::get<Array>(data_); }
  Array& as_array() { return std::get<Array>(data_); }
  const Object& as_object() const { return std::get<Object>(data_); }
  Object& as_object() { return std::get<Object>(data_); }

  // Any number as a double (integers converted); REQUIRES is_number().
  double as_double() const;

  // Object member by key, the LAST occurrence when the key repeats; nullptr
  // when absent or when this is not an object.
  const Value* find(std::string_view key) const;
  // The same, for moving the member's content out (read<T>(std::move(*v))).
  Value* find(std::string_view key);

  // Same kind and same content; objects compare member by member in order,
  // repeated keys included. A NaN float equals nothing.
  friend bool operator==(const Value& a, const Value& b);

 private:
  std::variant<std::monostate, bool, std::int64_t, std::uint64_t, double, std::string, Array, Object> data_;
};

struct Member {
  std::string key;
  Value value;

  friend bool operator==(const Member& a, const Member& b) = default;
};

// The deepest nesting of arrays and objects that parse() accepts.
inline constexpr int kMaxDepth = 128;

// Parses JSON text into a Value. The whole text must be one JSON value
// (surrounding white space aside). Strings must be valid UTF-8. Integers
// beyond the 64-bit range become floats; a float beyond the double range is
// an error.
// Errors: the parser's message (for example "parse error at line 1, column 2:
// syntax error while parsing value - ..."), or "recursion limit exceeded" when
// arrays and objects nest deeper than kMaxDepth.
[[nodiscard]] Result<Value> parse(std::string_view text);

}  // namespace velmaris::json
