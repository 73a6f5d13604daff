#include "sync/sync_log_count.h"

#include <fcntl.h>

#include <array>
#include <cstring>
#include <initializer_list>
#include <optional>
#include <span>

#include "core/text/utf8_lossy.h"
#include "core/text/white_space.h"

namespace velmaris::sync {
namespace {

constexpr std::string_view kSkippedPrefixes[] = {"sending", "sent ",     "total ",  "rsync",  "Number",
                                                 "Total",   "File list", "Literal", "Matched"};
// The progress line's parts first: most of the lines that are not names are
// progress lines.
constexpr std::string_view kSkippedParts[] = {"xfr#", "to-chk=", "bytes/sec", "speedup is"};

constexpr std::size_t kReadBufferSize = 8 * 1024;

// Whether `line` contains `part` (not empty): memchr to each occurrence of
// its first byte, the few bytes after it compared inline (a log line holds
// many of the parts' first letters, and a call per candidate costs more than
// the comparison).
bool contains(std::string_view line, std::string_view part) {
  if (line.size() < part.size()) return false;
  const char* at = line.data();
  const char* const last = line.data() + (line.size() - part.size());
  while (at <= last) {
    at = static_cast<const char*>(std::memchr(at, part.front(), static_cast<std::size_t>(last - at) + 1));
    if (at == nullptr) return false;
    std::size_t i = 1;
    while (i < part.size() && at[i] == part[i]) ++i;
    if (i == part.size()) return true;
    ++at;
  }
  return false;
}

// Messages with rsync's own prefix; the last two close a run.
constexpr std::string_view kPrefixedMessages[] = {"rsync: ", "rsync error: ", "rsync warning: "};
constexpr std::string_view kClosingPrefixes[] = {"rsync error: ", "rsync warning: "};
constexpr std::string_view kClosingError = "rsync error: ";
// Messages rsync writes bare, each about an entry it could not read, place or
// remove.
constexpr std::string_view kBareMessages[] = {
    "file has vanished: ",
    "could not make way for ",
    "cannot delete non-empty directory: ",
    "cannot delete mount point: ",
    "*** Skipping any contents from this failed directory ***",
    "skipping non-regular file \"",
    "skipping socket (creation unsupported here): ",
    "skipping overly long name: ",
    "skipping file with bogus (zero) st_mode: ",
    "skipping symlink with 0-length value: ",
    "symlink has no referent: ",
    "cannot send file with empty name in ",
    "IO error encountered -- skipping file deletion",
    "ERROR: ",
};
// The first letters of every message above, so that most lines are looked at
// once.
constexpr std::string_view kMessageStarts = "rfcs*IE";

bool starts_with_any(std::string_view line, const auto& prefixes) {
  for (const std::string_view prefix : prefixes) {
    if (line.starts_with(prefix)) return true;
  }
  return false;
}

// A progress line: a carriage return, with only blanks before the first one.
bool is_progress_line(std::string_view line) {
  if (line.empty()) return false;
  const void* found = std::memchr(line.data(), '\r', line.size());
  if (found == nullptr) return false;
  const std::size_t first = static_cast<std::size_t>(static_cast<const char*>(found) - line.data());
  return line.substr(0, first).find_first_not_of(" \t") == std::string_view::npos;
}

// Whether a progress segment is a copied file's last: nothing follows its
// closing "(xfr#1, to-chk=2/4)".
bool closes_a_copy(std::string_view segment) {
  if (!segment.ends_with(')')) return false;
  const std::size_t transfer = segment.rfind("(xfr#");
  return transfer != std::string_view::npos && segment.find(')', transfer) == segment.size() - 1;
}

// What follows the figures of one progress segment, trimmed: the size, the
// percentage, the rate and the time ("   32.77K   1%  307.69kB/s    0:00:09  "),
// and a closing "(xfr#1, to-chk=2/4)"; empty when nothing does, or when the
// segment is cut short.
std::string_view text_after_figures(std::string_view segment) {
  std::size_t at = 0;
  std::string_view figures[4];
  for (std::string_view& figure : figures) {
    while (at < segment.size() && segment[at] == ' ') ++at;
    const std::size_t start = at;
    // The time ("0:00:09", "??:??:??") ends at its last digit, whatever follows.
    const bool time = &figure == &figures[3];
    while (at < segment.size() && segment[at] != ' ' &&
           (!time || std::string_view("0123456789:?").find(segment[at]) != std::string_view::npos)) {
      ++at;
    }
    figure = segment.substr(start, at - start);
  }
  if (!figures[1].ends_with('%')) {
    // No figures at all: a message right after the carriage return.
    const std::string_view whole = text::trim_white_space(segment);
    return is_rsync_error_line(whole) ? whole : std::string_view();
  }
  std::string_view rest = segment.substr(at);
  while (rest.starts_with(' ')) rest.remove_prefix(1);
  if (rest.starts_with("(xfr#")) {
    const std::size_t close = rest.find(')');
    if (close == std::string_view::npos) return {};
    rest.remove_prefix(close + 1);
  }
  return text::trim_white_space(rest);
}

// The percentage of the last segment of a progress line that holds one: one
// to three digits standing alone before its last "%" (a segment cut short
// while rsync writes it has none yet, so the one before it counts).
std::optional<std::uint32_t> last_percentage(std::string_view line) {
  const auto is_digit = [](char c) { return c >= '0' && c <= '9'; };
  for (std::size_t end = line.size(); end > 0;) {
    const std::size_t sign = line.rfind('%', end - 1);
    if (sign == std::string_view::npos) break;
    std::size_t start = sign;
    while (start > 0 && sign - start < 3 && is_digit(line[start - 1])) --start;
    if (start < sign && (start == 0 || line[start - 1] == ' ' || line[start - 1] == '\r')) {
      std::uint32_t value = 0;
      for (std::size_t i = start; i < sign; ++i) value = value * 10 + static_cast<std::uint32_t>(line[i] - '0');
      return value;
    }
    end = sign;
  }
  return std::nullopt;
}

// The length of the figure `text` begins with, as rsync writes its summary's
// figures ("8.21M", "250", "1,234", "0.01"); 0 when it begins with none.
std::size_t figure_length(std::string_view text) {
  if (text.empty() || text.front() < '0' || text.front() > '9') return 0;
  std::size_t length = 1;
  while (length < text.size() && std::string_view("0123456789.,").find(text[length]) != std::string_view::npos) {
    ++length;
  }
  if (length < text.size() && std::string_view("KMGTP").find(text[length]) != std::string_view::npos) ++length;
  return length;
}

// Stands for one figure in a shape.
constexpr std::string_view kFigure = "{figure}";

// Whether `line` is exactly `pieces` one after the other, each kFigure a
// figure.
bool has_shape(std::string_view line, std::initializer_list<std::string_view> pieces) {
  for (const std::string_view piece : pieces) {
    if (piece == kFigure) {
      const std::size_t length = figure_length(line);
      if (length == 0) return false;
      line.remove_prefix(length);
    } else {
      if (!line.starts_with(piece)) return false;
      line.remove_prefix(piece.size());
    }
  }
  return line.empty();
}

bool is_summary_sent_line(std::string_view line) {
  return has_shape(line, {"sent ", kFigure, " bytes  received ", kFigure, " bytes  ", kFigure, " bytes/sec"});
}

bool is_summary_total_line(std::string_view line) {
  return has_shape(line, {"total size is ", kFigure, "  speedup is ", kFigure});
}

// The text between `opening` (where the message's body begins) and the last
// `closing` after it; nullopt when the body does not begin so.
std::optional<std::string_view> quoted(std::string_view body, std::string_view opening, std::string_view closing) {
  if (!body.starts_with(opening)) return std::nullopt;
  body.remove_prefix(opening.size());
  const std::size_t end = body.rfind(closing);
  if (end == std::string_view::npos) return std::nullopt;
  return body.substr(0, end);
}

// The file a receiver's message says it could not put in place, as rsync
// names it there: the destination's path of the file, or (in a rename) its
// name below the destination. nullopt for any other message.
std::optional<std::string> file_not_placed(std::string_view message) {
  constexpr std::string_view kPrefix = "rsync: ";
  if (!message.starts_with(kPrefix)) return std::nullopt;
  std::string_view body = message.substr(kPrefix.size());
  // rsync 3.2 and later name the process that speaks: "[receiver] ".
  if (body.starts_with('[')) {
    const std::size_t close = body.find("] ");
    if (close == std::string_view::npos) return std::nullopt;
    body.remove_prefix(close + 2);
  }
  if (const auto temporary = quoted(body, "mkstemp \"", "\" failed: ")) {
    // Its temporary file beside it: ".NAME.XXXXXX".
    const std::size_t slash = temporary->rfind('/');
    const std::string_view folder = slash == std::string_view::npos ? std::string_view() : temporary->substr(0, slash + 1);
    std::string_view name = temporary->substr(slash == std::string_view::npos ? 0 : slash + 1);
    const std::size_t suffix = name.rfind('.');
    if (!name.starts_with('.') || suffix == std::string_view::npos || suffix < 2) return std::nullopt;
    name = name.substr(1, suffix - 1);
    return std::string(folder) + std::string(name);
  }
  if (const auto written = quoted(body, "write failed on \"", "\": ")) return std::string(*written);
  if (const auto renamed = quoted(body, "rename \"", "\": ")) {
    const std::size_t arrow = renamed->rfind("\" -> \"");
    if (arrow == std::string_view::npos) return std::nullopt;
    return std::string(renamed->substr(arrow + 6));
  }
  return std::nullopt;
}

}  // namespace

bool is_rsync_error_line(std::string_view trimmed_line) {
  if (trimmed_line.empty() || kMessageStarts.find(trimmed_line.front()) == std::string_view::npos) return false;
  return starts_with_any(trimmed_line, kPrefixedMessages) || starts_with_any(trimmed_line, kBareMessages);
}

bool is_rsync_closing_line(std::string_view trimmed_line) { return starts_with_any(trimmed_line, kClosingPrefixes); }

bool counts_as_file(std::string_view line) {
  if (line.empty() || line.ends_with('/')) return false;
  // Only a line that begins like one of the prefixes is compared with them.
  if (std::string_view("strNTFLM").find(line.front()) != std::string_view::npos) {
    for (const std::string_view prefix : kSkippedPrefixes) {
      if (line.starts_with(prefix)) return false;
    }
  }
  for (const std::string_view part : kSkippedParts) {
    if (contains(line, part)) return false;
  }
  return true;
}

void LogLineCounter::take_line(std::string_view line) {
  if (!text::is_valid_utf8(line)) {
    repaired_ = text::utf8_lossy(line);
    line = repaired_;
  }
  if (is_progress_line(line)) {
    take_progress(line);
  } else {
    take_text(text::trim_white_space(line));
  }
}

void LogLineCounter::take_progress(std::string_view line) {
  after_empty_ = false;
  sent_seen_ = false;
  const std::string_view segment = line.substr(line.rfind('\r') + 1);
  // Most progress lines end so; with its "xfr#", such a line is never counted.
  if (closes_a_copy(segment)) {
    if (const std::optional<std::uint32_t> percent = last_percentage(line)) count_.current_file_percent = percent;
    return;
  }
  const std::string_view message = text_after_figures(segment);
  if (message.empty()) {
    if (const std::optional<std::uint32_t> percent = last_percentage(line)) count_.current_file_percent = percent;
    if (counts_as_file(text::trim_white_space(line))) ++count_.files;
    return;
  }
  // The file stopped where the message cut its progress: it is not counted,
  // and what follows its figures is an error line, whatever its words.
  const std::string_view figures = line.substr(0, static_cast<std::size_t>(message.data() - line.data()));
  if (const std::optional<std::uint32_t> percent = last_percentage(figures)) count_.current_file_percent = percent;
  take_error(message);
}

void LogLineCounter::take_text(std::string_view trimmed) {
  if (is_rsync_error_line(trimmed)) {
    take_error(trimmed);
    return;
  }
  const bool after_empty = after_empty_;
  const bool sent_seen = sent_seen_;
  after_empty_ = trimmed.empty();
  sent_seen_ = false;
  if (trimmed.starts_with("sent ")) {
    sent_seen_ = after_empty && is_summary_sent_line(trimmed);
  } else if (trimmed.starts_with("total size is ")) {
    if (sent_seen && is_summary_total_line(trimmed)) count_.ending = LogEnding::kSummary;
  }
  if (!counts_as_file(trimmed)) return;
  ++count_.files;
  count_.current_file.assign(trimmed);
  count_.current_file_percent.reset();
  // A file listed after a summary: that summary did not close the run.
  count_.ending = LogEnding::kUnfinished;
  remember_name(trimmed);
}

void LogLineCounter::take_error(std::string_view trimmed) {
  ++count_.error_line_count;
  if (count_.error_lines.size() < kKeptErrorLines) count_.error_lines.emplace_back(trimmed);
  if (count_.ending == LogEnding::kSummary && trimmed.starts_with(kClosingError)) {
    count_.ending = LogEnding::kSummaryAndError;
  }
  forget_failed_file(trimmed);
}

void LogLineCounter::remember_name(std::string_view name) {
  if (recent_.size() < kRecentNames) {
    recent_.emplace_back(name);
  } else {
    recent_[recent_next_].assign(name);
  }
  recent_next_ = (recent_next_ + 1) % kRecentNames;
}

void LogLineCounter::forget_failed_file(std::string_view trimmed_error) {
  const std::optional<std::string> file = file_not_placed(trimmed_error);
  if (!file || recent_.empty()) return;
  // The latest name that the path ends with, as a whole component: the
  // receiver reports files in the order rsync listed them, a little later,
  // so it is found among the last few.
  const std::string_view path = *file;
  const std::size_t size = recent_.size();
  const std::size_t newest = (recent_next_ + size - 1) % size;
  for (std::size_t age = 0; age < size; ++age) {
    std::string& name = recent_[(newest + size - age) % size];
    if (name.empty() || !path.ends_with(name)) continue;
    if (path.size() != name.size() && path[path.size() - name.size() - 1] != '/') continue;
    name.clear();
    if (count_.files > 0) --count_.files;
    return;
  }
}

void LogLineCounter::add(std::string_view bytes) {
  while (!bytes.empty()) {
    const std::size_t feed = bytes.find('\n');
    if (feed == std::string_view::npos) {
      pending_.append(bytes);
      break;
    }
    std::string_view line = bytes.substr(0, feed);
    if (!pending_.empty()) {
      pending_.append(line);
      line = pending_;
    }
    if (line.ends_with('\r')) line.remove_suffix(1);
    take_line(line);
    pending_.clear();
    bytes.remove_prefix(feed + 1);
  }
}

void LogLineCounter::finish() {
  // Without its line feed a carriage return stays part of the line (the trim
  // then takes it).
  if (!pending_.empty()) take_line(pending_);
  pending_.clear();
}

LogCount count_log_files(fs::FileSystem& file_system, const std::filesystem::path& log) {
  if (!file_system.stat(log)) return {};
  fs::FsResult<fs::File> file = file_system.open(log, O_RDONLY | O_CLOEXEC);
  if (!file) return {};
  LogLineCounter counter;
  std::array<char, kReadBufferSize> buffer;
  bool read_to_end = true;
  while (true) {
    fs::FsResult<std::size_t> read = file_system.read(*file, std::span<char>(buffer));
    // A read error ends the reading like the end of the log, except that the
    // line it cut is not counted.
    if (!read) {
      read_to_end = false;
      break;
    }
    if (*read == 0) break;
    counter.add(std::string_view(buffer.data(), *read));
  }
  if (read_to_end) counter.finish();
  LogCount count = counter.count();
  count.found = true;
  return count;
}

}  // namespace velmaris::sync
