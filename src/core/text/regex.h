#pragma once

// Regular expressions on PCRE2, compiled the one way the product uses them:
// UTF-8 with Unicode properties for \d and the POSIX classes (UTF, UCP), `$`
// only at the very end of the subject (DOLLAR_ENDONLY), and a line feed as the
// only newline, so that `.` matches every character except a line feed. No
// other flag: matching is case-sensitive and `^` is the start of the subject.
//
// PCRE2's own `\s` and `\w` differ from the Unicode definitions; patterns that
// need those write `\p{White_Space}` and
// `[\p{Alphabetic}\p{M}\p{Nd}\p{Pc}\p{Join_Control}]` (see kWhiteSpaceClass and
// kWordClass).
//
// Thread safety: a compiled Regex is immutable; any number of threads may
// match against it at once (each match has its own match data).

#include <array>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/result.h"

struct pcre2_real_code_8;

namespace velmaris::text {

inline constexpr std::string_view kWhiteSpaceClass = R"(\p{White_Space})";
inline constexpr std::string_view kWordClass = R"([\p{Alphabetic}\p{M}\p{Nd}\p{Pc}\p{Join_Control}])";

// The groups of one match: group 0 is the whole match; a group that did not
// take part is empty (nullopt). Views point into the matched subject.
class RegexMatch {
 public:
  static constexpr std::size_t kMaxGroups = 16;  // group 0 included

  const std::optional<std::string_view>& group(std::size_t index) const { return groups_.at(index); }
  std::size_t size() const { return count_; }

 private:
  friend class Regex;
  std::array<std::optional<std::string_view>, kMaxGroups> groups_{};
  std::size_t count_ = 0;
};

class Regex {
 public:
  // Compiles `pattern` (JIT-compiled where the platform supports it). Fails
  // with "Regex error at offset {}: {}" and PCRE2's message, or when the
  // pattern has more capture groups than RegexMatch holds.
  [[nodiscard]] static Result<Regex> compile(std::string_view pattern);

  // The first match in `subject` (leftmost-first, as a backtracking engine
  // reports it), or nullopt when there is none. A subject that is not valid
  // UTF-8, or a match that exceeds PCRE2's resource limits, gives nullopt.
  std::optional<RegexMatch> match(std::string_view subject) const;

  // `subject` with every match removed: the leftmost match, then the next one
  // after its end, and so on (matches do not overlap). An empty match removes
  // nothing; the search goes on one character further. A subject that is not
  // valid UTF-8 comes back unchanged.
  std::string remove_all(std::string_view subject) const;

  std::size_t capture_count() const { return capture_count_; }

 private:
  struct CodeDeleter {
    void operator()(pcre2_real_code_8* code) const;
  };

  explicit Regex(std::unique_ptr<pcre2_real_code_8, CodeDeleter> code, std::size_t capture_count)
      : code_(std::move(code)), capture_count_(capture_count) {}

  std::unique_ptr<pcre2_real_code_8, CodeDeleter> code_;
  std::size_t capture_count_;
};

// `pattern` with every `\s` written as kWhiteSpaceClass and every `\w` as
// kWordClass; other escapes stay as they are. For patterns stated with the
// Unicode meanings of those classes. REQUIRES: no `\w` inside brackets (it
// would become a bracket inside a class).
std::string with_unicode_classes(std::string_view pattern);

// Regex::compile(with_unicode_classes(pattern)) for a pattern that is a
// constant of the program: a pattern that does not compile is a defect, so
// the process aborts with the message on standard error.
Regex compile_constant_pattern(std::string_view pattern);

}  // namespace velmaris::text
