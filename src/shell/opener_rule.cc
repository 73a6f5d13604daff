#include "shell/opener_rule.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <fmt/format.h>
#include <pcre2.h>

#include <cstdlib>
#include <memory>

namespace velmaris::shell {
namespace {

// PCRE2's own \w misses combining marks and connector punctuation; the rule's
// word character is the Unicode one.
constexpr std::string_view kUnicodeWord = R"([\p{Alphabetic}\p{M}\p{Nd}\p{Pc}\p{Join_Control}])";

std::string pcre2_pattern(std::string_view rule) {
  std::string pattern;
  for (std::size_t i = 0; i < rule.size(); ++i) {
    if (rule[i] == '\\' && i + 1 < rule.size() && rule[i + 1] == 'w') {
      pattern += kUnicodeWord;
      ++i;
    } else {
      pattern += rule[i];
      if (rule[i] == '\\' && i + 1 < rule.size()) pattern += rule[++i];
    }
  }
  return pattern;
}

struct CodeDeleter {
  void operator()(pcre2_code* code) const { pcre2_code_free(code); }
};
struct MatchDataDeleter {
  void operator()(pcre2_match_data* data) const { pcre2_match_data_free(data); }
};

// Compiled once; read-only afterwards. The configured rule compiles, so a
// failure here is a build fault and ends the process with the opener's text.
const pcre2_code* compiled_rule() {
  static const std::unique_ptr<pcre2_code, CodeDeleter> code = [] {
    const std::string pattern = pcre2_pattern(anchored_opener_rule());
    std::unique_ptr<pcre2_compile_context, decltype(&pcre2_compile_context_free)> context(
        pcre2_compile_context_create(nullptr), &pcre2_compile_context_free);
    pcre2_set_newline(context.get(), PCRE2_NEWLINE_LF);
    int error_code = 0;
    PCRE2_SIZE error_offset = 0;
    pcre2_code* raw =
        pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(),
                      PCRE2_UTF | PCRE2_UCP | PCRE2_DOLLAR_ENDONLY, &error_code, &error_offset, context.get());
    if (raw == nullptr) {
      PCRE2_UCHAR message[256];
      pcre2_get_error_message(error_code, message, sizeof message);
      fmt::print(stderr, "invalid regex {}: {}\n", anchored_opener_rule(), reinterpret_cast<const char*>(message));
      std::abort();
    }
    pcre2_jit_compile(raw, PCRE2_JIT_COMPLETE);  // falls back to the interpreter when unavailable
    return std::unique_ptr<pcre2_code, CodeDeleter>(raw);
  }();
  return code.get();
}

}  // namespace

std::string anchored_opener_rule() { return fmt::format("^{}$", kOpenerRule); }

std::string opener_refusal() {
  return fmt::format("Scoped command argument at position 0 was found, but failed regex validation {}",
                     anchored_opener_rule());
}

Status check_opener_target(std::string_view target) {
  const pcre2_code* code = compiled_rule();
  std::unique_ptr<pcre2_match_data, MatchDataDeleter> match(pcre2_match_data_create_from_pattern(code, nullptr));
  // A subject that is not valid UTF-8 fails to match (negative result) and is
  // refused like any other mismatch.
  const int result =
      pcre2_match(code, reinterpret_cast<PCRE2_SPTR>(target.data()), target.size(), 0, 0, match.get(), nullptr);
  if (result >= 0) return Ok();
  return Err(opener_refusal());
}

}  // namespace velmaris::shell
