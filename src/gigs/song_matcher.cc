/*
 * Decides which songs of a list a scan holds by running each file name once through a substring
 * automaton built over every distinct lower-cased title and artist. Each pattern keeps the songs
 * whose title it is and the songs whose artist it is. add_name marks those songs found through
 * mark_found, which keeps found_ and missing_ in step. Two flags per pattern make sure its title
 * songs, and separately its artist songs, are walked at most once.
 */
#include "gigs/song_matcher.h"

#include <string>
#include <unordered_map>

#include "core/text/unicode.h"

namespace velmaris::gigs {
namespace {

// The distinct lower-cased titles and artists of `songs`, and for each
// pattern the songs it belongs to.
struct PatternTable {
  std::vector<std::string> texts;
  std::vector<std::vector<std::uint32_t>> title_of;
  std::vector<std::vector<std::uint32_t>> artist_of;
};

PatternTable collect_patterns(std::span<const SongEntry> songs) {
  PatternTable table;
  std::unordered_map<std::string, std::size_t> index_of;
  auto pattern = [&](std::string_view text) {
    std::string lowered = text::to_lower(text);
    // A text that several songs share, or that is one song's title and another's artist, gets one
    // index. New texts are numbered by the current size of texts.
    auto [at, added] = index_of.try_emplace(lowered, table.texts.size());
    if (added) {
      table.texts.push_back(std::move(lowered));
      table.title_of.emplace_back();
      table.artist_of.emplace_back();
    }
    return at->second;
  };
  for (std::uint32_t song = 0; song < songs.size(); ++song) {
    // A text that is both a title and an artist has both of its song lists filled under the same
    // index.
    table.title_of[pattern(songs[song].title)].push_back(song);
    table.artist_of[pattern(songs[song].artist)].push_back(song);
  }
  return table;
}

}  // namespace

SongMatcher::SongMatcher(std::span<const SongEntry> songs)
    : automaton_({}), found_(songs.size(), 0), missing_(songs.size()) {
  PatternTable table = collect_patterns(songs);
  // The index the automaton reports is used as a position in table.texts, so patterns_ is sized
  // and filled in that same order.
  automaton_ = text::SubstringAutomaton(table.texts);
  patterns_.resize(table.texts.size());
  for (std::size_t index = 0; index < patterns_.size(); ++index) {
    patterns_[index].title_of = std::move(table.title_of[index]);
    patterns_[index].artist_of = std::move(table.artist_of[index]);
  }
}

void SongMatcher::mark_found(const std::vector<std::uint32_t>& songs) {
  for (const std::uint32_t song : songs) {
    // A song already found is skipped, so that missing_ falls once per song.
    if (found_[song] != 0) continue;
    found_[song] = 1;
    --missing_;
  }
}

void SongMatcher::add_name(std::string_view lowered_name) {
  if (all_found()) return;
  // With kShortestArtistName at 11, a name of 11 bytes or more can find artists.
  const bool long_name = lowered_name.size() >= kShortestArtistName;
  automaton_.search(lowered_name, [&](std::uint32_t index) {
    Pattern& pattern = patterns_[index];
    if (!pattern.in_any_name) {
      pattern.in_any_name = true;
      mark_found(pattern.title_of);
    }
    // This flag is kept apart from in_any_name: a pattern first seen in a short name has not yet
    // counted as an artist.
    if (long_name && !pattern.in_long_name) {
      pattern.in_long_name = true;
      mark_found(pattern.artist_of);
    }
  });
}

}  // namespace velmaris::gigs
