/*
 * Finds karaoke tracks: a CDG graphics file and an audio file with the same track key. The
 * graphics pass first enters each key as unpaired, and the audio pass then marks a key paired when
 * it finds a match. read_karaoke_pairs feeds these passes from a scan's rows and skips the audio
 * pass when there is no graphics file. find_tracks_to_move feeds them from a move list, then
 * groups each paired track's files per destination so that they can move together.
 */
#include "organize/karaoke_pairs.h"

#include <algorithm>

#include "core/text/unicode.h"
#include "core/text/utf8_lossy.h"
#include "db/sqlite_statement.h"
#include "scanner/walker/classification.h"
#include "space/format_upgrades.h"

namespace velmaris::organize {

// "cdg" is tested before the scanner's table, so it is always graphics; any extension that table
// calls audio, in any letter case, is the other half.
PairHalf pair_half_of(std::string_view extension) {
  const std::string lower = text::to_lower(extension);
  if (lower == "cdg") return PairHalf::kGraphics;
  if (scanner::media_type_for_extension(lower) == MediaType::kAudio) return PairHalf::kAudio;
  return PairHalf::kNone;
}

// Key: the text before the last "/" of path (empty when there is none), a NUL byte, then
// format_base_name of the file name; the NUL keeps the folder and the name apart. An empty file
// name gives an empty key, which add_graphics ignores.
std::string track_key(std::string_view path, std::string_view filename) {
  if (filename.empty()) return {};
  const std::size_t slash = path.rfind('/');
  std::string key(slash == std::string_view::npos ? std::string_view() : path.substr(0, slash));
  key.push_back('\0');
  key += space::format_base_name(filename);
  return key;
}

void KaraokePairs::add_graphics(std::string_view path, std::string_view filename, std::string_view extension) {
  if (pair_half_of(extension) != PairHalf::kGraphics) return;
  // try_emplace leaves an existing entry as it stands, so a second graphics file with the same key
  // never clears a pair.
  if (std::string key = track_key(path, filename); !key.empty()) tracks_.try_emplace(std::move(key), false);
}

void KaraokePairs::add_audio(std::string_view path, std::string_view filename, std::string_view extension) {
  // With no graphics key recorded, no audio file can pair, so the key is not built.
  if (tracks_.empty() || pair_half_of(extension) != PairHalf::kAudio) return;
  const auto found = tracks_.find(track_key(path, filename));
  if (found != tracks_.end()) found->second = true;
}

bool KaraokePairs::is_half(std::string_view path, std::string_view filename, std::string_view extension) const {
  if (tracks_.empty() || pair_half_of(extension) == PairHalf::kNone) return false;
  const auto found = tracks_.find(track_key(path, filename));
  // True only for a key entered by graphics and then matched by audio; both halves of a paired
  // track answer true.
  return found != tracks_.end() && found->second;
}

// An index that belongs to no track gives an empty span.
std::span<const std::size_t> TracksToMove::of(std::size_t index) const {
  const auto found = track_of_.find(index);
  if (found == track_of_.end()) return {};
  return tracks_[found->second];
}

TracksToMove find_tracks_to_move(std::size_t count, const std::function<FileToMove(std::size_t)>& file) {
  // A name that is not valid UTF-8 pairs with nothing: its lower-cased stem
  // would stand for other bytes than its own.
  auto offer = [&file](std::size_t index, auto add) {
    const FileToMove move = file(index);
    if (!text::is_valid_utf8(move.name)) return;
    add(move.path, move.name, scanner::extension_of(move.name));
  };
  KaraokePairs pairs;
  for (std::size_t i = 0; i < count; ++i) {
    offer(i,
          [&pairs](auto path, auto name, const std::string& extension) { pairs.add_graphics(path, name, extension); });
  }
  TracksToMove tracks;
  // Without graphics no file is a half, so the audio and grouping passes are skipped.
  if (!pairs.has_graphics()) return tracks;
  for (std::size_t i = 0; i < count; ++i) {
    offer(i, [&pairs](auto path, auto name, const std::string& extension) { pairs.add_audio(path, name, extension); });
  }
  // Per track and destination, its files in list order.
  std::unordered_map<std::string, std::vector<std::size_t>> by_key;
  for (std::size_t i = 0; i < count; ++i) {
    offer(i, [&](std::string_view path, std::string_view name, const std::string& extension) {
      if (!pairs.is_half(path, name, extension)) return;
      std::string key = track_key(path, name);
      // Adding the destination after another NUL splits one track's files by where they go; halves
      // bound for different folders form separate groups.
      key.push_back('\0');
      key += file(i).destination;
      std::vector<std::size_t>& members = by_key[std::move(key)];
      // A source path already in this group is not added again, so each file counts once.
      const bool again =
          std::any_of(members.begin(), members.end(), [&](std::size_t member) { return file(member).path == path; });
      if (!again) members.push_back(i);
    });
  }
  for (auto& [key, members] : by_key) {
    // A group of one, such as an audio half whose graphics go elsewhere, is no track to move
    // together.
    if (members.size() < 2) continue;
    // Each member stores the size of tracks_ before the push, which is the index its group gets.
    for (std::size_t member : members) tracks.track_of_.emplace(member, tracks.tracks_.size());
    tracks.tracks_.push_back(std::move(members));
  }
  return tracks;
}

namespace {

// Offers every readable row of `sql` (filename, path, extension; ?1 the scan)
// to `add`.
template <class Add>
Status each_row(db::Connection& database, const char* sql, std::string_view scan_id, Add&& add) {
  Result<db::Statement> query = database.prepare(sql);
  if (!query) return Err("Query error: {}", query.error());
  if (Status bound = query->bind_text(1, scan_id); !bound) return Err("Query error: {}", bound.error());
  while (true) {
    Result<bool> row = query->step();
    if (!row) return Err("Query error: {}", row.error());
    if (!*row) return Ok();
    Result<std::string_view> filename = query->text_view(0);
    Result<std::string_view> path = query->text_view(1);
    Result<std::string_view> extension = query->text_view(2);
    // A row with any unreadable column is skipped; only a failing step ends the pass with an
    // error.
    if (filename && path && extension) add(*path, *filename, *extension);
  }
}

}  // namespace

Result<KaraokePairs> read_karaoke_pairs(db::Connection& database, std::string_view scan_id) {
  KaraokePairs pairs;
  // Through the extension index (every spelling of "cdg"; "+" keeps the
  // scan's index out), so that a drive without karaoke graphics costs no
  // pass over its rows.
  Status graphics = each_row(database,
                             "SELECT filename, path, extension FROM media_files"
                             " WHERE +scan_id = ?1"
                             " AND extension IN ('cdg', 'cdG', 'cDg', 'cDG', 'Cdg', 'CdG', 'CDg', 'CDG')",
                             scan_id, [&pairs](auto... file) { pairs.add_graphics(file...); });
  if (!graphics) return Err(std::move(graphics.error()));
  if (!pairs.has_graphics()) return pairs;
  // Reads every row of the scan; add_audio keeps only audio extensions whose key a graphics row
  // entered.
  Status audio = each_row(database, "SELECT filename, path, extension FROM media_files WHERE scan_id = ?1", scan_id,
                          [&pairs](auto... file) { pairs.add_audio(file...); });
  if (!audio) return Err(std::move(audio.error()));
  return pairs;
}

}  // namespace velmaris::organize
