#pragma once

// The user's desktop folder, where the reports and exports go when the user
// names no path: the folder the desktop's user-directory settings call the
// desktop (`XDG_DESKTOP_DIR`), else "Desktop" in the home folder.

#include <filesystem>
#include <optional>
#include <string_view>

#include "core/fs/file_system.h"
#include "core/result.h"

namespace velmaris {

// The desktop folder that the text of a user-dirs file names, with `home`
// standing for "$HOME". The file is the shell assignments xdg-user-dirs
// writes, one a line; the one read is
//   XDG_DESKTOP_DIR="$HOME/Desktop"     or    XDG_DESKTOP_DIR="/an/absolute/path"
// (blanks are allowed around "=", "#" starts a comment line, and inside the
// quotes a backslash escapes `"`, `\`, `$` and "`" as in the shell). The last
// line assigning XDG_DESKTOP_DIR counts, as when a shell reads the file. None
// when no line assigns it, or the last one does not hold one quoted value
// that is "$HOME", "$HOME/..." or an absolute path without any other
// expansion (another variable, a command) or a NUL byte. Separators at the
// end are dropped ("$HOME/" is `home` itself).
std::optional<std::filesystem::path> desktop_dir_in_user_dirs(std::string_view text, const std::filesystem::path& home);

// The user-dirs file: "user-dirs.dirs" in `$XDG_CONFIG_HOME` when that is an
// absolute path, else in ".config" of the home folder. None when neither is
// usable: with an unusable HOME (see user_home_dir) no file under /tmp, which
// any user can write, ever decides where reports go.
std::optional<std::filesystem::path> user_dirs_file();

// The desktop folder: the one the user-dirs file names (a file that is
// missing, not a regular file or unreadable names none), else
// home_dir()/"Desktop". A missing folder is created (mode 0755 before the
// umask), never its parents: a desktop whose parent is gone (an unmounted
// drive, a HOME that does not exist) is an error. Reads HOME and
// XDG_CONFIG_HOME on every call.
//
// Fails with the OS text, e.g. "No such file or directory (os error 2)" (no
// parent), "Permission denied (os error 13)", or "Not a directory (os error
// 20)" when something other than a folder (or a link to one) is in its place,
// which is left as it is.
[[nodiscard]] Result<std::filesystem::path> desktop_dir(fs::FileSystem& file_system);

}  // namespace velmaris
