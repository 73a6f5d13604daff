#pragma once

// Reading the log of an rsync run with "-8 -avh --progress": the files it has
// listed so far, the file it copies now with its percentage, the lines in
// which it reported errors, and (for a log of a sync whose end was not
// written down) whether it ended with its closing summary.
//
// The log is read line by line: a line ends at a line feed, which is dropped
// together with one carriage return right before it; the last line may lack
// its line feed. With "-8" rsync writes names as their bytes are on disk, so a
// line may hold bytes that are not UTF-8: each such byte sequence is read as
// U+FFFD, and reading goes on.
//
// Error lines: the trimmed lines in one of rsync's message forms, by how they
// begin (a file name that holds such words elsewhere is no message):
//   - "rsync: ", "rsync error: " or "rsync warning: " (rsync's own prefix);
//   - the messages rsync writes bare about an entry it could not read, place
//     or remove: "file has vanished: ", "could not make way for ", "cannot
//     delete non-empty directory: ", "cannot delete mount point: ", "*** Skipping
//     any contents from this failed directory ***", "skipping non-regular file
//     \"", "skipping socket (creation unsupported here): ", "skipping overly
//     long name: ", "skipping file with bogus (zero) st_mode: ", "skipping
//     symlink with 0-length value: ", "symlink has no referent: ", "cannot send
//     file with empty name in ", "IO error encountered -- skipping file
//     deletion", "ERROR: ".
// An error line is never counted.
//
// Counting. Each other line is trimmed of Unicode white space and counted
// unless it
//   - is empty;
//   - begins with "sending", "sent ", "total ", "rsync", "Number", "Total",
//     "File list", "Literal" or "Matched" (header, summary and statistics);
//   - contains "bytes/sec", "speedup is", "to-chk=" or "xfr#" (the summary,
//     and progress lines of a copied file);
//   - ends with "/" (a folder entry).
// What remains are, as a rule, the names of the files (and rsync's "created
// directory" lines). The progress figures of a file still being copied, with
// no "xfr#" yet, count too: rsync writes them after its name. A name counted
// earlier is taken off the count again when rsync's receiver reports that it
// could not put that file in place ("mkstemp \"…/.NAME.XXXXXX\" failed",
// "write failed on \"…/NAME\"", "rename \"…\" -> \"NAME\""), so that a file
// listed but not copied is not counted; such a report is matched against the
// last kRecentNames names counted.
//
// Progress lines. rsync writes a file's progress after its name as segments
// that each begin with a carriage return ("\r 32.77K 0% 200.00kB/s 0:17:28\r
// 12.09M 5% …"), all on one line until the file is done. A line whose text
// before its first carriage return is blank is such a progress line: it never
// names a file (rsync writes a carriage return in a name escaped), and only
// its last segment that holds a percentage is kept, so what is kept stays
// small however long the copy of one file takes. A message rsync writes while
// a file's progress line is open ("\r 32.77K 1% 307.69kB/s 0:00:09  rsync:
// [receiver] write failed on …") follows the last segment's figures: that
// text is an error line of its own, and the progress before it (of a file
// that stopped there) is not counted.
//
// The closing summary. rsync ends a run that reached its end with an empty
// line, "sent N bytes  received N bytes  N bytes/sec" and then "total size is
// N  speedup is N" (each N a figure such as "8.21M" or "1.00"); a run that
// ended in error writes an "rsync error: …" line after them (a warning, such
// as files that vanished, writes "rsync warning: …", which is not an error).
// Lines of that form that are not so placed, or that end with "/", are names.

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

// Counted names that a later receiver report may take off the count.
inline constexpr std::size_t kRecentNames = 4096;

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

// Whether one trimmed line that is not an error line counts by the rules
// above.
bool counts_as_file(std::string_view trimmed_line);

// Whether a trimmed line is an error line by the rules above, and whether it
// is one of the two that close a run ("rsync error: ", "rsync warning: ").
bool is_rsync_error_line(std::string_view trimmed_line);
bool is_rsync_closing_line(std::string_view trimmed_line);

// The rules above applied to a log handed over in pieces of any size. Holds
// the count, the current file, the one line not yet ended, at most
// kKeptErrorLines error lines and the last kRecentNames names.
class LogLineCounter {
 public:
  // Takes the next bytes of the log.
  void add(std::string_view bytes);
  // Takes the last line when it has no line feed.
  void finish();

  // What was read; `found` is left false (count_log_files sets it).
  const LogCount& count() const { return count_; }

 private:
  void take_line(std::string_view line);
  void take_progress(std::string_view line);
  void take_text(std::string_view trimmed);
  void take_error(std::string_view trimmed);
  void remember_name(std::string_view name);
  void forget_failed_file(std::string_view trimmed_error);

  LogCount count_;
  std::string pending_;     // the start of a line whose line feed has not come yet
  std::string repaired_;    // a line whose bytes that are not UTF-8 were replaced
  bool after_empty_ = false;   // the line before was empty
  bool sent_seen_ = false;     // the summary's "sent" line, with no other line since but error lines
  // The last kRecentNames counted names, a ring whose next slot is
  // recent_next_ (its strings reused); a name taken off the count is emptied.
  std::vector<std::string> recent_;
  std::size_t recent_next_ = 0;
};

// The reading of the log at `log`, from its start in pieces of 8 KiB; a log
// that does not exist or cannot be opened reads as nothing with `found`
// false, and a read error stops reading (the lines before it count). Never
// fails; writes nothing.
LogCount count_log_files(fs::FileSystem& file_system, const std::filesystem::path& log);

}  // namespace velmaris::sync
