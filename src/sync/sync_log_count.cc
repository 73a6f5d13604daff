#include "sync/sync_log_count.h"

#include <fcntl.h>

#include <array>
#include <cstring>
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

}  // namespace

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
  const std::string_view trimmed = text::trim_white_space(line);
  if (!counts_as_file(trimmed)) return;
  ++count_.files;
  count_.last_file.assign(trimmed);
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
  while (true) {
    fs::FsResult<std::size_t> read = file_system.read(*file, std::span<char>(buffer));
    // A read error ends the reading like the end of the log, except that the
    // line it cut is not counted.
    if (!read) return counter.count();
    if (*read == 0) break;
    if (!counter.add(std::string_view(buffer.data(), *read))) break;
  }
  counter.finish();
  return counter.count();
}

}  // namespace velmaris::sync
