#pragma once

// The receiver of nlohmann's SAX events that builds a Value keeping every
// member (nlohmann's own DOM would merge a repeated key). parse() drives it
// over a whole text; a streaming reader can hand it the events of one part of
// a document at a time (take_root() between parts).
//
// Errors: "recursion limit exceeded" when arrays and objects nest deeper than
// kMaxDepth; the parser's own message without nlohmann's
// "[json.exception.<kind>.<id>] " prefix (parser_message).

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/json/value.h"

namespace velmaris::json {

// An exception text of nlohmann's without its "[json.exception.<kind>.<id>] "
// prefix, e.g. "parse error at line 1, column 2: syntax error while parsing
// value - ...".
std::string parser_message(std::string_view what);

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
  bool key(string_t& key);
  bool end_object() { return close(); }
  bool start_array(std::size_t) { return open(Value(Value::Array{})); }
  bool end_array() { return close(); }

  bool parse_error(std::size_t, const std::string&, const nlohmann::json::exception& error);

  // How many arrays and objects are open.
  std::size_t depth() const { return open_.size(); }
  // The value built so far; moved out, the builder is ready for the next one.
  // REQUIRES: depth() == 0.
  Value take_root() { return std::move(root_); }
  Value& root() { return root_; }
  const std::string& error() const { return error_; }

 private:
  Value* slot();
  bool put(Value&& value);
  bool open(Value&& container);
  bool close();

  Value root_;
  // The containers being filled, innermost last; a pointer stays valid
  // because a container's parent never grows while the container is open (it
  // is the parent's last element).
  std::vector<Value*> open_;
  std::string error_;
};

}  // namespace velmaris::json
