#pragma once

// MP3+G pairs. An audio file and a .cdg file of the same stem in the same
// folder are the two halves of one karaoke track: karaoke players pair them by
// name within one folder, so whatever moves one half must bring the other to
// the same folder, or move neither.
//
// The rule is the one format upgrades follow: the kind of a file by its
// stored extension (audio by media type, graphics when it is "cdg" in any
// case); its stem by format_base_name of its stored file name (the name up to
// its last ".", Unicode lower-cased, so "Song.MP3" and "song.cdg" pair); its
// folder as the stored path's text before its last "/", compared exactly. A
// file stored with an empty name (not valid UTF-8) pairs with nothing.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/result.h"
#include "db/sqlite_connection.h"

namespace velmaris::organize {

enum class PairHalf : std::uint8_t { kNone, kAudio, kGraphics };

// The half a file of this stored extension can be.
PairHalf pair_half_of(std::string_view extension);

// The text the halves of one track share: the folder, a NUL byte and the
// stem. Empty for an empty file name.
std::string track_key(std::string_view path, std::string_view filename);

// The tracks among a set of files, found in two rounds so that memory follows
// the .cdg files, not the audio files: first add every graphics file, then
// every audio file (other files may be offered to both; they are ignored).
class KaraokePairs {
 public:
  void add_graphics(std::string_view path, std::string_view filename, std::string_view extension);
  void add_audio(std::string_view path, std::string_view filename, std::string_view extension);

  // Whether there are .cdg files at all (without them no file pairs, and the
  // audio round can be left out).
  bool has_graphics() const { return !tracks_.empty(); }

  // Whether the file is one half of a track whose other half was added.
  bool is_half(std::string_view path, std::string_view filename, std::string_view extension) const;

 private:
  // Per key: whether an audio half was added (graphics were, by construction).
  std::unordered_map<std::string, bool> tracks_;
};

// One file that a move takes somewhere, as find_tracks_to_move sees it.
struct FileToMove {
  std::string_view path;         // where it is
  std::string_view name;         // its name there (raw bytes); one that is not valid UTF-8 pairs with nothing
  std::string_view destination;  // where it goes: files going to different places form no track
};

// The tracks among the files of one move: the files that carry the halves of
// one MP3+G pair (their kinds by their names' extensions, their folders by
// their paths) to the same destination. A path listed again is no half: it is
// a move of its own, which finds its file gone.
class TracksToMove {
 public:
  // The files of the track that file `index` belongs to, in list order (two
  // or more); empty when it carries no half, or a half whose partners do not
  // go with it.
  std::span<const std::size_t> of(std::size_t index) const;

 private:
  friend TracksToMove find_tracks_to_move(std::size_t, const std::function<FileToMove(std::size_t)>&);
  std::vector<std::vector<std::size_t>> tracks_;
  std::unordered_map<std::size_t, std::size_t> track_of_;  // file index to its entry of tracks_
};

// The tracks among `count` files, `file(i)` the i-th (asked for each index in
// up to three rounds; the views it answers must stay valid for the whole
// call). Keeps the .cdg files and the halves only.
TracksToMove find_tracks_to_move(std::size_t count, const std::function<FileToMove(std::size_t)>& file);

// The tracks of scan `scan_id`, every row counted (a file flagged corrupt
// still lies beside its partner): the .cdg rows first, then, when there are
// any, the audio rows. Fails with "Query error: {}" when a statement cannot be
// prepared, bound or stepped; a row that cannot be read is passed over.
[[nodiscard]] Result<KaraokePairs> read_karaoke_pairs(db::Connection& database, std::string_view scan_id);

}  // namespace velmaris::organize
