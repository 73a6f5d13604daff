#include "shell/web/browser_opener.h"

#include <fcntl.h>
#include <fmt/format.h>

#include <array>
#include <cerrno>
#include <span>
#include <utility>

#include "core/os_error.h"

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
    // Only ASCII A–Z change; bytes of other characters, UTF-8 ones included, are left unchanged.
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lower;
}

std::string_view last_component(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  // "/a/b.txt" gives "b.txt"; a path without a slash is returned whole.
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// Opens `reached`, an absolute path as real_path gives it (no link, no "."
// or ".."), one component at a time from the root without following any
// link: a link that now stands in a folder's place fails with ENOTDIR, and
// one in the file's place with ELOOP (or, with O_PATH, opens the link
// itself, which is no regular file). The folders are opened with O_PATH,
// which needs no read permission on them, only the search permission that
// any path needs.
fs::FsResult<fs::File> open_following_no_link(fs::FileSystem& file_system, std::string_view reached, int flags) {
  if (!reached.starts_with('/')) return fs::fs_error(EINVAL);
  fs::FsResult<fs::File> folder = file_system.open("/", O_PATH | O_DIRECTORY);
  if (!folder) return folder;
  std::string_view rest = reached.substr(1);
  // For "/home/u/a.txt" this opens "home", then "u", each relative to the previous folder; "a.txt"
  // is left in `rest` for the final open with the caller's flags.
  for (std::size_t slash = rest.find('/'); slash != std::string_view::npos; slash = rest.find('/')) {
    fs::FsResult<fs::File> inner =
        file_system.open_at(*folder, std::string(rest.substr(0, slash)), O_PATH | O_DIRECTORY | O_NOFOLLOW);
    if (!inner) return inner;
    folder = std::move(inner);
    rest.remove_prefix(slash + 1);
  }
  return file_system.open_at(*folder, std::string(rest), flags | O_NOFOLLOW);
}

std::string hex_digits(std::span<const std::uint8_t> bytes) {
  constexpr std::string_view kDigits = "0123456789abcdef";
  std::string text;
  for (const std::uint8_t byte : bytes) {
    // The high nibble comes first, so 0xA7 becomes "a7"; 16 bytes give kFileTokenLength digits.
    text.push_back(kDigits[byte >> 4]);
    text.push_back(kDigits[byte & 0xF]);
  }
  return text;
}

}  // namespace

std::string content_type_for(std::string_view file_name) {
  const std::size_t dot = file_name.rfind('.');
  // dot > 0 gives a name that starts with its only dot, such as ".bashrc", the fallback type. In
  // "Report.PDF" the extension is "pdf", which gives application/pdf; in "x.tar.gz" only "gz" is
  // looked up, so it falls back too.
  if (dot != std::string_view::npos && dot > 0) {
    const std::string extension = lower_ascii(file_name.substr(dot + 1));
    for (const TypeOfExtension& known : kTypes) {
      if (known.extension == extension) return std::string(known.type);
    }
  }
  return "application/octet-stream";
}

BrowserOpener::BrowserOpener(fs::FileSystem& file_system, GetrandomFn random)
    : file_system_(file_system), random_(std::move(random)) {}

Status BrowserOpener::open(const std::string& target) {
  for (std::string_view scheme : kTabSchemes) {
    if (target.starts_with(scheme)) return Ok();
  }
  if (!target.starts_with(kFilePrefix)) {
    return Err(fmt::format("velmaris-web cannot open {}: it opens web and mail addresses, files and folders", target));
  }
  std::string path = target.substr(kFilePrefix.size());
  const auto refusal = [&path](int error) -> Status {
    // ENOTDIR counts as missing because a path through a non-folder names nothing. Messages use
    // the path as given, not the resolved one.
    if (error == ENOENT || error == ENOTDIR) return Err(fmt::format("No such file: {}", path));
    return Err(fmt::format("velmaris-web cannot open {}: {}", path, os_error_description(error)));
  };
  // The links are followed here, once: from now on the file is reached by
  // the path they led to, and only while no link stands on that way.
  fs::FsResult<fs::path> reached = file_system_.real_path(path);
  if (!reached) return refusal(reached.error().code);
  fs::FsResult<fs::File> opened = open_following_no_link(file_system_, reached->string(), O_PATH);
  if (!opened) return refusal(opened.error().code);
  fs::FsResult<fs::FileStatus> facts = file_system_.file_status(*opened);
  if (!facts) return refusal(facts.error().code);
  // A path moves from the file map to the folder set, so it is never in both; a folder keeps
  // nothing to serve.
  if (facts->type == fs::FileType::kFolder) {
    std::lock_guard lock(mutex_);
    accepted_files_.erase(path);
    accepted_folders_.insert(std::move(path));
    return Ok();
  }
  if (facts->type != fs::FileType::kRegular) {
    return Err(fmt::format("velmaris-web cannot open {}: it is neither a file nor a folder", path));
  }

  // The token is left empty until it is known whether this path already has one.
  Accepted accepted{.token = "",
                    .name = std::string(last_component(path)),
                    .reached = reached->string(),
                    .device = facts->device,
                    .inode = facts->inode};
  std::lock_guard lock(mutex_);
  if (auto known = accepted_files_.find(path); known != accepted_files_.end()) {
    // Re-accepting keeps the token, so a tab opened earlier still works, while reached, device and
    // inode are refreshed to what the path names now.
    accepted.token = std::move(known->second.token);
  } else {
    std::array<std::uint8_t, kFileTokenLength / 2> bytes{};
    // On failure nothing is recorded and fill_random's status is returned.
    if (Status filled = fill_random(bytes, random_); !filled) return filled;
    accepted.token = hex_digits(bytes);
  }
  accepted_folders_.erase(path);
  accepted_files_.insert_or_assign(std::move(path), std::move(accepted));
  return Ok();
}

bool BrowserOpener::is_opened_folder(std::string_view path) {
  std::lock_guard lock(mutex_);
  return accepted_folders_.contains(path);
}

std::optional<std::string> BrowserOpener::token_of(std::string_view path) {
  std::lock_guard lock(mutex_);
  const auto known = accepted_files_.find(path);
  if (known == accepted_files_.end()) return std::nullopt;
  return known->second.token;
}

Result<ServedFile> BrowserOpener::open_accepted(std::string_view token) {
  std::optional<Accepted> accepted;
  {
    std::lock_guard lock(mutex_);
    // Every token is compared, each in constant time.
    for (const auto& [path, file] : accepted_files_) {
      // There is no early break: every entry is compared. The match is copied so that the file is
      // opened after the lock is released.
      if (keys_equal(file.token, token)) accepted = file;
    }
  }
  if (!accepted) return Err("Not Found");
  // O_NONBLOCK: a FIFO put in the file's place must not hold the request.
  fs::FsResult<fs::File> opened =
      open_following_no_link(file_system_, accepted->reached, O_RDONLY | O_NONBLOCK | O_NOCTTY);
  if (!opened) {
    const int error = opened.error().code;
    // These are the errors the link-free walk gives when a link or a non-folder now stands
    // somewhere on the resolved path.
    if (error == ELOOP || error == ENOTDIR) return Err(std::string(kNotTheOpenedFile));
    return Err(os_error_description(error));
  }
  fs::FsResult<fs::FileStatus> facts = file_system_.file_status(*opened);
  if (!facts) return Err(os_error_description(facts.error().code));
  // A different device or inode means another file now stands at the resolved path, even if it has
  // the same name and type.
  if (facts->type != fs::FileType::kRegular || facts->device != accepted->device || facts->inode != accepted->inode) {
    return Err(std::string(kNotTheOpenedFile));
  }
  return ServedFile{
      .file = std::move(*opened),
      .size = facts->size,
      .content_type = content_type_for(accepted->name),
      .name = std::move(accepted->name),
  };
}

}  // namespace velmaris::shell::web
