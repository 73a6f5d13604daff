#pragma once

// Downloads made by the page (the dashboard's fleet report, the Scan view's
// report card...): the page builds the text and hands it over as a link to a
// `blob:` address of our own origin, or a `data:` address, with the name to
// save it under. The desktop host saves such a download in the user's
// download folder, written under a hidden name of its own
// (fs::download_sibling, which no sweep of leftovers removes) and moved into
// place when complete, never replacing a file.

#include <filesystem>
#include <string>
#include <string_view>

#include "core/fs/file_system.h"
#include "core/result.h"

namespace velmaris::shell {

// Whether `uri` is a download the page made: "blob:" followed by our own
// origin (`origin`, e.g. "velmaris://localhost") and "/", or any "data:"
// address. Every other address stays under the window's navigation rules.
bool is_page_download(std::string_view uri, std::string_view origin);

// The folder downloads go to: `desktop_download_dir` (the desktop's own
// download folder, from its user-directory settings) when it is set and
// absolute, else "Downloads" in the home folder (home_dir(): `/tmp` when HOME
// cannot be used).
std::filesystem::path download_folder(const char* desktop_download_dir);

// The name the page gave, made a plain file name: only its last component
// (after the last "/"), control characters left out; "download" when nothing
// usable remains ("", ".", "..").
std::string download_file_name(std::string_view suggested);

// `name` with " (n)" before its extension (the part from its last ".",
// unless that dot starts the name): "report.txt" 2 gives "report (2).txt",
// ".hidden" 1 gives ".hidden (1)". n = 0 gives `name` itself.
std::string numbered_file_name(std::string_view name, unsigned n);

// Moves the complete download at `temporary` into `folder` under `name`, or,
// when a file of that name exists, under the first free "name (1)",
// "name (2)", ...; never replaces anything. Returns the path it took. Fails
// with the OS text (the temporary file then stays for the caller to remove).
[[nodiscard]] Result<std::filesystem::path> place_download(fs::FileSystem& file_system,
                                                           const std::filesystem::path& temporary,
                                                           const std::filesystem::path& folder, std::string_view name);

}  // namespace velmaris::shell
