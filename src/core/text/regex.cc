/*
 * Wraps PCRE2's 8-bit API. compile sets the fixed flags and LF newline, rejects patterns with more
 * groups than RegexMatch holds, and tries JIT. match and remove_all each make their own match data
 * per call, which is why one Regex can serve many threads at once. with_unicode_classes rewrites
 * \s and \w before compiling, and compile_constant_pattern joins the two steps for patterns built
 * into the program.
 */
#include "core/text/regex.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <cstdio>
#include <cstdlib>

#include "core/text/utf8_decode.h"

namespace velmaris::text {
namespace {

struct MatchDataDeleter {
  void operator()(pcre2_match_data* data) const { pcre2_match_data_free(data); }
};

// A negative length (an unknown code, or a message longer than the buffer) falls back to the bare
// number.
std::string pcre2_message(int code) {
  std::array<PCRE2_UCHAR, 256> buffer{};
  const int length = pcre2_get_error_message(code, buffer.data(), buffer.size());
  if (length < 0) return fmt::format("PCRE2 error {}", code);
  return std::string(reinterpret_cast<const char*>(buffer.data()), static_cast<std::size_t>(length));
}

}  // namespace

void Regex::CodeDeleter::operator()(pcre2_real_code_8* code) const { pcre2_code_free(code); }

Result<Regex> Regex::compile(std::string_view pattern) {
  int error_code = 0;
  PCRE2_SIZE error_offset = 0;
  // The context only carries the newline setting into pcre2_compile; it is freed straight after,
  // whether compiling succeeded or not.
  pcre2_compile_context* context = pcre2_compile_context_create(nullptr);
  if (context == nullptr) return Err("Regex error: out of memory");
  pcre2_set_newline(context, PCRE2_NEWLINE_LF);
  pcre2_code* raw = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(),
                                  PCRE2_UTF | PCRE2_UCP | PCRE2_DOLLAR_ENDONLY, &error_code, &error_offset, context);
  pcre2_compile_context_free(context);
  if (raw == nullptr) return Err("Regex error at offset {}: {}", error_offset, pcre2_message(error_code));
  std::unique_ptr<pcre2_real_code_8, CodeDeleter> code(raw);

  std::uint32_t captures = 0;
  pcre2_pattern_info(code.get(), PCRE2_INFO_CAPTURECOUNT, &captures);
  // Group 0 takes one slot, so 15 capturing groups fit and 16 fail.
  if (captures + 1 > RegexMatch::kMaxGroups) {
    return Err("Regex error: {} capture groups, at most {} supported", captures, RegexMatch::kMaxGroups - 1);
  }
  // Without JIT support the interpreter runs the same pattern; only speed differs.
  (void)pcre2_jit_compile(code.get(), PCRE2_JIT_COMPLETE);
  return Regex(std::move(code), captures);
}

std::optional<RegexMatch> Regex::match(std::string_view subject) const {
  std::unique_ptr<pcre2_match_data, MatchDataDeleter> data(pcre2_match_data_create_from_pattern(code_.get(), nullptr));
  if (data == nullptr) return std::nullopt;
  const int result =
      pcre2_match(code_.get(), reinterpret_cast<PCRE2_SPTR>(subject.data()), subject.size(), 0, 0, data.get(), nullptr);
  if (result < 0) return std::nullopt;  // no match, invalid UTF-8, or a resource limit

  RegexMatch match;
  // count_ stays within kMaxGroups because compile refused larger patterns.
  match.count_ = capture_count_ + 1;
  const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(data.get());
  for (std::size_t group = 0; group < match.count_; ++group) {
    const PCRE2_SIZE start = ovector[2 * group];
    const PCRE2_SIZE end = ovector[2 * group + 1];
    // A group that did not take part keeps its nullopt slot.
    if (start == PCRE2_UNSET) continue;
    match.groups_[group] = subject.substr(start, end - start);
  }
  return match;
}

std::string Regex::remove_all(std::string_view subject) const {
  std::unique_ptr<pcre2_match_data, MatchDataDeleter> data(pcre2_match_data_create_from_pattern(code_.get(), nullptr));
  if (data == nullptr) return std::string(subject);
  std::string out;
  // Text between kept_from and the next match's start is copied; the match itself is skipped by
  // moving kept_from to its end.
  std::size_t kept_from = 0;  // start of the text not yet copied
  std::size_t search_from = 0;
  std::uint32_t options = 0;
  while (search_from <= subject.size()) {
    const int result = pcre2_match(code_.get(), reinterpret_cast<PCRE2_SPTR>(subject.data()), subject.size(),
                                   search_from, options, data.get(), nullptr);
    if (result < 0) break;
    // The subject was checked once; later searches skip the check.
    options = PCRE2_NO_UTF_CHECK;
    const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(data.get());
    const std::size_t start = ovector[0];
    const std::size_t end = ovector[1];
    out.append(subject.substr(kept_from, start - kept_from));
    kept_from = end;
    // An empty match must move the search on by one whole code point, because a UTF-mode offset
    // has to sit on a character boundary. For "x*" on "ab": empty at 0, then 1, then 2, and the
    // result is "ab".
    if (end > start) {
      search_from = end;
    } else if (end < subject.size()) {
      // The first search already validated the subject, so the decoded length is that of a real
      // character.
      search_from = end + decode_first_code_point(subject.substr(end)).length;
    } else {
      // An empty match at the very end leaves nothing further to search.
      break;
    }
  }
  out.append(subject.substr(kept_from));
  return out;
}

std::string with_unicode_classes(std::string_view pattern) {
  std::string out;
  out.reserve(pattern.size() * 2);
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    // Skipping the escaped character as well means "\\s" keeps its escaped backslash followed by a
    // literal "s". A lone backslash at the end is copied unchanged.
    if (pattern[i] == '\\' && i + 1 < pattern.size()) {
      const char escaped = pattern[i + 1];
      ++i;
      if (escaped == 's') {
        out += kWhiteSpaceClass;
      } else if (escaped == 'w') {
        out += kWordClass;
      } else {
        out += '\\';
        out += escaped;
      }
      continue;
    }
    out += pattern[i];
  }
  return out;
}

Regex compile_constant_pattern(std::string_view pattern) {
  Result<Regex> compiled = Regex::compile(with_unicode_classes(pattern));
  if (!compiled) {
    fmt::print(stderr, "pattern {} does not compile: {}\n", pattern, compiled.error());
    std::abort();
  }
  return std::move(*compiled);
}

}  // namespace velmaris::text
