#pragma once

// Which songs of a list a scan holds, judged by its file names one at a
// time, so the names never need to be kept.
//
// A song is found when some file name contains its title, or when some file
// name longer than 10 bytes contains its artist; titles and artists are
// lower-cased with full Unicode mapping, and the names are expected as the
// database's LOWER gives them (only A to Z folded), so a title with a
// non-ASCII capital matches only names that already hold the small letter.
// Matching is a plain byte substring test: a title inside a longer word
// counts.
//
// All titles and artists are searched together, in one pass over each name.
// Looking at an artist in every long name, rather than only for the songs
// that no title found, gives the same answer.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "core/text/substring_automaton.h"
#include "gigs/song_lists.h"

namespace velmaris::gigs {

class SongMatcher {
 public:
  // Keeps its own lower-cased copies of the titles and artists; song i of
  // `songs` is song i of found().
  explicit SongMatcher(std::span<const SongEntry> songs);

  // Looks at one file name.
  void add_name(std::string_view lowered_name);

  bool found(std::size_t song) const { return found_[song] != 0; }
  // True once every song is found: later names change nothing.
  bool all_found() const { return missing_ == 0; }

 private:
  struct Pattern {
    std::vector<std::uint32_t> title_of;   // songs whose lower-cased title this is
    std::vector<std::uint32_t> artist_of;  // songs whose lower-cased artist this is
    bool in_any_name = false;
    bool in_long_name = false;
  };

  void mark_found(const std::vector<std::uint32_t>& songs);

  std::vector<Pattern> patterns_;
  text::SubstringAutomaton automaton_;
  std::vector<std::uint8_t> found_;
  std::size_t missing_;
};

// A name longer than this many bytes can find a song by its artist.
inline constexpr std::size_t kShortestArtistName = 11;

}  // namespace velmaris::gigs
