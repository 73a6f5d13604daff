#pragma once

// Declaring a record, an enumeration or an enumeration with data: one line
// beside the type gives both its JSON writer and its strict reader (codec.h).
// Write the declaration at namespace scope, in the type's own namespace, with
// the type's bare name.
//
//   struct FolderInfo {
//     std::string path;
//     std::uint64_t file_count;
//     std::optional<std::string> note;
//   };
//   VELMARIS_RECORD(FolderInfo, path, file_count, note);
//
// A record is written as an object with the members in the order listed, the
// member names as keys, an empty optional as null. It is read from an object
// (keys in any order, undeclared keys ignored, every listed member that is not
// a std::optional required) or from an array of exactly one value per member
// in that order. Its expected-kind name in messages is "struct FolderInfo".
// Every listed member's type must be one that codec.h supports; leave a
// member out of the list and it is neither written nor read.
//
//   enum class RiskLevel { Low, Medium, High, Critical };
//   VELMARIS_ENUM(RiskLevel, Low, Medium, High, Critical);     // wire names "Low", ...
//   enum class SyncStatus { kPending, kDryRun };
//   VELMARIS_ENUM_NAMED(SyncStatus, (kPending, "pending"), (kDryRun, "dry_run"));
//
// An enumeration is written as the string of its wire name; an undeclared
// value is written as null.
//
//   struct Daily {};                                             // a variant without fields
//   struct Weekly { std::uint32_t day_of_week; std::string time; };
//   VELMARIS_RECORD(Weekly, day_of_week, time);
//   VELMARIS_VARIANT(ScanFrequency, (Daily, "Daily"), (Weekly, "Weekly"));
//
// VELMARIS_VARIANT defines the type ScanFrequency: a std::variant of the
// listed alternatives (std::visit, std::get and index() work on it). An
// alternative declared as a record is a variant with fields, written as
// {"Weekly":{...}}; an empty struct without a record declaration is a variant
// without fields, written as the bare string "Daily".
//
//   VELMARIS_REJECT_REPEATED_FIELDS(QuarantineRule);
//
// makes every reading of that record fail on a field given twice ("duplicate
// field `x`"), whatever policy its caller chose (a command's argument is read
// with the last occurrence winning): for stores whose format forbids it. The
// policy reaches the records and variants inside it.

#include <array>
#include <cstddef>
#include <string_view>
#include <tuple>
#include <variant>

#include "core/preprocessor.h"

namespace velmaris::json::detail {

template <class T, class F>
struct Field {
  std::string_view key;
  F T::*member;
};

template <class Fields>
struct RecordInfo {
  std::string_view name;      // "FolderInfo"
  std::string_view expected;  // "struct FolderInfo"
  Fields fields;              // std::tuple<Field<T, F>...>, in declaration order
};
template <class Fields>
RecordInfo(std::string_view, std::string_view, Fields) -> RecordInfo<Fields>;

template <class E, std::size_t N>
struct EnumInfo {
  std::string_view name;
  std::array<E, N> values;
  std::array<std::string_view, N> names;  // wire names, in the order of `values`
};

template <std::size_t N>
struct VariantInfo {
  std::string_view name;
  std::array<std::string_view, N> names;  // wire names, in the order of the alternatives
};

// std::variant<Ts...>; the leading void lets a macro emit ", T" per alternative.
template <class Void, class... Ts>
using VariantOf = std::variant<Ts...>;

}  // namespace velmaris::json::detail

#define VELMARIS_JSON_FIRST_(first, second) first
#define VELMARIS_JSON_SECOND_(first, second) second

#define VELMARIS_JSON_FIELD_(Type, name) \
  ::velmaris::json::detail::Field<Type, decltype(Type::name)>{#name, &Type::name},

#define VELMARIS_RECORD(Type, ...)                                                                           \
  constexpr auto velmaris_json_record(const Type*) {                                                         \
    return ::velmaris::json::detail::RecordInfo{                                                             \
        #Type, "struct " #Type, std::tuple{VELMARIS_FOR_EACH_ARG(VELMARIS_JSON_FIELD_, Type, __VA_ARGS__)}}; \
  }                                                                                                          \
  static_assert(true)

#define VELMARIS_JSON_ENUM_VALUE_(Type, value) Type::value,
#define VELMARIS_JSON_ENUM_NAME_(value) #value,

#define VELMARIS_ENUM(Type, ...)                                                    \
  constexpr auto velmaris_json_enum(const Type*) {                                  \
    return ::velmaris::json::detail::EnumInfo<Type, VELMARIS_PP_NARG(__VA_ARGS__)>{ \
        #Type,                                                                      \
        {VELMARIS_FOR_EACH_ARG(VELMARIS_JSON_ENUM_VALUE_, Type, __VA_ARGS__)},      \
        {VELMARIS_FOR_EACH(VELMARIS_JSON_ENUM_NAME_, __VA_ARGS__)}};                \
  }                                                                                 \
  static_assert(true)

#define VELMARIS_JSON_NAMED_VALUE_(Type, pair) Type::VELMARIS_JSON_FIRST_ pair,
#define VELMARIS_JSON_NAMED_NAME_(pair) VELMARIS_JSON_SECOND_ pair,

#define VELMARIS_ENUM_NAMED(Type, ...)                                              \
  constexpr auto velmaris_json_enum(const Type*) {                                  \
    return ::velmaris::json::detail::EnumInfo<Type, VELMARIS_PP_NARG(__VA_ARGS__)>{ \
        #Type,                                                                      \
        {VELMARIS_FOR_EACH_ARG(VELMARIS_JSON_NAMED_VALUE_, Type, __VA_ARGS__)},     \
        {VELMARIS_FOR_EACH(VELMARIS_JSON_NAMED_NAME_, __VA_ARGS__)}};               \
  }                                                                                 \
  static_assert(true)

#define VELMARIS_REJECT_REPEATED_FIELDS(Type)                                        \
  constexpr bool velmaris_json_rejects_repeated_fields(const Type*) { return true; } \
  static_assert(true)

#define VELMARIS_JSON_VARIANT_TYPE_(pair) , VELMARIS_JSON_FIRST_ pair

#define VELMARIS_VARIANT(Type, ...)                                                                             \
  struct Type                                                                                                   \
      : ::velmaris::json::detail::VariantOf<void VELMARIS_FOR_EACH(VELMARIS_JSON_VARIANT_TYPE_, __VA_ARGS__)> { \
    using variant_type =                                                                                        \
        ::velmaris::json::detail::VariantOf<void VELMARIS_FOR_EACH(VELMARIS_JSON_VARIANT_TYPE_, __VA_ARGS__)>;  \
    using variant_type::variant_type;                                                                           \
    using variant_type::operator=;                                                                              \
  };                                                                                                            \
  constexpr auto velmaris_json_variant(const Type*) {                                                           \
    return ::velmaris::json::detail::VariantInfo<VELMARIS_PP_NARG(__VA_ARGS__)>{                                \
        #Type, {VELMARIS_FOR_EACH(VELMARIS_JSON_NAMED_NAME_, __VA_ARGS__)}};                                    \
  }                                                                                                             \
  static_assert(true)
