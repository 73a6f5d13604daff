#pragma once

// The line rules that the database check and the path repair share: how
// database.xml is cut into lines and where a line's FilePath value lies.
// Everything else of VirtualDJ's format is neither read nor changed.

#include <cstddef>
#include <optional>
#include <string_view>

namespace velmaris::virtualdj {

struct DatabaseLine {
  std::string_view text;  // without its line break
  bool ends_with_line_feed = false;
};

// Cuts a text into lines at line feeds; a carriage return just before a line
// feed belongs to the break (a lone one stays in the line). Text after the
// last line feed is a last line without a break; a text ending with a line
// feed has no empty last line.
class DatabaseLines {
 public:
  explicit DatabaseLines(std::string_view text) : rest_(text) {}

  // The next line, or none after the last one.
  std::optional<DatabaseLine> next();

 private:
  std::string_view rest_;
};

// The FilePath value of a line, as written: the text after the line's first
// `FilePath="` up to the next double quote. None when the line has no
// `FilePath="`, or no double quote after it. `offset` is where the value
// starts in `line`.
struct FilePathValue {
  std::string_view raw;
  std::size_t offset = 0;
};
std::optional<FilePathValue> file_path_value(std::string_view line);

// The attribute text of a value: FilePath="{raw}".
inline constexpr std::string_view kFilePathOpening = "FilePath=\"";

}  // namespace velmaris::virtualdj
