/*
 * Builds an nlohmann::json DOM from text through nlohmann's SAX interface. The builder forwards
 * every event to nlohmann's own DOM parser but counts the arrays and objects currently open. When
 * one more open would pass kMaxDepth, the builder refuses the event, which stops sax_parse, and
 * parse_dom reports the depth fault. Other faults come back as nlohmann's exception text.
 */
#include "core/json/dom_parse.h"

#include <cstddef>
#include <string>

#include "core/json/value.h"

namespace velmaris::json {
namespace {

// nlohmann's DOM builder, refusing to open a container deeper than kMaxDepth.
// Its parse errors throw, as nlohmann::json::parse's do.
class BoundedDomBuilder {
 public:
  using Dom = nlohmann::detail::json_sax_dom_parser<nlohmann::json>;
  using number_integer_t = nlohmann::json::number_integer_t;
  using number_unsigned_t = nlohmann::json::number_unsigned_t;
  using number_float_t = nlohmann::json::number_float_t;
  using string_t = nlohmann::json::string_t;
  using binary_t = nlohmann::json::binary_t;

  explicit BoundedDomBuilder(nlohmann::json& root) : dom_(root) {}

  bool null() { return dom_.null(); }
  bool boolean(bool value) { return dom_.boolean(value); }
  bool number_integer(number_integer_t value) { return dom_.number_integer(value); }
  bool number_unsigned(number_unsigned_t value) { return dom_.number_unsigned(value); }
  bool number_float(number_float_t value, const string_t& text) { return dom_.number_float(value, text); }
  bool string(string_t& value) { return dom_.string(value); }
  bool binary(binary_t& value) { return dom_.binary(value); }
  // The depth check runs before the DOM sees the event, so a refused container is never added.
  // Because depth_ counts the containers still open, with a kMaxDepth of N the (N+1)th nested open
  // fails while any number of sibling containers pass.
  bool start_object(std::size_t size) { return open() && dom_.start_object(size); }
  bool key(string_t& key) { return dom_.key(key); }
  bool end_object() { return close() && dom_.end_object(); }
  bool start_array(std::size_t size) { return open() && dom_.start_array(size); }
  bool end_array() { return close() && dom_.end_array(); }
  template <class Exception>
  bool parse_error(std::size_t position, const std::string& token, const Exception& error) {
    return dom_.parse_error(position, token, error);
  }

  bool too_deep() const { return too_deep_; }

 private:
  bool open() {
    if (depth_ >= static_cast<std::size_t>(kMaxDepth)) {
      too_deep_ = true;
      return false;
    }
    ++depth_;
    return true;
  }
  bool close() {
    --depth_;
    return true;
  }

  Dom dom_;
  std::size_t depth_ = 0;
  bool too_deep_ = false;
};

}  // namespace

Result<nlohmann::json> parse_dom(std::string_view text) {
  nlohmann::json root;
  BoundedDomBuilder builder(root);
  try {
    const char* begin = text.data();
    if (!nlohmann::json::sax_parse(begin, begin + text.size(), &builder)) {
      // sax_parse returns false when a handler refused an event; the depth flag tells that refusal
      // apart from any other.
      if (builder.too_deep()) return Err("recursion limit exceeded");
      return Err("parse error");
    }
  } catch (const nlohmann::json::exception& error) {
    return Err("{}", error.what());
  }
  return root;
}

}  // namespace velmaris::json
