#pragma once

// Counting the files that an rsync run with "-avh --progress" has listed in
// its log so far, and naming the latest one.
//
// The log is read line by line: a line ends at a line feed, which is dropped
// together with one carriage return right before it; the last line may lack
// its line feed. Reading stops at the first line that is not valid UTF-8 (the
// lines before it count). Each line is trimmed of Unicode white space and
// counted unless it is
//   - empty;
//   - begins with "sending", "sent ", "total ", "rsync", "Number", "Total",
//     "File list", "Literal" or "Matched" (header, summary and statistics);
//   - contains "bytes/sec", "speedup is", "to-chk=" or "xfr#" (the summary,
//     and progress lines of a copied file);
//   - ends with "/" (a folder entry).
// What remains are, as a rule, the names of the files (and rsync's "created
// directory" lines). The progress figures of a file still being copied, with
// no "xfr#" yet, count too: rsync writes them after its name.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "core/fs/file_system.h"

namespace velmaris::sync {

struct LogCount {
  std::uint64_t files = 0;
  std::string last_file;  // the last counted line, trimmed; empty when none
};

// Whether one trimmed line counts as a file by the rules above.
bool counts_as_file(std::string_view trimmed_line);

// The rules above applied to a log handed over in pieces of any size. Holds
// the count, the last counted line and the one line not yet ended.
class LogLineCounter {
 public:
  // Takes the next bytes of the log. Returns false once reading has stopped
  // at a line that is not UTF-8 (later bytes are then ignored).
  bool add(std::string_view bytes);
  // Counts the last line when it has no line feed (unless reading stopped).
  void finish();

  const LogCount& count() const { return count_; }

 private:
  void take_line(std::string_view line);

  LogCount count_;
  std::string pending_;  // the start of a line whose line feed has not come yet
  bool stopped_ = false;
};

// The count of the log at `log`, read from its start in pieces of 8 KiB; a
// log that does not exist or cannot be opened counts 0, and a read error
// stops reading (the lines before it count). Never fails; writes nothing.
LogCount count_log_files(fs::FileSystem& file_system, const std::filesystem::path& log);

}  // namespace velmaris::sync
