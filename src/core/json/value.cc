/*
 * Implements the out-of-line Value members: number widening, lookup by key and equality.
 */
#include "core/json/value.h"

#include <ranges>

namespace velmaris::json {

double Value::as_double() const {
  switch (kind()) {
    case Kind::kSigned:
      return static_cast<double>(as_signed());
    case Kind::kUnsigned:
      return static_cast<double>(as_unsigned());
    default:
      // Any non-integer kind falls through to as_float, which throws for a non-number.
      return as_float();
  }
}

const Value* Value::find(std::string_view key) const {
  const Object* members = std::get_if<Object>(&data_);
  if (members == nullptr) return nullptr;
  // Searching from the back makes the last of repeated keys win: {"a":1,"a":2} finds 2.
  for (const Member& member : std::views::reverse(*members)) {
    if (member.key == key) return &member.value;
  }
  return nullptr;
}

// Reuses the const lookup and drops const from its result, since this overload is called on a
// non-const Value.
Value* Value::find(std::string_view key) { return const_cast<Value*>(static_cast<const Value&>(*this).find(key)); }

// Compares the variants, so kind and content must both match; NaN doubles compare unequal.
bool operator==(const Value& a, const Value& b) { return a.data_ == b.data_; }

}  // namespace velmaris::json
