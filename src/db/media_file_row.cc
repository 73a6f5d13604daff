/*
 * Reads one media_files result row by column index, in the order of kMediaFileRowColumns. The view
 * reader does every check, and the owning reader copies its texts out.
 */
#include "db/media_file_row.h"

#include <sqlite3.h>

#include <utility>

namespace velmaris::db {

Result<MediaFileRowView> read_media_file_row_view(const Statement& row) {
  MediaFileRowView view;
  Result<std::string_view> filename = row.text_view(0);
  if (!filename) return Err(std::move(filename.error()));
  view.filename = *filename;
  Result<std::string_view> path = row.text_view(1);
  if (!path) return Err(std::move(path.error()));
  view.path = *path;
  Result<std::string_view> extension = row.text_view(2);
  if (!extension) return Err(std::move(extension.error()));
  view.extension = *extension;
  // The size is kept signed, just as SQLite returns it.
  Result<std::int64_t> size_bytes = row.int64(3);
  if (!size_bytes) return Err(std::move(size_bytes.error()));
  view.size_bytes = *size_bytes;
  Result<std::string_view> media_type = row.text_view(4);
  if (!media_type) return Err(std::move(media_type.error()));
  view.media_type = *media_type;
  // A NULL content_tag is left absent instead of read as text.
  if (sqlite3_column_type(row.handle(), 5) != SQLITE_NULL) {
    Result<std::string_view> content_tag = row.text_view(5);
    if (!content_tag) return Err(std::move(content_tag.error()));
    view.content_tag = *content_tag;
  }
  return view;
}

Result<MediaFileRow> read_media_file_row(const Statement& row) {
  Result<MediaFileRowView> view = read_media_file_row_view(row);
  if (!view) return Err(std::move(view.error()));
  std::optional<std::string> content_tag;
  // Copies are made here, because the views die when the statement steps again.
  if (view->content_tag) content_tag.emplace(*view->content_tag);
  return MediaFileRow{std::string(view->filename), std::string(view->path),       std::string(view->extension),
                      view->size_bytes,            std::string(view->media_type), std::move(content_tag)};
}

}  // namespace velmaris::db
