/*
 * Looks at a drive's VirtualDJ folder without writing anything, using stat, existence tests and
 * one folder listing. check_virtualdj picks the folder and describe_folder fills a VirtualDjCheck
 * from what lies in it; is_playlist_name decides which Playlists entries count. A failed stat or
 * listing only leaves its part of the result out.
 */
#include "virtualdj/virtualdj_check.h"

#include <fmt/format.h>

#include "core/rounding.h"
#include "core/text/utf8_lossy.h"
#include "virtualdj/database_file.h"

namespace velmaris::virtualdj {
namespace {

constexpr double kMebibyte = 1'048'576.0;
// 50 MiB: the large-database warning needs strictly more bytes than this.
constexpr std::uint64_t kLargeDatabaseBytes = 50 * 1'048'576;

bool is_folder(fs::FileSystem& file_system, const std::filesystem::path& folder) {
  auto status = file_system.stat(folder);
  // A failed stat counts as no folder, so an unreadable candidate is passed over for the next
  // name.
  return status && status->type == fs::FileType::kFolder;
}

// ASCII lower case is the full one here: the only non-ASCII letters that
// lower-case to ASCII (U+212A KELVIN SIGN → "k", U+0130 → "i" and a mark)
// cannot make "m3u", "pls" or "m3u8".
std::string ascii_lower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lower;
}

// Fills `check` from the VirtualDJ folder found on the drive.
void describe_folder(fs::FileSystem& file_system, const std::filesystem::path& folder, VirtualDjCheck& check) {
  const std::string folder_text = text::utf8_lossy(folder.string());
  check.found = true;
  check.database_path = folder_text;
  check.details.push_back("VirtualDJ folder found at: " + folder_text);

  // A database.xml that cannot be stat'ed counts as missing; database_size_bytes then stays 0,
  // which also keeps the large-database warning off.
  if (auto database = file_system.stat(folder / kDatabaseFileName); !database) {
    check.warnings.emplace_back("VirtualDJ folder exists but no database.xml found");
  } else {
    check.database_size_bytes = database->size;
    // For example, 1,572,864 bytes is 1.5 MiB, written as "1.5 MB".
    check.details.push_back(
        fmt::format("database.xml found ({} MB)", format_fixed(static_cast<double>(database->size) / kMebibyte, 1)));
  }

  if (exists(file_system, folder / "settings.xml")) {
    check.settings_found = true;
    check.details.emplace_back("settings.xml found");
  }

  // A Playlists folder that cannot be listed adds no detail line and leaves playlists_found at 0,
  // while an empty one reports "0 playlists found".
  if (auto names = file_system.list_folder(folder / "Playlists"); names) {
    std::uint32_t playlists = 0;
    for (const std::string& name : *names) {
      if (is_playlist_name(name)) ++playlists;
    }
    check.playlists_found = playlists;
    check.details.push_back(fmt::format("{} playlists found", playlists));
  }

  if (exists(file_system, folder / "History")) check.details.emplace_back("Play history folder found");

  check.warnings.emplace_back(
      "WARNING: If you rename or move folders on this drive, VirtualDJ database paths will break. Re-analyze in "
      "VirtualDJ after any structural changes.");
  if (check.database_size_bytes > kLargeDatabaseBytes) {
    check.warnings.push_back(fmt::format("Large database ({} MB) — VirtualDJ may take time to load",
                                         format_fixed(static_cast<double>(check.database_size_bytes) / kMebibyte, 0)));
  }
}

}  // namespace

bool is_playlist_name(std::string_view name) {
  const std::size_t dot = name.rfind('.');
  // A dot at position 0 starts a hidden name, not an extension: ".m3u" is no playlist, but "a.M3U"
  // is.
  if (dot == std::string_view::npos || dot == 0) return false;
  const std::string extension = ascii_lower(name.substr(dot + 1));
  return extension == "m3u" || extension == "pls" || extension == "m3u8";
}

VirtualDjCheck check_virtualdj(fs::FileSystem& file_system, std::string_view drive_path,
                               const std::optional<std::filesystem::path>& user_folder) {
  VirtualDjCheck check;
  const std::filesystem::path drive(drive_path);
  for (std::string_view name : kVirtualDjFolderNames) {
    const std::filesystem::path folder = drive / name;
    if (!is_folder(file_system, folder)) continue;
    describe_folder(file_system, folder, check);
    // Stops at the first candidate that is a folder, so a later one cannot overwrite database_path
    // or add its own details.
    break;
  }
  if (user_folder && exists(file_system, *user_folder)) {
    check.details.push_back("User VirtualDJ config also at: " + text::utf8_lossy(user_folder->string()));
  }
  // found is set only by describe_folder, so this line appears exactly when no candidate was a
  // folder.
  if (!check.found) check.details.emplace_back("No VirtualDJ database found on this drive");
  return check;
}

}  // namespace velmaris::virtualdj
