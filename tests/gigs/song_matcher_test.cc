/*
 * Tests SongMatcher against a small fixed song list. Each case feeds file names, already
 * lower-cased as the query yields them, through add_name and reads back which songs found reports.
 * A title matches as a plain substring of a name. An artist counts only in names longer than ten
 * bytes, and then marks every song by that artist. found_after builds a fresh matcher per case so
 * no found flags carry over, while the second test follows all_found as names accumulate on one
 * matcher.
 */
#include "gigs/song_matcher.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velmaris::gigs {
namespace {

// Songs of a made-up list, for the rules that the built-in lists do not
// happen to exercise.
constexpr SongEntry kSongs[] = {
    {"Let It Go", "Idina Menzel", "Pop"},  // 0
    {"ÉTÉ", "Zaz", "Pop"},                 // 1: non-ASCII capitals
    {"Ring", "Adele", "Pop"},              // 2: a short title, an artist of 5 bytes
    {"Hello", "Adele", "Pop"},             // 3: the same artist
    {"Encore", "Ñu Band", "Pop"},          // 4: a non-ASCII capital in the artist
};

// Returns one flag per song in kSongs order, taken after all names are added, so a case compares
// the whole outcome at once.
std::vector<bool> found_after(const std::vector<std::string>& names) {
  SongMatcher matcher(kSongs);
  for (const std::string& name : names) matcher.add_name(name);
  std::vector<bool> found;
  for (std::size_t song = 0; song < std::size(kSongs); ++song) found.push_back(matcher.found(song));
  return found;
}

TEST(SongMatcherTest, TitlesAnywhereArtistsOnlyInNamesOfMoreThanTenBytes) {
  struct Case {
    const char* what;
    std::vector<std::string> names;  // as LOWER(filename) gives them
    std::vector<bool> found;
  };
  // Titles and artists are matched in small letters, non-ASCII ones included, but names are used
  // as given: "Été.mp3" finds nothing while "été.mp3" finds song 1. "zaz-éé.mp3" is ten characters
  // yet twelve bytes, so it passes the artist rule that "adele_.cdg" (exactly 10 bytes) fails.
  const Case cases[] = {
      {"no names", {}, {false, false, false, false, false}},
      {"a title in any case of ASCII letters", {"sc1234 - let it go.cdg"}, {true, false, false, false, false}},
      {"a title inside a longer word", {"earrings.mp3"}, {false, false, true, false, false}},
      {"a title in a name of a few bytes", {"ring"}, {false, false, true, false, false}},
      {"non-ASCII capitals stay capital in the names", {"Été.mp3", "ÉtÉ.cdg"}, {false, false, false, false, false}},
      {"non-ASCII small letters match", {"été.mp3"}, {false, true, false, false, false}},
      {"an artist in a name of 11 bytes finds all its songs", {"adele_x.cdg"}, {false, false, true, true, false}},
      {"an artist in a name of 10 bytes does not", {"adele_.cdg"}, {false, false, false, false, false}},
      {"the artist test counts UTF-8 bytes (10 characters, 12 bytes)",
       {"zaz-éé.mp3"},
       {false, true, false, false, false}},
      {"an artist with a non-ASCII capital needs the small letter",
       {"Ñu band - x.mp3", "ñu band.mp3"},
       {false, false, false, false, true}},
      {"a line feed inside a name keeps it one name (11 bytes)", {"xxxxx\nadele"}, {false, false, true, true, false}},
      {"a line feed inside a name of 10 bytes", {"adele\nxxxx"}, {false, false, false, false, false}},
      {"a title split by a line feed is not in the name", {"let it\ngo.mp3"}, {false, false, false, false, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(found_after(c.names), c.found);
  }
}

// Songs 0 and 1 come from their titles and songs 2 and 3 from the 19-byte Adele name, leaving only
// song 4 until "encore" is added. An empty span has nothing to find, so all_found holds from the
// start.
TEST(SongMatcherTest, KnowsWhenEverySongIsFound) {
  SongMatcher matcher(kSongs);
  EXPECT_FALSE(matcher.all_found());
  for (const char* name : {"let it go", "été", "adele - best of.mp3"}) matcher.add_name(name);
  EXPECT_FALSE(matcher.all_found());
  matcher.add_name("encore");
  EXPECT_TRUE(matcher.all_found());
  EXPECT_TRUE(SongMatcher(std::span<const SongEntry>()).all_found());
}

}  // namespace
}  // namespace velmaris::gigs
