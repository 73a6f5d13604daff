#pragma once

// Names for the temporary files that atomic writes and cross-device moves
// create beside their target.

#include <filesystem>

namespace velmaris::fs {

// A hidden name in the same folder as `target` that no one else chooses:
// "{folder}/.{name}.velmaris-tmp-{16 random hex digits}", the name cut to 200
// bytes (at a character boundary) for long names. Callers still
// create it exclusively (O_EXCL / mkdir), so a clash fails instead of
// overwriting.
std::filesystem::path temporary_sibling(const std::filesystem::path& target);

// Whether a file name has the form temporary_sibling gives.
bool is_temporary_name(const std::filesystem::path& file_name);

}  // namespace velmaris::fs
