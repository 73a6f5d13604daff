#pragma once

// Path texts as the organisation analysis reads them: stored paths are
// compared and cut byte for byte, "/" the only separator.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>

namespace velmaris::organize {

// `path` without the "/"s at its end ("/" stays "/").
std::string_view without_trailing_slashes(std::string_view path);
std::filesystem::path trimmed_path(const std::filesystem::path& path);

// The folder holding `path`: the text before its last "/" (trailing "/"s of
// `path` and of the result ignored), "/" for a path directly below the root.
// None for a path without a "/" or for "/" itself.
//   "/Volumes/GIG/a.mp3" → "/Volumes/GIG", "/a.mp3" → "/", "a.mp3" → none.
std::optional<std::string_view> parent_folder(std::string_view path);

// The last component of `path` (trailing "/"s ignored); empty for "/" and "".
std::string_view last_component(std::string_view path);

// The number of components of `path`: "/" 0, "/Volumes/GIG" 2, "/Volumes/GIG/" 2.
std::int64_t component_count(std::string_view path);

// The first component of `path` below `drive_path`: the drive path is removed
// when `path` begins with it (a plain text prefix), then every leading "/";
// the text before the next "/", or all of it, or empty when nothing remains.
//   ("/Volumes/GIG/Karaoke/a.zip", "/Volumes/GIG") → "Karaoke";
//   ("/Volumes/GIG/a.mp4", "/Volumes/GIG") → "a.mp4".
std::string_view top_level_folder(std::string_view path, std::string_view drive_path);

// The part of `folder` below `base`, compared component by component:
//   ("/Volumes/GIG/Edits/Clean", "/Volumes/GIG") → "Edits/Clean";
//   ("/Volumes/GIG", "/Volumes/GIG/") → "". None when `folder` does not lie
// at or below `base` ("/Volumes/GIGA/x" is not below "/Volumes/GIG").
std::optional<std::string_view> relative_folder(std::string_view folder, std::string_view base);

// The junk folder that `pattern` names in `path`: `path` up to the first "/"
// after the pattern's first occurrence, or up to the occurrence's end.
//   ("/Volumes/GIG/$RECYCLE.BIN/S-1-5/a.mp3", "$RECYCLE.BIN") →
//   "/Volumes/GIG/$RECYCLE.BIN". REQUIRES: `path` contains `pattern`.
std::string_view junk_root(std::string_view path, std::string_view pattern);

}  // namespace velmaris::organize
