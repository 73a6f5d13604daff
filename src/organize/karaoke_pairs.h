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

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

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

// The tracks of scan `scan_id`, every row counted (a file flagged corrupt
// still lies beside its partner): the .cdg rows first, then, when there are
// any, the audio rows. Fails with "Query error: {}" when a statement cannot be
// prepared, bound or stepped; a row that cannot be read is passed over.
[[nodiscard]] Result<KaraokePairs> read_karaoke_pairs(db::Connection& database, std::string_view scan_id);

}  // namespace velmaris::organize
