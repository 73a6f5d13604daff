#include "virtualdj/database_lines.h"

namespace velmaris::virtualdj {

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
