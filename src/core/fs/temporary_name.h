#pragma once

// Names for the temporary files and folders that atomic writes and
// cross-device moves create beside their target.

#include <filesystem>
#include <string_view>

namespace velmaris::fs {

// A hidden name in the same folder as `target` that no one else chooses:
// "{folder}/.{name}.velmaris-tmp-{16 random hex digits}", the name cut to 200
// bytes (at a character boundary) for long names. Callers still
// create it exclusively (O_EXCL / mkdir), so a clash fails instead of
// overwriting.
std::filesystem::path temporary_sibling(const std::filesystem::path& target);

// The same form with ".velmaris-download-" in place of ".velmaris-tmp-":
// for a file that another program writes beside its target and so cannot be
// locked as ours are (a download the web view saves). is_temporary_name never
// matches it, so no sweep removes such a file while it is written.
std::filesystem::path download_sibling(const std::filesystem::path& target);

// Whether the last component of `file_name` has exactly the form
// temporary_sibling gives: ".", a name of at least one byte,
// ".velmaris-tmp-" and 16 lower-case hexadecimal digits, nothing after them.
// A name that only resembles it (no leading dot, another suffix length,
// upper-case digits, anything appended) does not.
bool is_temporary_name(const std::filesystem::path& file_name);
// The same test of one name (a single path component), without copying it.
bool is_temporary_file_name(std::string_view name);
// Whether any component of `path_text` ("/" between components) is such a
// name: the path is a temporary file or folder of ours, or lies below one.
bool passes_through_temporary_name(std::string_view path_text);

}  // namespace velmaris::fs
