#pragma once

// The casing rules of the songbook's artist and title texts. Case mapping is
// full Unicode mapping of the root locale ("ß" upper-cases to "SS"). Words
// are split at Unicode white space; results join them with single spaces.
// Nothing here fails.

#include <string>
#include <string_view>

namespace velmaris::songbook {

// An empty word stays empty. A word of at most three bytes (not characters:
// "ÉU" is three bytes, "ÉUA" four) whose letters are all capitals stays
// unchanged ("DJ", "R&B", "2PM", "ABC"). Any other word becomes its first
// character upper-cased followed by the rest lower-cased ("ROCK" → "Rock",
// "élan" → "Élan", "ßig" → "SSig").
std::string capitalize_word(std::string_view word);

// capitalize_word of the part before the first apostrophe, "'", and
// capitalize_word of the whole rest ("o'brien" → "O'Brien",
// "rock'n'roll" → "Rock'N'roll"); without an apostrophe, capitalize_word.
std::string capitalize_name(std::string_view word);

// An artist name, word by word, the first rule that applies:
//   its lower-case form has a fixed spelling: that spelling (also first);
//   not the first word and a small artist word ("feat.", "vs"): lower case;
//   a hyphen inside, not at its start: each piece between hyphens through
//     capitalize_word ("jay-z" → "Jay-Z");
//   an apostrophe: capitalize_name;
//   otherwise capitalize_word.
std::string title_case_artist(std::string_view artist);

// A song title, word by word: the first word, and every later word that is
// not a small title word ("of", "the"), through capitalize_name when it holds
// an apostrophe and capitalize_word otherwise; a later small word in lower
// case.
std::string title_case_title(std::string_view title);

}  // namespace velmaris::songbook
