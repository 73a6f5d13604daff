#include "sync/sync_log_count.h"

#include <fcntl.h>

#include <array>
#include <cstring>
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

constexpr std::string_view kEntryErrorPrefixes[] = {"rsync: ", "file has vanished: "};
constexpr std::string_view kClosingPrefixes[] = {"rsync error: ", "rsync warning: "};
constexpr std::string_view kClosingError = "rsync error: ";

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

}  // namespace

bool is_rsync_error_line(std::string_view trimmed_line) {
  return starts_with_any(trimmed_line, kEntryErrorPrefixes) || starts_with_any(trimmed_line, kClosingPrefixes);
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
    stopped_ = true;
    return;
  }
  if (is_progress_line(line)) {
    take_progress(line);
    return;
  }
  const std::string_view trimmed = text::trim_white_space(line);
  const bool counted = counts_as_file(trimmed);
  // Only lines that begin with "r" or "f" can be messages, and "s" and "t"
  // the summary.
  if (!trimmed.empty() && std::string_view("rfst").find(trimmed.front()) != std::string_view::npos) {
    take_message(trimmed);
    if (is_rsync_error_line(trimmed)) {
      if (counted) ++count_.files;
      return;
    }
  }
  if (!counted) return;
  ++count_.files;
  count_.current_file.assign(trimmed);
  count_.current_file_percent.reset();
  // A file listed after a summary: that summary did not close the run.
  count_.ending = LogEnding::kUnfinished;
  sent_seen_ = false;
}

void LogLineCounter::take_progress(std::string_view line) {
  if (const std::optional<std::uint32_t> percent = last_percentage(line)) count_.current_file_percent = percent;
  if (counts_as_file(text::trim_white_space(line))) ++count_.files;
}

void LogLineCounter::take_message(std::string_view trimmed) {
  if (trimmed.starts_with("sent ")) {
    sent_seen_ = contains(trimmed, " received ") && contains(trimmed, "bytes/sec");
  } else if (trimmed.starts_with("total size is ")) {
    if (sent_seen_ && contains(trimmed, " speedup is ")) count_.ending = LogEnding::kSummary;
  } else if (is_rsync_error_line(trimmed)) {
    ++count_.error_line_count;
    if (count_.error_lines.size() < kKeptErrorLines) count_.error_lines.emplace_back(trimmed);
    if (count_.ending == LogEnding::kSummary && trimmed.starts_with(kClosingError)) {
      count_.ending = LogEnding::kSummaryAndError;
    }
  }
}

bool LogLineCounter::add(std::string_view bytes) {
  while (!stopped_ && !bytes.empty()) {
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
  return !stopped_;
}

void LogLineCounter::finish() {
  // Without its line feed a carriage return stays part of the line (the trim
  // then takes it).
  if (!stopped_ && !pending_.empty()) take_line(pending_);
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
    if (!counter.add(std::string_view(buffer.data(), *read))) break;
  }
  if (read_to_end) counter.finish();
  LogCount count = counter.count();
  count.found = true;
  return count;
}

}  // namespace velmaris::sync
