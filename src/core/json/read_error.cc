/*
 * Builds the user-facing failure texts of the strict reader with fmt, keeping one wording per kind
 * of failure. describe_found names a Value by kind, and by content for scalars. invalid_type puts
 * that description into the "invalid type" sentence through invalid_type_text. The remaining
 * functions each fill one fixed sentence from their arguments.
 */
#include "core/json/read_error.h"

#include <fmt/format.h>

#include "core/json/number_format.h"
#include "core/json/string_escape.h"
#include "core/json/value.h"

namespace velmaris::json {

std::string describe_found(const Value& value) {
  switch (value.kind()) {
    case Value::Kind::kNull:
      return "null";
    case Value::Kind::kBool:
      return fmt::format("boolean `{}`", value.as_bool());
    case Value::Kind::kSigned:
      return fmt::format("integer `{}`", value.as_signed());
    case Value::Kind::kUnsigned:
      return fmt::format("integer `{}`", value.as_unsigned());
    case Value::Kind::kFloat:
      // Goes through format_float_for_message so that 1e300 prints as "1e300" rather than hundreds
      // of digits, and NaN or infinity prints as words.
      return fmt::format("floating point `{}`", format_float_for_message(value.as_float()));
    case Value::Kind::kString:
      return "string " + quote_for_message(value.as_string());
    case Value::Kind::kArray:
      return "sequence";
    case Value::Kind::kObject:
      return "map";
  }
  // Reached only for a kind outside the listed cases, which is then named "null".
  return "null";
}

std::string missing_field(std::string_view key) { return fmt::format("missing field `{}`", key); }

std::string duplicate_field(std::string_view key) { return fmt::format("duplicate field `{}`", key); }

std::string invalid_type(const Value& found, std::string_view expected) {
  return invalid_type_text(describe_found(found), expected);
}

std::string invalid_type_text(std::string_view found, std::string_view expected) {
  return fmt::format("invalid type: {}, expected {}", found, expected);
}

// Signed and unsigned overloads keep each full range exact, e.g. 4294967296 or a value above the
// int64 maximum.
std::string invalid_integer(std::int64_t found, std::string_view expected) {
  return fmt::format("invalid value: integer `{}`, expected {}", found, expected);
}

std::string invalid_integer(std::uint64_t found, std::string_view expected) {
  return fmt::format("invalid value: integer `{}`, expected {}", found, expected);
}

std::string invalid_map_value(std::string_view expected) {
  return fmt::format("invalid value: map, expected {}", expected);
}

std::string invalid_length(std::size_t given, std::string_view expected) {
  return fmt::format("invalid length {}, expected {}", given, expected);
}

std::string invalid_length_of(std::size_t given, std::string_view what, std::size_t count) {
  // The plural follows the count: a count of 1 gives "element" and 14 gives "elements".
  return fmt::format("invalid length {}, expected {} with {} element{}", given, what, count, count == 1 ? "" : "s");
}

std::string unknown_variant(std::string_view name, std::span<const std::string_view> expected) {
  std::string text = fmt::format("unknown variant `{}`, ", name);
  // The wording depends on the count: none gives "there are no variants", one "expected `A`", two
  // "expected `A` or `B`", and more a comma-separated "expected one of" list.
  switch (expected.size()) {
    case 0:
      text += "there are no variants";
      break;
    case 1:
      text += fmt::format("expected `{}`", expected[0]);
      break;
    case 2:
      text += fmt::format("expected `{}` or `{}`", expected[0], expected[1]);
      break;
    default:
      text += "expected one of ";
      for (std::size_t i = 0; i < expected.size(); ++i) {
        if (i > 0) text += ", ";
        text += fmt::format("`{}`", expected[i]);
      }
  }
  return text;
}

}  // namespace velmaris::json
