#pragma once

// The nine built-in "must have" song lists, one per kind of gig, and the
// record in which their songs reach the page. The lists themselves are data,
// in song_list_data.cc.

#include <span>
#include <string>
#include <string_view>

#include "core/json/record.h"

namespace velmaris {

// One song of a built-in list, as the page receives it.
struct SongRef {
  std::string title;
  std::string artist;    // the performing artist as credited
  std::string category;  // a label of the list's own set
};
VELMARIS_RECORD(SongRef, title, artist, category);

}  // namespace velmaris

namespace velmaris::gigs {

// A song as the lists hold it. Every field is non-empty, holds no line break
// and no white space at either end (the coverage search relies on titles
// without a line feed).
struct SongEntry {
  std::string_view title;
  std::string_view artist;
  std::string_view category;

  SongRef to_ref() const { return {std::string(title), std::string(artist), std::string(category)}; }
};

struct SongList {
  std::string_view keyword;          // the list-type text that selects it; empty for the karaoke list
  std::string_view name;             // "Top 50 Classic Rock"
  std::span<const SongEntry> songs;  // in list order
};

// The nine lists: "kids", "linedance", "rock", "hiphop", "country", "bar",
// "corporate", "wedding", then the karaoke list, which has no keyword.
std::span<const SongList> built_in_song_lists();

// The list whose keyword equals `list_type` byte for byte (letter case and
// white space included); any other text, the empty one too, selects
// "Top 100 Karaoke Songs".
const SongList& select_song_list(std::string_view list_type);

}  // namespace velmaris::gigs
