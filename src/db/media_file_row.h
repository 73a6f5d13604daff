#pragma once

// The typed reader of a media_files result row, shared by the analyses that
// read a scan's files (content duplicates, the reorganisation planner).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/result.h"
#include "db/sqlite_statement.h"

namespace velmaris::db {

struct MediaFileRow {
  std::string filename;
  std::string path;
  std::string extension;
  std::int64_t size_bytes = 0;
  std::string media_type;
  std::optional<std::string> content_tag;
};

// The columns a query must select first, in this order, for
// read_media_file_row.
inline constexpr const char* kMediaFileRowColumns = "filename, path, extension, size_bytes, media_type, content_tag";

// The same columns without copies: the views hold the engine's buffers and
// are valid only until the statement steps again.
struct MediaFileRowView {
  std::string_view filename;
  std::string_view path;
  std::string_view extension;
  std::int64_t size_bytes = 0;
  std::string_view media_type;
  std::optional<std::string_view> content_tag;
};

// Reads columns 0 to 5 of the current row: four TEXT columns of valid UTF-8,
// size_bytes an INTEGER (any signed 64-bit value), content_tag TEXT or NULL
// (absent). The first column that breaks its rule ends the read with the
// typed-read error of Statement; no partial record is made.
[[nodiscard]] Result<MediaFileRow> read_media_file_row(const Statement& row);
// The same reads and texts, as views.
[[nodiscard]] Result<MediaFileRowView> read_media_file_row_view(const Statement& row);

}  // namespace velmaris::db
