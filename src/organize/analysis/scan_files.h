#pragma once

// The file rows of one scan as the organisation analysis holds them: read
// once, in query order (the order the scan inserted them, which the sections'
// caps and "first" rules follow), and the per-folder statistics built from
// them in one pass.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"
#include "db/sqlite_connection.h"

namespace velmaris::organize {

// One media_files row. Its texts are views into the owning ScanFiles.
struct FileRow {
  std::string_view filename;
  std::string_view path;
  std::int64_t size_bytes = 0;
  std::string_view media_type;
  std::optional<std::string_view> content_tag;
  bool crdownload_extension = false;  // extension is exactly "crdownload"
};

struct ScanFiles {
  std::string drive_path;
  std::vector<FileRow> rows;  // query order

  // A copy of `text` that lives as long as this object (moving it keeps
  // every view valid). Texts are packed into large blocks, so that a scan's
  // million names cost no allocation each.
  std::string_view keep(std::string_view text);
  // The same for the few distinct texts of a column (media types, tags):
  // each distinct text is kept once.
  std::string_view intern(std::string_view text);

 private:
  std::vector<std::unique_ptr<char[]>> blocks_;
  std::size_t block_used_ = 0;
  std::size_t block_size_ = 0;
  std::vector<std::string_view> distinct_;
};

// The statement that reads a scan's files: no filter on is_corrupt and no
// ORDER BY, so the rows come in the order the scan inserted them.
inline constexpr std::string_view kScanFilesQuery =
    "SELECT filename, path, extension, size_bytes, media_type, content_tag\n"
    "             FROM media_files WHERE scan_id = ?1";

// The scan's drive_path. Fails with "Scan not found: {}" and the database's
// text ("Query returned no rows" for an unknown scan id).
[[nodiscard]] Result<std::string> read_drive_path(db::Connection& database, std::string_view scan_id);

// Reads the scan's drive path and every file row of it from an open profile
// database. Fails with "Scan not found: {}" (no scans row: "Query returned no
// rows"), "Query error: {}" (the file statement cannot be prepared or bound)
// or "Row error: {}" (a step fails, or a column is NULL or of the wrong type:
// the first such row ends the reading, no partial list).
[[nodiscard]] Result<ScanFiles> load_scan_files(db::Connection& database, std::string_view scan_id);

// One parent folder of the scan's files.
struct FolderStat {
  std::string path;              // parent_folder of a file's path
  std::string name;              // last_component of `path`
  std::uint64_t file_count = 0;  // files directly in it
  std::uint64_t total_bytes = 0;
  std::int64_t depth = 0;       // components below the drive path; the root is 0
  bool only_junk_names = true;  // every file in it is desktop.ini, thumbs.db or .ds_store (ASCII case ignored)
};

// The folders in the order their first file comes in the rows (each folder
// once). Files whose path has no parent count nowhere. Sizes add as unsigned
// 64-bit values.
std::vector<FolderStat> folder_statistics(const ScanFiles& files);

// Whether `filename` is one of the junk names of the empty-folder test.
bool is_junk_only_name(std::string_view filename);

}  // namespace velmaris::organize
