#include "organize/karaoke_pairs.h"

#include "core/text/unicode.h"
#include "db/sqlite_statement.h"
#include "scanner/walker/classification.h"
#include "space/format_upgrades.h"

namespace velmaris::organize {

PairHalf pair_half_of(std::string_view extension) {
  const std::string lower = text::to_lower(extension);
  if (lower == "cdg") return PairHalf::kGraphics;
  if (scanner::media_type_for_extension(lower) == MediaType::kAudio) return PairHalf::kAudio;
  return PairHalf::kNone;
}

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
  if (std::string key = track_key(path, filename); !key.empty()) tracks_.try_emplace(std::move(key), false);
}

void KaraokePairs::add_audio(std::string_view path, std::string_view filename, std::string_view extension) {
  if (tracks_.empty() || pair_half_of(extension) != PairHalf::kAudio) return;
  const auto found = tracks_.find(track_key(path, filename));
  if (found != tracks_.end()) found->second = true;
}

bool KaraokePairs::is_half(std::string_view path, std::string_view filename, std::string_view extension) const {
  if (tracks_.empty() || pair_half_of(extension) == PairHalf::kNone) return false;
  const auto found = tracks_.find(track_key(path, filename));
  return found != tracks_.end() && found->second;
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
  Status audio = each_row(database, "SELECT filename, path, extension FROM media_files WHERE scan_id = ?1", scan_id,
                          [&pairs](auto... file) { pairs.add_audio(file...); });
  if (!audio) return Err(std::move(audio.error()));
  return pairs;
}

}  // namespace velmaris::organize
