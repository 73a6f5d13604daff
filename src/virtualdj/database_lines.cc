#include "virtualdj/database_lines.h"

namespace velmaris::virtualdj {

std::optional<DatabaseLine> DatabaseLines::next() {
  if (rest_.empty()) return std::nullopt;
  const std::size_t feed = rest_.find('\n');
  if (feed == std::string_view::npos) {
    DatabaseLine last{rest_, false};
    rest_ = {};
    return last;
  }
  std::string_view text = rest_.substr(0, feed);
  if (text.ends_with('\r')) text.remove_suffix(1);
  rest_.remove_prefix(feed + 1);
  return DatabaseLine{text, true};
}

// The value is looked for in the whole line, not in the line trimmed of white
// space: trimming removes whole white-space characters, whose bytes are
// ASCII blanks and controls or non-ASCII bytes, never a byte of `FilePath="`
// or a double quote, so the first `FilePath="` and the quote that closes it
// are the same in both.
std::optional<FilePathValue> file_path_value(std::string_view line) {
  const std::size_t opening = line.find(kFilePathOpening);
  if (opening == std::string_view::npos) return std::nullopt;
  const std::size_t start = opening + kFilePathOpening.size();
  const std::size_t closing = line.find('"', start);
  if (closing == std::string_view::npos) return std::nullopt;
  return FilePathValue{line.substr(start, closing - start), start};
}

}  // namespace velmaris::virtualdj
