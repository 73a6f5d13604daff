#pragma once

// The line rules that the database check and the path repair share: how
// database.xml is cut into lines and where a line's FilePath value lies.
// Everything else of VirtualDJ's format is neither read nor changed.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace velmaris::virtualdj {

struct DatabaseLine {
  std::string_view text;  // without its line break
  bool ends_with_line_feed = false;
};

// Cuts a text that arrives in pieces into lines at line feeds; a carriage
// return just before a line feed belongs to the break (a lone one stays in
// the line). Text after the last line feed is a last line without a break; a
// text ending with a line feed has no empty last line. A line may span
// pieces; only its unfinished part is held. Not thread-safe.
class LineSplitter {
 public:
  // Calls on_line(const DatabaseLine&) for every line that `piece` completes,
  // in order. A line's text is valid only during its call.
  template <class OnLine>
  void feed(std::string_view piece, OnLine&& on_line) {
    for (;;) {
      const std::size_t feed = piece.find('\n');
      if (feed == std::string_view::npos) {
        unfinished_.append(piece);
        return;
      }
      if (unfinished_.empty()) {
        on_line(complete(piece.substr(0, feed)));
      } else {
        unfinished_.append(piece.substr(0, feed));
        on_line(complete(unfinished_));
        unfinished_.clear();
      }
      piece.remove_prefix(feed + 1);
    }
  }

  // Calls on_line for the last line when the text did not end with a line
  // feed.
  template <class OnLine>
  void finish(OnLine&& on_line) {
    if (unfinished_.empty()) return;
    on_line(DatabaseLine{unfinished_, false});
    unfinished_.clear();
  }

 private:
  static DatabaseLine complete(std::string_view text) {
    if (text.ends_with('\r')) text.remove_suffix(1);
    return DatabaseLine{text, true};
  }

  std::string unfinished_;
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
