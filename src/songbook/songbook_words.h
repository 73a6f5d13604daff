#pragma once

// The word tables of the songbook's casing rules. Every lookup takes a word
// already lower-cased (full Unicode mapping) and compares it byte for byte.

#include <optional>
#include <string_view>

namespace velmaris::songbook {

// TITLE_SMALL_WORDS: the 17 words kept lower case inside a title.
bool is_title_small_word(std::string_view lower_word);

// ARTIST_SMALL_WORDS: the 9 words kept lower case inside an artist name
// ("the", "and", "of", "feat", "feat.", "ft", "ft.", "vs", "vs.").
bool is_artist_small_word(std::string_view lower_word);

// ARTIST_FIXED_SPELLINGS: the spelling that replaces the word wherever it
// stands in an artist name ("dj" → "DJ", "r&b" → "R&B", "ac/dc" → "AC/DC"),
// or nullopt. The table holds abbreviations, suffixes and performers' names
// whose capitals capitalize_word cannot produce.
std::optional<std::string_view> artist_fixed_spelling(std::string_view lower_word);

}  // namespace velmaris::songbook
