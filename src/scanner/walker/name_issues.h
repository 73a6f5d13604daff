#pragma once

// Naming problems of folders and file names that a scan reports.

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "scanner/walker/scan_types.h"

namespace velmaris::scanner {

// SHELL_DANGEROUS_CHARS, in this order.
inline constexpr std::array<char, 8> kShellDangerousChars = {'|', '&', ';', '$', '`', '!', '{', '}'};

// Appends the warnings of a folder named `name` at `path_text`, one per rule
// that holds, in this order: trailing_space, leading_space (a U+0020 at the
// end, at the start; described by the name trimmed of Unicode white space),
// trailing_dot, leading_dot, double_space. Nothing when `name` is not valid
// UTF-8.
void append_folder_name_issues(std::string_view path_text, std::string_view name, std::vector<FolderWarning>& out);

// The warnings of a file named `name` at `path_text`, in this order:
// unicode_normalization (its NFC and NFD forms differ and it is not in NFC),
// shell_dangerous (it holds a character of kShellDangerousChars; the
// description lists each such character once, in the table's order). The
// descriptions quote truncate_chars of the name; folder_name holds it whole.
// The empty name gets none.
std::vector<FolderWarning> check_name_issues(std::string_view name, std::string_view path_text);

// check_name_issues, appending to `out`.
void append_name_issues(std::string_view name, std::string_view path_text, std::vector<FolderWarning>& out);

// What a walk could not take in: a folder (everything below it), the rest of
// a folder whose listing failed part way, a file, or an entry whose type is
// unknown because its metadata could not be read.
enum class Unscanned { kFolder, kFolderInPart, kFile, kItem };

// The reason given for a folder or file whose path text is PATH_MAX bytes or
// longer: "its path is 4096 bytes or longer".
std::string path_too_long_reason();

// The not_scanned warning of `name` at `path_text`: "Folder '{}' was not
// scanned — {reason}", "Folder '{}' was not scanned in full — {reason}",
// "File '{}' was not scanned — {reason}" or "Item '{}' was not scanned —
// {reason}", quoting truncate_chars of the name (folder_name holds it whole).
FolderWarning not_scanned_warning(std::string_view path_text, std::string_view name, Unscanned what,
                                  std::string_view reason);

// The first 60 characters (Unicode scalar values) of `text`, or all of it.
// Nothing is appended.
std::string truncate_chars(std::string_view text);

}  // namespace velmaris::scanner
