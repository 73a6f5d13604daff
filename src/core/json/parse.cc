// parse(): nlohmann's SAX parser feeding a builder that keeps every member.
// nlohmann's own DOM would merge a repeated key; the SAX events show them all.

#include "core/json/value.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace velmaris::json {
namespace {

// nlohmann's messages start with "[json.exception.<kind>.<id>] ".
std::string without_exception_prefix(std::string_view message) {
  if (message.starts_with("[json.exception.")) {
    const std::size_t end = message.find("] ");
    if (end != std::string_view::npos) message.remove_prefix(end + 2);
  }
  return std::string(message);
}

// Builds the Value in place. `open_` holds the containers being filled,
// innermost last; a pointer stays valid because a container's parent never
// grows while the container is open (it is the parent's last element).
class ValueBuilder {
 public:
  using number_integer_t = nlohmann::json::number_integer_t;
  using number_unsigned_t = nlohmann::json::number_unsigned_t;
  using number_float_t = nlohmann::json::number_float_t;
  using string_t = nlohmann::json::string_t;
  using binary_t = nlohmann::json::binary_t;

  bool null() { return put(Value()); }
  bool boolean(bool value) { return put(Value(value)); }
  bool number_integer(number_integer_t value) { return put(Value(value)); }
  bool number_unsigned(number_unsigned_t value) { return put(Value(value)); }
  bool number_float(number_float_t value, const string_t&) { return put(Value(value)); }
  bool string(string_t& value) { return put(Value(std::move(value))); }
  bool binary(binary_t&) { return false; }  // never produced by JSON text

  bool start_object(std::size_t) { return open(Value(Value::Object{})); }
  bool key(string_t& key) {
    open_.back()->as_object().push_back(Member{std::move(key), Value()});
    return true;
  }
  bool end_object() { return close(); }
  bool start_array(std::size_t) { return open(Value(Value::Array{})); }
  bool end_array() { return close(); }

  bool parse_error(std::size_t, const std::string&, const nlohmann::json::exception& error) {
    error_ = without_exception_prefix(error.what());
    return false;
  }

  Value& root() { return root_; }
  const std::string& error() const { return error_; }

 private:
  // Where the next value goes: the root, a new array element, or the member
  // whose key was just read.
  Value* slot() {
    if (open_.empty()) return &root_;
    Value* container = open_.back();
    if (container->is_array()) return &container->as_array().emplace_back();
    return &container->as_object().back().value;
  }

  bool put(Value&& value) {
    *slot() = std::move(value);
    return true;
  }

  bool open(Value&& container) {
    if (open_.size() >= static_cast<std::size_t>(kMaxDepth)) {
      error_ = "recursion limit exceeded";
      return false;
    }
    Value* target = slot();
    *target = std::move(container);
    open_.push_back(target);
    return true;
  }

  bool close() {
    open_.pop_back();
    return true;
  }

  Value root_;
  std::vector<Value*> open_;
  std::string error_;
};

}  // namespace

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
