/*
 * Exports one stored scan as a JSON document. export_drive_profile opens the drive's profile
 * database and fills the header from the scan row and the clock. It then prepares the file query,
 * picks the output path and passes the statement to write_export. write_export feeds each row
 * through read_file_row into a pretty JSON writer and hands the text to an AtomicFileWriter in
 * pieces. It commits only after the closing of the document is written. The header must be
 * complete before write_export runs, since begin_exported_profile writes it first.
 */
#include "profiles/profile_export.h"

#include <utility>

#include "core/atomic_file_writer.h"
#include "core/desktop_dir.h"
#include "core/fs/posix_file_system.h"
#include "core/json/codec.h"
#include "core/time_format.h"
#include "db/profile_db.h"
#include "db/sqlite_statement.h"
#include "profiles/exported_profile.h"

namespace velmaris::profiles {
namespace {

// The column order sets the indexes read_scan_row uses: the five counts at 0 to 4 and scanned_at
// at 5.
constexpr const char* kScanQuery =
    "SELECT total_files, total_size_bytes, karaoke_count, music_video_count, audio_count, scanned_at "
    "FROM scans WHERE id = ?1";

// The column order matches the indexes read_file_row reads, 0 to 6; artist, title and brand may be
// NULL and are read as optional.
constexpr const char* kFilesQuery =
    "SELECT filename, extension, size_bytes, media_type, artist, title, brand FROM media_files WHERE scan_id = ?1";

// The text is handed to the file in pieces of about this size.
constexpr std::size_t kPieceSize = 256 * 1024;

// The counts and scanned_at of the scan row. Fails with the database layer's
// text.
Status read_scan_row(db::Connection& db, std::string_view scan_id, ExportedProfileHeader& header) {
  Result<db::Statement> query = db.prepare(kScanQuery);
  if (!query) return Err(std::move(query.error()));
  if (Status bound = query->bind_text(1, scan_id); !bound) return bound;
  // An unknown id fails here, which export_drive_profile reports under "Scan not found".
  if (Status row = query->step_to_row(); !row) return row;
  // The pointers follow kScanQuery's column order, so column 2 lands in karaoke_count; reordering
  // only one of the two would swap counts without any error.
  std::uint64_t* const counts[] = {&header.total_files, &header.total_size_bytes, &header.karaoke_count,
                                   &header.music_video_count, &header.audio_count};
  for (int column = 0; column < 5; ++column) {
    Result<std::uint64_t> count = query->uint64(column);
    if (!count) return Err(std::move(count.error()));
    *counts[column] = *count;
  }
  Result<std::string> scanned_at = query->text(5);
  if (!scanned_at) return Err(std::move(scanned_at.error()));
  header.scanned_at = std::move(*scanned_at);
  return Ok();
}

// The current row of kFilesQuery, or false when a value does not fit.
bool read_file_row(const db::Statement& row, ExportedFile& file) {
  Result<std::string> filename = row.text(0);
  Result<std::string> extension = row.text(1);
  Result<std::uint64_t> size_bytes = row.uint64(2);
  Result<std::string> media_type = row.text(3);
  Result<std::optional<std::string>> artist = row.optional_text(4);
  Result<std::optional<std::string>> title = row.optional_text(5);
  Result<std::optional<std::string>> brand = row.optional_text(6);
  // All seven reads come before any check, so a row with one bad value leaves `file` unchanged,
  // and the caller skips it.
  if (!filename || !extension || !size_bytes || !media_type || !artist || !title || !brand) return false;
  file.filename = std::move(*filename);
  file.extension = std::move(*extension);
  file.size_bytes = *size_bytes;
  file.media_type = std::move(*media_type);
  file.artist = std::move(*artist);
  file.title = std::move(*title);
  file.brand = std::move(*brand);
  return true;
}

// Streams the text of the export into `out`.
Status write_export(db::Statement& files, const ExportedProfileHeader& header, AtomicFileWriter& out) {
  std::string piece;
  // The extra 4096 bytes leave room for the element that carries the buffer past kPieceSize before
  // it is flushed.
  piece.reserve(kPieceSize + 4096);
  // The writer appends into `piece`, which is why its size is checked and it is cleared below.
  json::Writer writer(piece, json::Writer::Style::kPretty);
  begin_exported_profile(writer, header);
  ExportedFile file;
  while (true) {
    Result<bool> row = files.step();
    if (!row) return Err("Query error: {}", row.error());
    if (!*row) break;
    // A row whose values do not fit is skipped rather than failing the export.
    if (!read_file_row(files, file)) continue;
    json::write_value(writer, file);
    // Checked after each whole element, so a piece can exceed kPieceSize by up to one element;
    // clear() keeps the reserved capacity for the next piece.
    if (piece.size() >= kPieceSize) {
      if (Status written = out.append(piece); !written) return Err("Write error: {}", written.error());
      piece.clear();
    }
  }
  // The closing text goes into whatever remains in `piece`, which for a scan with no rows is the
  // whole document.
  end_exported_profile(writer);
  if (Status written = out.append(piece); !written) return Err("Write error: {}", written.error());
  // Until commit succeeds the output path is untouched, so every earlier return leaves any
  // previous file in place.
  if (Status committed = out.commit(); !committed) return Err("Write error: {}", committed.error());
  return Ok();
}

}  // namespace

// Only spaces and slashes are replaced; for example "My Disk/A" becomes "My_Disk_A", and every
// other character passes through unchanged.
std::string default_export_name(std::string_view drive_name, TimePoint now) {
  std::string name(drive_name);
  for (char& c : name) {
    if (c == ' ' || c == '/') c = '_';
  }
  return "VELMARIS_Profile_" + name + "_" + format_utc_date_compact(now) + ".json";
}

Result<std::string> export_drive_profile(std::string_view scan_id, std::string_view drive_name,
                                         std::string_view output_path, const Clock& clock,
                                         fs::FileSystem& file_system) {
  Result<db::Connection> db = db::open_profile_db(drive_name);
  if (!db) return Err(std::move(db.error()));

  ExportedProfileHeader header;
  if (Status read = read_scan_row(*db, scan_id, header); !read) return Err("Scan not found: {}", read.error());
  // One clock read supplies both exported_at and the date in the default file name, so the two
  // always agree.
  const TimePoint now = clock.now();
  header.version = kExportFormatVersion;
  header.drive_name = drive_name;
  header.scan_id = scan_id;
  header.exported_at = format_rfc3339_utc(now);

  Result<db::Statement> files = db->prepare(kFilesQuery);
  if (!files) return Err("Query error: {}", files.error());
  if (Status bound = files->bind_text(1, scan_id); !bound) return Err("Query error: {}", bound.error());

  // An empty output_path selects the default name in the desktop folder; any other value is used
  // as given.
  std::string path(output_path);
  if (path.empty()) {
    Result<std::filesystem::path> desktop = desktop_dir(file_system);
    if (!desktop) return Err("Write error: {}", desktop.error());
    path = (*desktop / default_export_name(drive_name, now)).string();
  }
  Result<AtomicFileWriter> out = AtomicFileWriter::create(file_system, path);
  if (!out) return Err("Write error: {}", out.error());
  // write_export's errors already carry their "Query error" or "Write error" prefix, so they are
  // passed on unchanged.
  if (Status written = write_export(*files, header, *out); !written) return Err(std::move(written.error()));
  return path;
}

Result<std::string> export_drive_profile(std::string_view scan_id, std::string_view drive_name,
                                         std::string_view output_path) {
  return export_drive_profile(scan_id, drive_name, output_path, SystemClock(), fs::PosixFileSystem::instance());
}

}  // namespace velmaris::profiles
