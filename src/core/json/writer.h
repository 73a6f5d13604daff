#pragma once

// A streaming JSON writer. It appends to a string the caller owns and keeps
// only its nesting state, so a large document can be written piece by piece:
// between two calls the caller may take the text out of the string (write it
// to a file and clear the string) and carry on.
//
//   std::string out;
//   Writer writer(out, Writer::Style::kPretty);
//   writer.begin_object();
//   writer.key("rows");
//   writer.begin_array();
//   for (const Row& row : rows) {
//     write_value(writer, row);                  // codec.h
//     if (out.size() > kChunk) { sink(out); out.clear(); }
//   }
//   writer.end_array();
//   writer.end_object();
//
// Compact style has no spaces or line breaks. Pretty style puts each member
// and element on its own line, indented by two spaces per level, `"key": value`,
// and writes an empty object or array as `{}` or `[]`; no trailing newline.
// Strings are escaped by append_json_string (invalid UTF-8 becomes U+FFFD),
// doubles by append_double (non-finite values become null).
//
// REQUIRES: calls that form one JSON value: key() only directly inside an
// object and before each of its values, one value per key, ends matching
// begins. The writer does not check this in release builds.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace velmaris::json {

class Value;

class Writer {
 public:
  enum class Style { kCompact, kPretty };

  // `out` must outlive the writer; text is appended to it.
  explicit Writer(std::string& out, Style style = Style::kCompact);
  Writer(const Writer&) = delete;
  Writer& operator=(const Writer&) = delete;

  void begin_object();
  void end_object();
  void begin_array();
  void end_array();
  void key(std::string_view name);

  void null_value();
  void bool_value(bool value);
  void int_value(std::int64_t value);
  void uint_value(std::uint64_t value);
  void double_value(double value);
  void string_value(std::string_view value);
  // A parsed value, written back member by member (repeated keys included).
  void value(const Value& value);

  std::string& out() { return out_; }

 private:
  struct Level {
    bool empty = true;
  };

  void before_value();
  void open(char bracket);
  void close(char bracket);
  void new_line();

  std::string& out_;
  const Style style_;
  std::vector<Level> levels_;
  bool after_key_ = false;
};

}  // namespace velmaris::json
