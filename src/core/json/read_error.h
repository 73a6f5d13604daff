#pragma once

// The texts of the strict reader's failures. They reach the user unchanged,
// so they follow one fixed wording:
//   missing field `size_bytes`
//   duplicate field `path`
//   invalid type: string "abc", expected u64
//   invalid value: integer `4294967296`, expected u32
//   invalid length 13, expected struct OrganizeAnalysis with 14 elements
//   unknown variant `Foo`, expected one of `Low`, `Medium`, `High`, `Critical`

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace velmaris::json {

class Value;

// What was found, as the messages name it: "null", "boolean `true`",
// "integer `5`", "floating point `1.5`", "string \"abc\"", "sequence", "map".
std::string describe_found(const Value& value);

std::string missing_field(std::string_view key);
std::string duplicate_field(std::string_view key);
std::string invalid_type(const Value& found, std::string_view expected);
// For a value that is no JSON value of its own ("unit variant").
std::string invalid_type_text(std::string_view found, std::string_view expected);
std::string invalid_integer(std::int64_t found, std::string_view expected);
std::string invalid_integer(std::uint64_t found, std::string_view expected);
std::string invalid_map_value(std::string_view expected);  // "invalid value: map, expected {}"
std::string invalid_length(std::size_t given, std::string_view expected);
// "invalid length {given}, expected {what} with {count} element(s)".
std::string invalid_length_of(std::size_t given, std::string_view what, std::size_t count);
std::string unknown_variant(std::string_view name, std::span<const std::string_view> expected);

}  // namespace velmaris::json
