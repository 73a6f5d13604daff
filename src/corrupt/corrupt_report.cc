/*
 * Builds the report of one scan's corrupt media files. get_corrupt_report opens the drive's
 * profile database, binds the scan id and converts each row through read_corrupt_file. It computes
 * the summary only after every row is in. Any failure drops the whole report and returns an error
 * prefixed "Query error" or "Row error".
 */
#include "corrupt/corrupt_report.h"

#include <utility>

#include "db/profile_db.h"
#include "db/text_columns.h"

namespace velmaris::corrupt {
namespace {

// Rows come out smallest file first, with ties in filename order.
constexpr const char* kCorruptFilesQuery =
    "SELECT id, filename, path, extension, size_bytes, media_type, scan_id FROM media_files "
    "WHERE scan_id = ?1 AND is_corrupt = 1 ORDER BY size_bytes ASC, filename ASC";

Result<CorruptFile> read_corrupt_file(const db::Statement& row) {
  CorruptFile file;
  // Column 4 is left out here because the size is read as a number below.
  Status texts = db::read_text_columns(row, {{0, &file.id},
                                             {1, &file.filename},
                                             {2, &file.path},
                                             {3, &file.extension},
                                             {5, &file.media_type},
                                             {6, &file.scan_id}});
  if (!texts) return Err(std::move(texts.error()));
  Result<std::uint64_t> size = row.uint64(4);
  if (!size) return Err(std::move(size.error()));
  file.size_bytes = *size;
  return file;
}

}  // namespace

CorruptSummary summarize_corrupt_files(const std::vector<CorruptFile>& files) {
  CorruptSummary summary;
  summary.total_count = files.size();
  for (const CorruptFile& file : files) {
    // The two small-size counts never overlap: 0 bytes counts only as zero-byte, 1023 only as
    // sub-1KB, and 1024 as neither.
    if (file.size_bytes == 0) {
      ++summary.zero_byte_count;
    } else if (file.size_bytes < 1024) {
      ++summary.sub_1kb_count;
    }
    summary.total_size_bytes += file.size_bytes;
    ++summary.by_type[file.media_type];
    // Extensions are keyed with a leading dot, such as ".mp4"; an empty extension is keyed "(no
    // ext)".
    ++summary.by_extension[file.extension.empty() ? std::string("(no ext)") : "." + file.extension];
  }
  return summary;
}

Result<CorruptReport> get_corrupt_report(std::string_view scan_id, std::string_view drive_name) {
  Result<db::Connection> database = db::open_profile_db(drive_name);
  if (!database) return Err(std::move(database.error()));
  Result<db::Statement> query = database->prepare(kCorruptFilesQuery);
  if (!query) return Err("Query error: {}", query.error());
  if (Status bound = query->bind_text(1, scan_id); !bound) return Err("Query error: {}", bound.error());
  CorruptReport report;
  while (true) {
    Result<bool> row = query->step();
    if (!row) return Err("Row error: {}", row.error());
    // A false step means the rows are exhausted.
    if (!*row) break;
    Result<CorruptFile> file = read_corrupt_file(*query);
    if (!file) return Err("Row error: {}", file.error());
    report.files.push_back(std::move(*file));
  }
  // The summary is built from the list just read, so its total_count always equals
  // report.files.size().
  report.summary = summarize_corrupt_files(report.files);
  return report;
}

}  // namespace velmaris::corrupt
