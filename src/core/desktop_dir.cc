/*
 * Finds the desktop folder in three stages. user_dirs_file picks the settings file from
 * XDG_CONFIG_HOME or HOME. desktop_dir_in_user_dirs splits that file's text into lines and keeps
 * the last XDG_DESKTOP_DIR assignment, and value_path turns that quoted value into an absolute
 * path or rejects it. desktop_dir falls back to home_dir()/Desktop when there is no file or no
 * usable value, creates the folder if it is missing, and checks that what stands there is a
 * folder.
 */
#include "core/desktop_dir.h"

#include <cerrno>
#include <cstdlib>
#include <string>

#include "core/data_dir.h"
#include "core/os_error.h"

namespace velmaris {
namespace {

constexpr std::string_view kKey = "XDG_DESKTOP_DIR";
constexpr std::string_view kHomeVariable = "$HOME";
constexpr std::string_view kUserDirsName = "user-dirs.dirs";

std::string_view skip_blanks(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  return text;
}

// What follows "XDG_DESKTOP_DIR=" on a line that assigns it.
std::optional<std::string_view> assigned_value(std::string_view line) {
  line = skip_blanks(line);
  // A line such as "#XDG_DESKTOP_DIR=..." does not start with the key and is skipped.
  if (!line.starts_with(kKey)) return std::nullopt;
  line = skip_blanks(line.substr(kKey.size()));
  // Only blanks may separate the key from "=", so "XDG_DESKTOP_DIRS=..." is not an assignment of
  // it.
  if (!line.starts_with('=')) return std::nullopt;
  return skip_blanks(line.substr(1));
}

// The characters a backslash escapes inside double quotes in the shell.
bool is_escapable(char c) { return c == '"' || c == '\\' || c == '$' || c == '`'; }

std::optional<std::filesystem::path> value_path(std::string_view value, const std::filesystem::path& home) {
  if (!value.starts_with('"')) return std::nullopt;
  value.remove_prefix(1);
  // Example with home /home/u: for "$HOME/Desk\"top/" # x, the text built is /Desk"top/. That
  // becomes /home/u/Desk"top/, and the trailing slash is dropped.
  const bool from_home = value.starts_with(kHomeVariable);
  if (from_home) value.remove_prefix(kHomeVariable.size());
  std::string text;
  std::optional<std::string_view> after;
  for (std::size_t i = 0; i < value.size(); ++i) {
    const char c = value[i];
    if (c == '"') {
      // This is the closing quote. A value that never closes leaves `after` empty and is rejected
      // below.
      after = value.substr(i + 1);
      break;
    }
    // A backslash before any other character is kept literally, so \n stays a backslash and an n.
    if (c == '\\' && i + 1 < value.size() && is_escapable(value[i + 1])) {
      text += value[++i];
      continue;
    }
    // Anything the shell would expand or run, and what no path can hold.
    if (c == '$' || c == '`' || c == '\0') return std::nullopt;
    text += c;
  }
  if (!after) return std::nullopt;
  const std::string_view rest = skip_blanks(*after);
  // After the closing quote only blanks or a trailing comment may follow.
  if (!rest.empty() && !rest.starts_with('#')) return std::nullopt;

  // "$HOME" alone leaves the text empty and yields `home` itself.
  if (from_home) {
    if (!text.empty() && !text.starts_with('/')) return std::nullopt;  // "$HOMEX" is another variable
    text.insert(0, home.string());
  } else if (!text.starts_with('/')) {
    return std::nullopt;
  }
  while (text.size() > 1 && text.back() == '/') text.pop_back();
  return std::filesystem::path(text);
}

// The folder the user-dirs file at `file` names, if it is a readable regular file that names one.
std::optional<std::filesystem::path> named_desktop(fs::FileSystem& file_system, const std::filesystem::path& file) {
  fs::FsResult<fs::FileStatus> status = file_system.stat(file);
  if (!status || status->type != fs::FileType::kRegular) return std::nullopt;
  fs::FsResult<std::string> text = file_system.read_file(file);
  if (!text) return std::nullopt;
  // "$HOME" stands for home_dir(). That is /tmp when HOME is unusable, even if XDG_CONFIG_HOME
  // located the file.
  return desktop_dir_in_user_dirs(*text, home_dir());
}

Status is_folder(const fs::FsResult<fs::FileStatus>& status) {
  if (!status) return fs::to_error(status);
  if (status->type != fs::FileType::kFolder) return Err(os_error_text(ENOTDIR));
  return Ok();
}

}  // namespace

std::optional<std::filesystem::path> desktop_dir_in_user_dirs(std::string_view text,
                                                              const std::filesystem::path& home) {
  std::optional<std::string_view> last;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    // With no newline left, substr(0, npos) takes the whole rest, so a final line without a
    // newline is still read.
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    // Lines ending in CRLF are read like plain ones.
    if (line.ends_with('\r')) line.remove_suffix(1);
    if (std::optional<std::string_view> value = assigned_value(line)) last = value;
  }
  if (!last) return std::nullopt;
  return value_path(*last, home);
}

std::optional<std::filesystem::path> user_dirs_file() {
  const char* config_home = std::getenv("XDG_CONFIG_HOME");
  // An empty or relative XDG_CONFIG_HOME is ignored, and HOME decides instead.
  if (config_home != nullptr && config_home[0] == '/') return std::filesystem::path(config_home) / kUserDirsName;
  // user_home_dir, not home_dir, so an unusable HOME never points at a file under /tmp.
  if (std::optional<std::filesystem::path> home = user_home_dir()) return *home / ".config" / kUserDirsName;
  return std::nullopt;
}

Result<std::filesystem::path> desktop_dir(fs::FileSystem& file_system) {
  std::filesystem::path desktop = home_dir() / "Desktop";
  if (std::optional<std::filesystem::path> file = user_dirs_file()) {
    if (std::optional<std::filesystem::path> named = named_desktop(file_system, *file)) desktop = std::move(*named);
  }
  fs::FsResult<fs::FileStatus> status = file_system.stat(desktop);
  // Only a missing desktop is created. Any other stat error is reported by is_folder below.
  if (!status && status.error_code() == ENOENT) {
    fs::FsStatus made = file_system.create_folder(desktop, 0755);
    // EEXIST: made meanwhile by someone else, or a dangling link, which the
    // second look reports.
    if (!made && made.error_code() != EEXIST) return fs::to_error(made);
    // A second look judges whatever now stands there, such as a folder made by someone else or a
    // dangling link, which fails here.
    status = file_system.stat(desktop);
  }
  // Either the stat error or ENOTDIR for anything that is not a folder.
  if (Status folder = is_folder(status); !folder) return std::unexpected(std::move(folder.error()));
  return desktop;
}

}  // namespace velmaris
