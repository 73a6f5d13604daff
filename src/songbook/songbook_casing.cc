/*
 * Implements the word casing used for artists and titles. Both title-case functions split their
 * text at white space through join_cased_words and rejoin the words with single spaces. Each
 * passes a lambda that picks a rule per word and is told whether the word comes first. Every rule
 * ends in capitalize_word, which capitalize_name and the hyphen splitter call once per piece.
 */
#include "songbook/songbook_casing.h"

#include <vector>

#include "core/text/unicode.h"
#include "core/text/utf8_decode.h"
#include "core/text/white_space.h"
#include "songbook/songbook_words.h"

namespace velmaris::songbook {
namespace {

// A byte count compared with size(), not a character count.
constexpr std::size_t kKeptCapitalsBytes = 3;

// Whether every letter of `word` is a capital (a word without letters
// counts as all capitals).
bool letters_all_capitals(std::string_view word) {
  // Steps by each decoded code point's length; non-letters such as digits or "&" never fail the
  // test.
  while (!word.empty()) {
    const text::DecodedCodePoint point = text::decode_first_code_point(word);
    if (text::is_alphabetic(point.code_point) && !text::is_uppercase(point.code_point)) return false;
    word.remove_prefix(point.length);
  }
  return true;
}

template <class CaseWord>
std::string join_cased_words(std::string_view text, CaseWord&& case_word) {
  std::string joined;
  joined.reserve(text.size() + 4);
  const std::vector<std::string_view> words = text::split_white_space(text);
  for (std::size_t index = 0; index < words.size(); ++index) {
    if (index > 0) joined.push_back(' ');
    joined += case_word(words[index], index == 0);
  }
  return joined;
}

// "jay-z" gives pieces "jay" and "z", so "Jay-Z"; an empty piece stays empty, so "a--b" becomes
// "A--B".
std::string capitalize_pieces_between_hyphens(std::string_view word) {
  std::string cased;
  while (true) {
    const std::size_t hyphen = word.find('-');
    cased += capitalize_word(word.substr(0, hyphen));
    // With no hyphen left, substr(0, npos) took the whole remainder, so the last piece is already
    // appended.
    if (hyphen == std::string_view::npos) return cased;
    cased.push_back('-');
    word.remove_prefix(hyphen + 1);
  }
}

}  // namespace

std::string capitalize_word(std::string_view word) {
  if (word.empty()) return {};
  // "DJS" is three bytes of capitals and is kept, while "DJSS" is four and becomes "Djss".
  if (word.size() <= kKeptCapitalsBytes && letters_all_capitals(word)) return std::string(word);
  // Taking the first code point's byte length keeps a multibyte first letter such as "é" whole
  // when it is upper-cased.
  const std::size_t first = text::decode_first_code_point(word).length;
  return text::to_upper(word.substr(0, first)) + text::to_lower(word.substr(first));
}

std::string capitalize_name(std::string_view word) {
  const std::size_t apostrophe = word.find('\'');
  if (apostrophe == std::string_view::npos) return capitalize_word(word);
  return capitalize_word(word.substr(0, apostrophe)) + "'" + capitalize_word(word.substr(apostrophe + 1));
}

std::string title_case_artist(std::string_view artist) {
  return join_cased_words(artist, [](std::string_view word, bool first) -> std::string {
    const std::string lower = text::to_lower(word);
    // The fixed spelling is looked up before every other rule, so it applies to the first word
    // too.
    if (const auto spelling = artist_fixed_spelling(lower)) return std::string(*spelling);
    if (!first && is_artist_small_word(lower)) return lower;
    // A word opening with "-" skips the hyphen split and falls through to the later rules.
    if (word.find('-') != std::string_view::npos && !word.starts_with('-')) {
      return capitalize_pieces_between_hyphens(word);
    }
    if (word.find('\'') != std::string_view::npos) return capitalize_name(word);
    return capitalize_word(word);
  });
}

std::string title_case_title(std::string_view title) {
  return join_cased_words(title, [](std::string_view word, bool first) -> std::string {
    // Only later words are matched against the small-word list, so "the end" becomes "The End".
    if (!first) {
      std::string lower = text::to_lower(word);
      if (is_title_small_word(lower)) return lower;
    }
    if (word.find('\'') != std::string_view::npos) return capitalize_name(word);
    return capitalize_word(word);
  });
}

}  // namespace velmaris::songbook
