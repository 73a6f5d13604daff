#pragma once

// The contract every JSON codec of a C++ type follows. codec.h gathers the
// codecs and the functions to use; include that, not this.
//
// Codec<T> provides
//   static std::string_view expected();
//       the kind T expects, as the messages name it ("u64", "struct X").
//   template <Source V> static Status read(V& in, T& out, const ReadContext&);
//       fills `out` from `in`, or fails with the reader's text and stops at
//       the first fault. V is `const Value` (values are copied) or `Value`
//       (strings and containers are moved out; each node is read once).
//       `out` starts default-constructed.
//   static void write(Writer& writer, const T& value);
//       writes one JSON value.

#include <concepts>
#include <optional>
#include <string_view>
#include <type_traits>
#include <utility>

#include "core/json/read_error.h"
#include "core/json/record.h"
#include "core/json/value.h"
#include "core/json/writer.h"
#include "core/result.h"

namespace velmaris::json {

// What a reader does when one object names a declared field twice.
enum class DuplicateKeys {
  kLastWins,  // the last occurrence counts; the earlier ones are not checked
  kFail,      // "duplicate field `x`"; keys a record does not declare may repeat
};

struct ReadContext {
  DuplicateKeys duplicates = DuplicateKeys::kLastWins;
};

template <class T>
struct Codec;  // specialised below for every supported type

template <class T>
inline constexpr bool is_optional_v = false;
template <class T>
inline constexpr bool is_optional_v<std::optional<T>> = true;

namespace detail {

template <class V>
concept Source = std::same_as<std::remove_const_t<V>, Value>;

// Moves out of a mutable source, copies from a const one (a const X&& binds
// to the copy constructor and copy assignment).
template <class X>
constexpr X&& steal(X& x) {
  return std::move(x);
}

// Found through argument-dependent lookup: the declarations of record.h sit
// in the type's own namespace.
template <class T>
concept Record = std::is_class_v<T> && requires {
  velmaris_json_record(static_cast<const T*>(nullptr));
};

// A record declared with VELMARIS_REJECT_REPEATED_FIELDS.
template <class T>
concept RejectsRepeatedFields = requires {
  velmaris_json_rejects_repeated_fields(static_cast<const T*>(nullptr));
};

template <class T>
concept Enum = std::is_enum_v<T> && requires {
  velmaris_json_enum(static_cast<const T*>(nullptr));
};

template <class T>
concept DataEnum = std::is_class_v<T> && requires {
  velmaris_json_variant(static_cast<const T*>(nullptr));
  typename T::variant_type;
};

}  // namespace detail
}  // namespace velmaris::json
