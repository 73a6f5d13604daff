#pragma once

// Reading the log of an rsync run with "-avh --progress": the files it has
// listed so far, the file it copies now with its percentage, whether it ended
// with its closing summary, and the lines in which it reported errors.
//
// The log is read line by line: a line ends at a line feed, which is dropped
// together with one carriage return right before it; the last line may lack
// its line feed. Reading stops at the first line that is not valid UTF-8 (the
// lines before it count).
//
// Counting. Each line is trimmed of Unicode white space and counted unless it
//   - is empty;
//   - begins with "sending", "sent ", "total ", "rsync", "Number", "Total",
//     "File list", "Literal" or "Matched" (header, summary and statistics);
//   - contains "bytes/sec", "speedup is", "to-chk=" or "xfr#" (the summary,
//     and progress lines of a copied file);
//   - ends with "/" (a folder entry).
// What remains are, as a rule, the names of the files (and rsync's "created
// directory" lines). The progress figures of a file still being copied, with
// no "xfr#" yet, count too: rsync writes them after its name.
//
// Progress lines. rsync writes a file's progress after its name as segments
// that each begin with a carriage return ("\r 32.77K 0% 200.00kB/s 0:17:28\r
// 12.09M 5% …"), all on one line until the file is done. A line whose text
// before its first carriage return is blank is such a progress line: it never
// names a file (rsync writes a carriage return in a name escaped), and only
// its last segment that holds a percentage is kept, so what is kept stays
// small however long the copy of one file takes.
//
// The closing summary. rsync ends a run that reached its end with a line
// "sent … bytes  received … bytes  … bytes/sec" and then "total size is …
// speedup is …"; a run that ended in error writes an "rsync error: …" line
// after them (a warning, such as files that vanished, writes "rsync warning:
// …", which is not an error).
//
// Error lines: the trimmed lines that begin with "rsync: " (one entry rsync
// could not read or write), "file has vanished: ", "rsync error: " or "rsync
// warning: ".

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/fs/file_system.h"

namespace velmaris::sync {

// Error lines kept from one log; the rest are counted.
inline constexpr std::size_t kKeptErrorLines = 20;

// How a log ends.
enum class LogEnding {
  kUnfinished,      // no closing summary (yet): still copying, or stopped half-way
  kSummary,         // the closing summary, and no "rsync error:" line after it
  kSummaryAndError  // the closing summary followed by an "rsync error:" line
};

struct LogCount {
  bool found = false;        // the log exists and could be opened
  std::uint64_t files = 0;   // the counted lines
  std::string current_file;  // the last counted line that is not a progress line, trimmed; empty when none
  // The percentage of the last progress segment after the current file (or,
  // with none, after the start of the log); nullopt when it has none yet.
  std::optional<std::uint32_t> current_file_percent;
  LogEnding ending = LogEnding::kUnfinished;
  std::vector<std::string> error_lines;  // the first kKeptErrorLines error lines, trimmed
  std::uint64_t error_line_count = 0;    // every error line
};

// Whether one trimmed line counts by the rules above.
bool counts_as_file(std::string_view trimmed_line);

// Whether a trimmed line is an error line by the rules above, and whether it
// is one of the two that close a run ("rsync error: ", "rsync warning: ").
bool is_rsync_error_line(std::string_view trimmed_line);
bool is_rsync_closing_line(std::string_view trimmed_line);

// The rules above applied to a log handed over in pieces of any size. Holds
// the count, the current file, the one line not yet ended and at most
// kKeptErrorLines error lines.
class LogLineCounter {
 public:
  // Takes the next bytes of the log. Returns false once reading has stopped
  // at a line that is not UTF-8 (later bytes are then ignored).
  bool add(std::string_view bytes);
  // Takes the last line when it has no line feed (unless reading stopped).
  void finish();

  // What was read; `found` is left false (count_log_files sets it).
  const LogCount& count() const { return count_; }

 private:
  void take_line(std::string_view line);
  void take_progress(std::string_view line);
  void take_message(std::string_view trimmed);

  LogCount count_;
  std::string pending_;     // the start of a line whose line feed has not come yet
  bool sent_seen_ = false;  // the summary's "sent" line, with no file listed since
  bool stopped_ = false;
};

// The reading of the log at `log`, from its start in pieces of 8 KiB; a log
// that does not exist or cannot be opened reads as nothing with `found`
// false, and a read error stops reading (the lines before it count). Never
// fails; writes nothing.
LogCount count_log_files(fs::FileSystem& file_system, const std::filesystem::path& log);

}  // namespace velmaris::sync
