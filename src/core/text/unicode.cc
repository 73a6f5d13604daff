#include "core/text/unicode.h"

#include <cstdint>
#include <memory>
#include <new>
#include <stdexcept>

#include <fmt/format.h>
#include <unicode/bytestream.h>
#include <unicode/normalizer2.h>
#include <unicode/stringpiece.h>
#include <unicode/uchar.h>
#include <unicode/ucasemap.h>
#include <unicode/utypes.h>

#include "core/text/utf8_lossy.h"

namespace velmaris::text {
namespace {

// The one place where an ICU failure becomes an exception.
void throw_on_icu_failure(UErrorCode status, const char* operation) {
  if (U_SUCCESS(status)) return;
  if (status == U_MEMORY_ALLOCATION_ERROR) throw std::bad_alloc();
  throw std::runtime_error(fmt::format("ICU {} failed: {}", operation, u_errorName(status)));
}

// ICU counts in int32_t; a result may be three times as long as its input.
constexpr std::size_t kMaxInputBytes = INT32_MAX / 3;

// Holds `text` as valid UTF-8: a view of the input when it already is, else
// a lossy copy.
class ValidUtf8 {
 public:
  explicit ValidUtf8(std::string_view text) {
    if (is_valid_utf8(text)) {
      view_ = text;
    } else {
      copy_ = utf8_lossy(text);
      view_ = copy_;
    }
    if (view_.size() > kMaxInputBytes) throw std::length_error("text too long for ICU");
  }
  ValidUtf8(const ValidUtf8&) = delete;
  ValidUtf8& operator=(const ValidUtf8&) = delete;

  std::string_view view() const { return view_; }

 private:
  std::string copy_;
  std::string_view view_;
};

struct CaseMapCloser {
  void operator()(UCaseMap* map) const { ucasemap_close(map); }
};
using CaseMap = std::unique_ptr<UCaseMap, CaseMapCloser>;

// A case map of the root locale (""), made once per thread: a UCaseMap may
// not be shared between threads.
const UCaseMap* root_case_map() {
  thread_local CaseMap map = [] {
    UErrorCode status = U_ZERO_ERROR;
    CaseMap opened(ucasemap_open("", U_FOLD_CASE_DEFAULT, &status));
    throw_on_icu_failure(status, "case map");
    return opened;
  }();
  return map.get();
}

using Utf8CaseFunction = int32_t (*)(const UCaseMap*, char*, int32_t, const char*, int32_t,
                                     UErrorCode*);

bool is_ascii(std::string_view text) {
  for (const char byte : text) {
    if (static_cast<unsigned char>(byte) >= 0x80) return false;
  }
  return true;
}

// ASCII text maps by the ASCII letters alone under the root locale's full
// case mapping, so it skips ICU (the songbook and the parser map many short
// words).
std::string map_ascii_case(std::string_view text, char from_first, char from_last, int shift) {
  std::string result(text);
  for (char& byte : result) {
    if (byte >= from_first && byte <= from_last) byte = static_cast<char>(byte + shift);
  }
  return result;
}

std::string map_case(std::string_view text, Utf8CaseFunction function, const char* operation) {
  const ValidUtf8 input(text);
  const std::string_view source = input.view();
  if (source.empty()) return {};
  // Full case mapping grows a text by at most three times in UTF-8; start
  // with a little slack and let ICU say when it needs more.
  std::string result(source.size() + source.size() / 2 + 4, '\0');
  for (int attempt = 0; attempt < 2; ++attempt) {
    UErrorCode status = U_ZERO_ERROR;
    const int32_t length =
        function(root_case_map(), result.data(), static_cast<int32_t>(result.size()), source.data(),
                 static_cast<int32_t>(source.size()), &status);
    if (status == U_BUFFER_OVERFLOW_ERROR) {
      result.assign(static_cast<std::size_t>(length), '\0');
      continue;
    }
    throw_on_icu_failure(status, operation);
    result.resize(static_cast<std::size_t>(length));
    return result;
  }
  throw std::runtime_error(fmt::format("ICU {} failed: the result did not fit", operation));
}

std::string normalize(std::string_view text, const icu::Normalizer2* (*instance)(UErrorCode&),
                      const char* operation) {
  const ValidUtf8 input(text);
  UErrorCode status = U_ZERO_ERROR;
  const icu::Normalizer2* normalizer = instance(status);
  throw_on_icu_failure(status, operation);
  std::string result;
  icu::StringByteSink<std::string> sink(&result, static_cast<int32_t>(input.view().size()));
  normalizer->normalizeUTF8(
      0, icu::StringPiece(input.view().data(), static_cast<int32_t>(input.view().size())), sink,
      nullptr, status);
  throw_on_icu_failure(status, operation);
  return result;
}

}  // namespace

std::string to_lower(std::string_view text) {
  if (is_ascii(text)) return map_ascii_case(text, 'A', 'Z', 'a' - 'A');
  return map_case(text, ucasemap_utf8ToLower, "lower-case mapping");
}

std::string to_upper(std::string_view text) {
  if (is_ascii(text)) return map_ascii_case(text, 'a', 'z', 'A' - 'a');
  return map_case(text, ucasemap_utf8ToUpper, "upper-case mapping");
}

std::string fold_case(std::string_view text) { return map_case(text, ucasemap_utf8FoldCase, "case folding"); }

std::string to_nfc(std::string_view text) {
  return normalize(text, icu::Normalizer2::getNFCInstance, "NFC normalisation");
}

std::string to_nfd(std::string_view text) {
  return normalize(text, icu::Normalizer2::getNFDInstance, "NFD normalisation");
}

bool is_white_space(char32_t code_point) {
  return code_point <= 0x10FFFF && u_isUWhiteSpace(static_cast<UChar32>(code_point));
}

bool is_alphabetic(char32_t code_point) {
  return code_point <= 0x10FFFF && u_isUAlphabetic(static_cast<UChar32>(code_point));
}

bool is_numeric(char32_t code_point) {
  if (code_point > 0x10FFFF) return false;
  const int8_t category = u_charType(static_cast<UChar32>(code_point));
  return category == U_DECIMAL_DIGIT_NUMBER || category == U_LETTER_NUMBER ||
         category == U_OTHER_NUMBER;
}

bool is_uppercase(char32_t code_point) {
  return code_point <= 0x10FFFF && u_isUUppercase(static_cast<UChar32>(code_point));
}

bool is_alphanumeric(char32_t code_point) {
  return is_alphabetic(code_point) || is_numeric(code_point);
}

}  // namespace velmaris::text
