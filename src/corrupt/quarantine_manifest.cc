#include "corrupt/quarantine_manifest.h"

#include <fcntl.h>

#include <cerrno>
#include <mutex>
#include <optional>

#include "core/json/codec.h"
#include "core/store_lock.h"
#include "core/text/utf8_lossy.h"

namespace velmaris::corrupt {
namespace {

// A member's text; empty when it is missing or not a string.
std::string member_text(const json::Value& object, std::string_view key) {
  const json::Value* member = object.find(key);
  if (member == nullptr || !member->is_string()) return {};
  return member->as_string();
}

std::optional<QuarantineManifestEntry> parse_line(std::string_view line) {
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  if (!text::is_valid_utf8(line)) return std::nullopt;
  Result<json::Value> value = json::parse(line);
  if (!value) return std::nullopt;
  return QuarantineManifestEntry{member_text(*value, "quarantine_path"), member_text(*value, "original_path"),
                                 member_text(*value, "quarantined_at")};
}

// Writes `bytes` at the end of the open manifest, whose size was `size`;
// on failure cuts it back to `size`.
Status append_at_end(fs::FileSystem& file_system, fs::File& file, std::uint64_t size, std::string_view bytes) {
  fs::FsStatus written = fs::write_all(file_system, file, bytes);
  if (written) written = file_system.sync(file);
  if (written) return Ok();
  (void)file_system.truncate(file, size);  // best effort: the error below is what counts
  return fs::to_error(written);
}

}  // namespace

std::string manifest_line(const QuarantineManifestEntry& entry) { return json::write_compact(entry) + "\n"; }

std::vector<QuarantineManifestEntry> parse_manifest(std::string_view text) {
  std::vector<QuarantineManifestEntry> entries;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    const std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (std::optional<QuarantineManifestEntry> entry = parse_line(line)) entries.push_back(std::move(*entry));
  }
  return entries;
}

Status append_manifest_line(fs::FileSystem& file_system, const std::filesystem::path& manifest, std::string_view line) {
  std::unique_lock<std::mutex> lock = lock_store(manifest);
  fs::FsResult<fs::File> file = file_system.open(manifest, O_RDWR | O_APPEND | O_CREAT, 0666);
  if (!file) return fs::to_error(file);
  fs::FsResult<fs::FileStatus> status = file_system.file_status(*file);
  if (!status) return fs::to_error(status);
  if (status->type != fs::FileType::kRegular) return fs::to_error(fs::FsStatus(fs::fs_error(EINVAL)));
  std::string bytes;
  if (status->size > 0) {
    char last = '\n';
    fs::FsResult<std::size_t> read = file_system.read_at(*file, std::span<char>(&last, 1), status->size - 1);
    if (!read) return fs::to_error(read);
    if (last != '\n') bytes += '\n';  // a line left unterminated is ended before ours
  }
  bytes += line;
  return append_at_end(file_system, *file, status->size, bytes);
}

std::vector<QuarantineManifestEntry> read_manifest(fs::FileSystem& file_system, const std::filesystem::path& manifest) {
  fs::FsResult<std::string> text = [&] {
    // Under the lock, so that no append is seen half done.
    std::unique_lock<std::mutex> lock = lock_store(manifest);
    return file_system.read_file(manifest);
  }();
  if (!text) return {};
  return parse_manifest(*text);
}

}  // namespace velmaris::corrupt
