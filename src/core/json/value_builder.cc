/*
 * Builds a Value from nlohmann's SAX callbacks. It keeps a stack of pointers to the open
 * containers and writes each new value into the slot the top of the stack selects. An object key
 * first appends a member with a null value, which the next value or container then fills. A
 * callback returning false stops the parse, with the reason kept in error_.
 */
#include "core/json/value_builder.h"

#include <utility>

namespace velmaris::json {

std::string parser_message(std::string_view what) {
  // Strips everything up to the first "] ", so "[json.exception.parse_error.101] parse error..."
  // becomes "parse error..."; text without that closing is returned as it is.
  if (what.starts_with("[json.exception.")) {
    const std::size_t end = what.find("] ");
    if (end != std::string_view::npos) what.remove_prefix(end + 2);
  }
  return std::string(what);
}

bool ValueBuilder::key(string_t& key) {
  open_.back()->as_object().push_back(Member{std::move(key), Value()});
  return true;
}

bool ValueBuilder::parse_error(std::size_t, const std::string&, const nlohmann::json::exception& error) {
  error_ = parser_message(error.what());
  return false;
}

// Where the next value goes: the root, a new array element, or the member
// whose key was just read.
Value* ValueBuilder::slot() {
  if (open_.empty()) return &root_;
  Value* container = open_.back();
  if (container->is_array()) return &container->as_array().emplace_back();
  // For an object, the slot is the value of the member that key() just appended.
  return &container->as_object().back().value;
}

bool ValueBuilder::put(Value&& value) {
  *slot() = std::move(value);
  return true;
}

bool ValueBuilder::open(Value&& container) {
  // Counts the containers already open, so with kMaxDepth 128 the 129th nested container fails.
  if (open_.size() >= static_cast<std::size_t>(kMaxDepth)) {
    error_ = "recursion limit exceeded";
    return false;
  }
  // The slot is taken before the push, so the container lands in its parent and the kept pointer
  // refers to it in place.
  Value* target = slot();
  *target = std::move(container);
  open_.push_back(target);
  return true;
}

bool ValueBuilder::close() {
  open_.pop_back();
  return true;
}

}  // namespace velmaris::json
