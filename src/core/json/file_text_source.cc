/*
 * Feeds a file to the JSON reader one buffer-sized piece at a time and passes each piece to utf8_.
 * A read error or end of file marks the source as ended.
 */
#include "core/json/file_text_source.h"

#include <span>
#include <string_view>

namespace velmaris::json {

FileTextSource::FileTextSource(fs::FileSystem& file_system, fs::File& file, std::size_t piece_size)
    : file_system_(file_system), file_(file), buffer_(piece_size > 0 ? piece_size : 1) {}

bool FileTextSource::fill() {
  if (ended_) return false;
  next_ = 0;
  filled_ = 0;
  auto read = file_system_.read(file_, std::span<char>(buffer_));
  if (!read) {
    read_error_ = read.error().text;
    ended_ = true;
    return false;
  }
  if (*read == 0) {
    utf8_.finish();
    ended_ = true;
    return false;
  }
  filled_ = *read;
  utf8_.add(std::string_view(buffer_.data(), filled_));
  return true;
}

void FileTextSource::drain() {
  next_ = filled_;
  while (fill()) {
  }
  next_ = filled_;
}

}  // namespace velmaris::json
