#include "shell/web/browser_opener.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/stat.h>

#include <array>
#include <cerrno>
#include <utility>

#include "core/os_error.h"
#include "shell/opener_rule.h"

namespace velmaris::shell::web {
namespace {

constexpr std::string_view kFilePrefix = "file://";
constexpr std::array<std::string_view, 3> kTabSchemes = {"http://", "https://", "mailto:"};

struct TypeOfExtension {
  std::string_view extension;
  std::string_view type;
};

constexpr TypeOfExtension kTypes[] = {
    {"html", "text/html"},
    {"htm", "text/html"},
    {"txt", "text/plain; charset=utf-8"},
    {"log", "text/plain; charset=utf-8"},
    {"csv", "text/csv; charset=utf-8"},
    {"json", "application/json"},
    {"xml", "application/xml"},
    {"pdf", "application/pdf"},
    {"png", "image/png"},
    {"jpg", "image/jpeg"},
    {"jpeg", "image/jpeg"},
    {"gif", "image/gif"},
    {"webp", "image/webp"},
    {"svg", "image/svg+xml"},
    {"mp3", "audio/mpeg"},
    {"m4a", "audio/mp4"},
    {"aac", "audio/aac"},
    {"wav", "audio/wav"},
    {"flac", "audio/flac"},
    {"ogg", "audio/ogg"},
    {"mp4", "video/mp4"},
    {"m4v", "video/mp4"},
    {"webm", "video/webm"},
    {"mov", "video/quicktime"},
    {"mkv", "video/x-matroska"},
    {"avi", "video/x-msvideo"},
};

std::string lower_ascii(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lower;
}

std::string_view last_component(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

}  // namespace

std::string content_type_for(std::string_view file_name) {
  const std::size_t dot = file_name.rfind('.');
  if (dot != std::string_view::npos && dot > 0) {
    const std::string extension = lower_ascii(file_name.substr(dot + 1));
    for (const TypeOfExtension& known : kTypes) {
      if (known.extension == extension) return std::string(known.type);
    }
  }
  return "application/octet-stream";
}

BrowserOpener::BrowserOpener(fs::FileSystem& file_system) : file_system_(file_system) {}

Status BrowserOpener::open(const std::string& target) {
  for (std::string_view scheme : kTabSchemes) {
    if (target.starts_with(scheme)) return Ok();
  }
  if (!target.starts_with(kFilePrefix)) return Err(opener_refusal());
  std::string path = target.substr(kFilePrefix.size());
  auto status = file_system_.stat(path);
  if (!status && (status.error().code == ENOENT || status.error().code == ENOTDIR)) {
    return Err(fmt::format("No such file: {}", path));
  }
  if (!status || status->type != fs::FileType::kRegular) return Err(opener_refusal());
  std::lock_guard lock(mutex_);
  accepted_files_.insert(std::move(path));
  return Ok();
}

Result<ServedFile> BrowserOpener::open_accepted(std::string_view path) {
  {
    std::lock_guard lock(mutex_);
    if (!accepted_files_.contains(path)) return Err("Not Found");
  }
  // O_NONBLOCK: a FIFO put in the file's place must not hold the request.
  auto opened = file_system_.open(std::string(path), O_RDONLY | O_NONBLOCK | O_NOCTTY);
  if (!opened) return Err(os_error_description(opened.error().code));
  struct stat facts {};
  if (::fstat(opened->fd(), &facts) != 0) return Err(os_error_description(errno));
  if (!S_ISREG(facts.st_mode)) return Err("Not a regular file");
  const std::string_view name = last_component(path);
  return ServedFile{
      .file = std::move(*opened),
      .size = static_cast<std::uint64_t>(facts.st_size),
      .content_type = content_type_for(name),
      .name = std::string(name),
  };
}

}  // namespace velmaris::shell::web
