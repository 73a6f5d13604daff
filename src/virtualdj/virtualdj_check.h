#pragma once

// What a drive holds of VirtualDJ: its folder at the drive's root, the
// database's size, settings, playlists and play history. Only looks.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/fs/file_system.h"
#include "core/json/record.h"

namespace velmaris {

struct VirtualDjCheck {
  bool found = false;                        // a VirtualDJ folder is at the drive's root
  std::optional<std::string> database_path;  // that folder (not its database.xml), as text
  std::uint64_t database_size_bytes = 0;     // of its database.xml; 0 when missing
  std::uint32_t playlists_found = 0;         // .m3u, .pls, .m3u8 entries directly in Playlists
  bool settings_found = false;               // the folder holds settings.xml
  std::vector<std::string> warnings;
  std::vector<std::string> details;
};
VELMARIS_RECORD(VirtualDjCheck, found, database_path, database_size_bytes, playlists_found, settings_found, warnings,
                details);

}  // namespace velmaris

namespace velmaris::virtualdj {

// Looks at the first of drive_path/{kVirtualDjFolderNames} that is a folder
// (symbolic links followed), and only at it:
//   details  "VirtualDJ folder found at: {folder}", "database.xml found ({:.1}
//            MB)", "settings.xml found", "{n} playlists found" (when Playlists
//            can be listed, also for 0), "Play history folder found";
//   warnings "VirtualDJ folder exists but no database.xml found", the
//            warning about renaming folders (always), "Large database ({:.0}
//            MB) — VirtualDJ may take time to load" above 50 MiB;
// then, whatever it found, "User VirtualDJ config also at: {folder}" when
// `user_folder` exists, and "No VirtualDJ database found on this drive" when
// the drive has no VirtualDJ folder. Sizes are in units of 1,048,576 bytes,
// an exact half going to the even digit. A playlist is a name whose extension
// (after its last dot, a leading dot not counting) is "m3u", "pls" or "m3u8"
// in any letter case; folders count too. Never fails: what cannot be read
// counts as missing.
VirtualDjCheck check_virtualdj(fs::FileSystem& file_system, std::string_view drive_path,
                               const std::optional<std::filesystem::path>& user_folder);

// Whether a name in the Playlists folder is a playlist, by the rule above.
bool is_playlist_name(std::string_view name);

}  // namespace velmaris::virtualdj
