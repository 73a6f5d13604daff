#pragma once

// Where a drive's VirtualDJ database lies, and reading it.

#include <array>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/fs/file_system.h"
#include "core/result.h"
#include "virtualdj/database_lines.h"

namespace velmaris::virtualdj {

// The VirtualDJ folder at a drive's root, in the order they are tried. On a
// case-sensitive file system these are four different folders.
inline constexpr std::array<std::string_view, 4> kVirtualDjFolderNames = {"VirtualDJ", "virtualDJ", "VirtualDj",
                                                                          ".VirtualDJ"};

// The database's name inside a VirtualDJ folder.
inline constexpr std::string_view kDatabaseFileName = "database.xml";

// Whether a file named `file_name` in a folder named `folder_name` is a
// VirtualDJ database: the file find_virtualdj_database reads when that folder
// stands at a drive's root. ASCII letter case is ignored in both names: on a
// volume that ignores case (exFAT, FAT32, most Mac volumes: most DJ drives)
// that search reads "VIRTUALDJ/Database.xml" as well; on one that does not,
// such a look-alike is merely kept out of the trash lists too.
bool is_virtualdj_database(std::string_view folder_name, std::string_view file_name);

// The user's own VirtualDJ folder, `home`/Documents/VirtualDJ; none without a
// home (see user_home_dir: an unusable HOME never stands for the working
// folder or /tmp).
std::optional<std::filesystem::path> user_virtualdj_folder(const std::optional<std::filesystem::path>& home);

// Whether something (of any kind) exists at `file`, symbolic links followed.
// A path with a NUL byte names nothing.
bool exists(fs::FileSystem& file_system, const std::filesystem::path& file);

// The first of drive_path/{folder}/database.xml for the folder names in
// order that exists (of any kind, symbolic links followed), else
// `user_folder`/database.xml if that exists. Otherwise fails with "No
// VirtualDJ database.xml found on drive {drive_path}". Only looks.
[[nodiscard]] Result<std::filesystem::path> find_virtualdj_database(
    fs::FileSystem& file_system, std::string_view drive_path, const std::optional<std::filesystem::path>& user_folder);

// The database read once from start to end, in pieces, and checked to be
// UTF-8 text as it goes; nothing holds the whole of it.
//
//   Result<DatabaseReader> reader = DatabaseReader::open(file_system, database);
//   Status read = reader->read(on_piece, on_line);
//
// Failures are "Failed to read database.xml: {}" with the OS text, "Not a
// regular file: {path}" or "stream did not contain valid UTF-8". Not
// thread-safe.
class DatabaseReader {
 public:
  // Opens the database for reading. Only a regular file (symbolic links
  // followed) is opened: a folder, FIFO or device fails "Not a regular file"
  // before anything is read, and never blocks.
  [[nodiscard]] static Result<DatabaseReader> open(fs::FileSystem& file_system, const std::filesystem::path& database);

  // Reads to the end: on_piece(std::string_view) gets the bytes in order as
  // they are read, on_line(const DatabaseLine&) each line once it is complete
  // (LineSplitter). Stops at the first read error, or as soon as the bytes
  // are known not to be UTF-8: the callbacks may have seen part of a database
  // that then fails.
  [[nodiscard]] Status read(const std::function<void(std::string_view)>& on_piece,
                            const std::function<void(const DatabaseLine&)>& on_line);

 private:
  DatabaseReader(fs::FileSystem& file_system, fs::File file) : file_system_(&file_system), file_(std::move(file)) {}

  fs::FileSystem* file_system_;
  fs::File file_;
};

// The file that `file` names once symbolic links in its last component are
// followed (relative link texts resolve against the link's folder); `file`
// itself when it is not a link. Fails with the OS text ("Too many levels of
// symbolic links (os error 40)" after 40 links).
[[nodiscard]] Result<std::filesystem::path> follow_links(fs::FileSystem& file_system, std::filesystem::path file);

}  // namespace velmaris::virtualdj
