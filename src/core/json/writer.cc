/*
 * Writes JSON text by appending to the caller's string. Its only state is a stack of levels,
 * recording whether each open container has an element yet, and a flag set after a key. Every
 * value method first calls before_value, which emits the separator its position needs. open and
 * close wrap containers, and in pretty style the indent follows the stack depth. value() walks a
 * parsed Value recursively through the same methods.
 */
#include "core/json/writer.h"

#include <cassert>
#include <charconv>

#include "core/json/number_format.h"
#include "core/json/string_escape.h"
#include "core/json/value.h"

namespace velmaris::json {

Writer::Writer(std::string& out, Style style) : out_(out), style_(style) {}

void Writer::new_line() {
  out_ += '\n';
  // The indent is two spaces per open level.
  out_.append(levels_.size() * 2, ' ');
}

// Separates a value from what came before: nothing after a key or at the top
// level, else a comma (after the first element) and, when pretty, a new line.
void Writer::before_value() {
  // The value after a key goes right after the colon, with no comma or line break.
  if (after_key_) {
    after_key_ = false;
    return;
  }
  if (levels_.empty()) return;
  Level& level = levels_.back();
  // The first element gets no comma; each later one gets one before its new line.
  if (!level.empty) out_ += ',';
  level.empty = false;
  if (style_ == Style::kPretty) new_line();
}

void Writer::open(char bracket) {
  before_value();
  out_ += bracket;
  levels_.push_back(Level{});
}

void Writer::close(char bracket) {
  assert(!levels_.empty() && !after_key_);
  const bool empty = levels_.back().empty;
  // Popping before the new line indents the closing bracket one level less than the elements; an
  // empty container gets no line break and stays {} or [].
  levels_.pop_back();
  if (style_ == Style::kPretty && !empty) new_line();
  out_ += bracket;
}

void Writer::begin_object() { open('{'); }
void Writer::end_object() { close('}'); }
void Writer::begin_array() { open('['); }
void Writer::end_array() { close(']'); }

void Writer::key(std::string_view name) {
  assert(!levels_.empty() && !after_key_);
  before_value();
  append_json_string(out_, name);
  // In pretty style inside an object, key("a") followed by int_value(1) writes a new line, two
  // spaces and "a": 1.
  out_ += style_ == Style::kPretty ? std::string_view(": ") : std::string_view(":");
  after_key_ = true;
}

void Writer::null_value() {
  before_value();
  out_ += "null";
}

void Writer::bool_value(bool value) {
  before_value();
  out_ += value ? std::string_view("true") : std::string_view("false");
}

void Writer::int_value(std::int64_t value) {
  before_value();
  // 24 bytes hold the longest 64-bit integer: 20 digits, or 19 digits and a minus sign.
  char text[24];
  const auto result = std::to_chars(text, text + sizeof text, value);
  out_.append(text, result.ptr);
}

void Writer::uint_value(std::uint64_t value) {
  before_value();
  char text[24];
  const auto result = std::to_chars(text, text + sizeof text, value);
  out_.append(text, result.ptr);
}

void Writer::double_value(double value) {
  before_value();
  append_double(out_, value);
}

void Writer::string_value(std::string_view value) {
  before_value();
  append_json_string(out_, value);
}

void Writer::value(const Value& value) {
  switch (value.kind()) {
    case Value::Kind::kNull:
      null_value();
      break;
    case Value::Kind::kBool:
      bool_value(value.as_bool());
      break;
    case Value::Kind::kSigned:
      int_value(value.as_signed());
      break;
    case Value::Kind::kUnsigned:
      uint_value(value.as_unsigned());
      break;
    case Value::Kind::kFloat:
      double_value(value.as_float());
      break;
    case Value::Kind::kString:
      string_value(value.as_string());
      break;
    case Value::Kind::kArray:
      begin_array();
      // Elements and members go through the same public methods, so their separators and
      // indentation match hand-written calls.
      for (const Value& element : value.as_array()) this->value(element);
      end_array();
      break;
    case Value::Kind::kObject:
      begin_object();
      // Members are written in their stored order, repeated keys included.
      for (const Member& member : value.as_object()) {
        key(member.key);
        this->value(member.value);
      }
      end_object();
      break;
  }
}

}  // namespace velmaris::json
