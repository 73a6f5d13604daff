/*
 * Holds the songbook's casing word lists as constant arrays and answers membership and spelling
 * lookups by a linear scan with exact byte comparison. A caller must therefore lower-case a word
 * first: "DJ" finds nothing, while "dj" finds "DJ".
 */
#include "songbook/songbook_words.h"

#include <algorithm>
#include <array>
#include <utility>

namespace velmaris::songbook {
namespace {

constexpr std::array<std::string_view, 17> kTitleSmallWords = {
    "the", "a", "an", "and", "or", "but", "in", "on", "at", "to", "for", "of", "with", "by", "from", "is", "it",
};

constexpr std::array<std::string_view, 9> kArtistSmallWords = {
    "the", "and", "of", "feat", "feat.", "ft", "ft.", "vs", "vs.",
};

constexpr std::array<std::pair<std::string_view, std::string_view>, 17> kArtistFixedSpellings = {{
    {"dj", "DJ"},
    {"mc", "MC"},
    {"ii", "II"},
    {"iii", "III"},
    {"iv", "IV"},
    {"jr", "Jr."},
    {"jr.", "Jr."},
    {"sr", "Sr."},
    {"sr.", "Sr."},
    {"r&b", "R&B"},
    {"lil'", "Lil'"},
    {"o'", "O'"},
    // Performers whose names are written in capitals (or with inner capitals)
    // that capitalising the first letter cannot give.
    {"ac/dc", "AC/DC"},
    {"abba", "ABBA"},
    {"inxs", "INXS"},
    {"r.e.m.", "R.E.M."},
    {"ub40", "UB40"},
}};

// Takes the array size as a template parameter, so one scan serves both the 17-word and the 9-word
// tables.
template <std::size_t N>
bool contains(const std::array<std::string_view, N>& words, std::string_view word) {
  return std::find(words.begin(), words.end(), word) != words.end();
}

}  // namespace

bool is_title_small_word(std::string_view lower_word) { return contains(kTitleSmallWords, lower_word); }

bool is_artist_small_word(std::string_view lower_word) { return contains(kArtistSmallWords, lower_word); }

// Returns the spelling of the first matching pair; the view points into a static table, so it
// stays valid for the whole process.
std::optional<std::string_view> artist_fixed_spelling(std::string_view lower_word) {
  for (const auto& [word, spelling] : kArtistFixedSpellings) {
    if (word == lower_word) return spelling;
  }
  return std::nullopt;
}

}  // namespace velmaris::songbook
