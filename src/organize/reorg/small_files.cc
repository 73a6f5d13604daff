/*
 * Lists a scan's non-corrupt files whose size lies strictly between zero and a byte threshold
 * given in megabytes, smallest first, with totals overall and per media type. small_file_threshold
 * turns the megabyte figure into the bound given to the query. find_small_files steps the rows and
 * converts each with read_small_file; a row that cannot be converted is left out of the list and
 * out of every total.
 */
#include "organize/reorg/small_files.h"

#include <cmath>
#include <limits>
#include <utility>

#include "db/profile_db.h"

namespace velmaris::organize {
namespace {

// Columns are read by position, so their order must match the SELECT in find_small_files:
// filename, path, size, media type, extension, then the nullable tag.
Result<SmallFile> read_small_file(const db::Statement& row) {
  SmallFile file;
  Result<std::string> filename = row.text(0);
  if (!filename) return Err(filename.error());
  Result<std::string> path = row.text(1);
  if (!path) return Err(path.error());
  Result<std::uint64_t> size = row.uint64(2);
  if (!size) return Err(size.error());
  Result<std::string> media_type = row.text(3);
  if (!media_type) return Err(media_type.error());
  Result<std::string> extension = row.text(4);
  if (!extension) return Err(extension.error());
  Result<std::optional<std::string>> content_tag = row.optional_text(5);
  if (!content_tag) return Err(content_tag.error());
  return SmallFile{std::move(*filename),   std::move(*path),      *size,
                   std::move(*media_type), std::move(*extension), std::move(*content_tag)};
}

}  // namespace

// 2^63 is exact as a double, so any product at or beyond it would overflow the cast and is clamped
// instead. For example, 0.5 gives 524288 bytes, and 1e300 gives the int64 maximum.
std::int64_t small_file_threshold(double max_size_mb) {
  const double bytes = std::trunc(max_size_mb * 1024.0 * 1024.0);
  if (std::isnan(bytes)) return 0;
  if (bytes >= 9223372036854775808.0) return std::numeric_limits<std::int64_t>::max();
  if (bytes <= -9223372036854775808.0) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(bytes);
}

Result<SmallFilesReport> find_small_files(std::string_view scan_id, std::string_view drive_name, double max_size_mb) {
  Result<db::Connection> database = db::open_profile_db(drive_name);
  if (!database) return Err(database.error());
  Result<db::Statement> query = database->prepare(
      "SELECT filename, path, size_bytes, media_type, extension, content_tag\n"
      "FROM media_files\n"
      "WHERE scan_id = ?1 AND size_bytes > 0 AND size_bytes < ?2 AND is_corrupt = 0\n"
      "ORDER BY size_bytes ASC");
  if (!query) return Err("Query error: {}", query.error());
  if (Status bound = query->bind_text(1, scan_id); !bound) return Err("Query error: {}", bound.error());
  // A threshold of zero or below matches nothing, because the query also needs size_bytes > 0.
  if (Status bound = query->bind_int64(2, small_file_threshold(max_size_mb)); !bound) {
    return Err("Query error: {}", bound.error());
  }
  SmallFilesReport report;
  report.threshold_mb = max_size_mb;
  while (true) {
    Result<bool> row = query->step();
    if (!row) return Err("Query error: {}", row.error());
    if (!*row) break;
    Result<SmallFile> file = read_small_file(*query);
    if (!file) continue;
    // operator[] starts a media type not seen before at a zero tally.
    TypeTally& tally = report.by_type[file->media_type];
    ++tally.count;
    tally.total_bytes += file->size_bytes;
    report.total_bytes += file->size_bytes;
    report.files.push_back(std::move(*file));
  }
  // Taken after the loop, so rows skipped as unreadable are not counted.
  report.total_found = report.files.size();
  return report;
}

}  // namespace velmaris::organize
