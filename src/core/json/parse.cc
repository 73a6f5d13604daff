// parse(): nlohmann's SAX parser feeding a builder that keeps every member.

#include "core/json/value.h"

#include <string_view>

#include <nlohmann/json.hpp>

#include "core/json/value_builder.h"

namespace velmaris::json {

Result<Value> parse(std::string_view text) {
  ValueBuilder builder;
  const char* begin = text.data();
  const bool parsed = nlohmann::json::sax_parse(begin, begin + text.size(), &builder);
  if (!parsed) {
    if (builder.error().empty()) return Err("parse error");
    return Err(builder.error());
  }
  return std::move(builder.root());
}

}  // namespace velmaris::json
