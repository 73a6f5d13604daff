#include "db/media_file_row.h"

#include <utility>

namespace velmaris::db {

Result<MediaFileRow> read_media_file_row(const Statement& row) {
  Result<std::string> filename = row.text(0);
  if (!filename) return Err(filename.error());
  Result<std::string> path = row.text(1);
  if (!path) return Err(path.error());
  Result<std::string> extension = row.text(2);
  if (!extension) return Err(extension.error());
  Result<std::int64_t> size_bytes = row.int64(3);
  if (!size_bytes) return Err(size_bytes.error());
  Result<std::string> media_type = row.text(4);
  if (!media_type) return Err(media_type.error());
  Result<std::optional<std::string>> content_tag = row.optional_text(5);
  if (!content_tag) return Err(content_tag.error());
  return MediaFileRow{std::move(*filename), std::move(*path),       std::move(*extension),
                      *size_bytes,          std::move(*media_type), std::move(*content_tag)};
}

}  // namespace velmaris::db
