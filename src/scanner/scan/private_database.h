#pragma once

// The private database file a first scan of a drive fills before it is put
// in place (".scan-<scan id>.db-new" in the profiles folder). Its maker holds
// an exclusive flock on it for as long as the scan runs, so that a file left
// behind by a process that died mid-scan (crash, kill, power loss) can be
// told from one that a running scan, of this process or another, still
// fills: only the former can be locked.

#include <filesystem>
#include <string_view>

#include "core/fs/file.h"
#include "core/result.h"

namespace velmaris::scanner {

// The private database's name for `scan_id`.
std::filesystem::path private_database_path(const std::filesystem::path& profiles_folder, std::string_view scan_id);

// Creates the (empty) file at `path`, which must not exist, and locks it.
// The returned descriptor holds the lock; closing it releases it. Fails with
// the OS text.
[[nodiscard]] Result<fs::File> claim_private_database(const std::filesystem::path& path);

// Removes every private database in `profiles_folder` (with the engine's
// journal files beside it) that no running scan holds. Never fails: a folder
// or file that cannot be read is left alone.
void remove_abandoned_private_databases(const std::filesystem::path& profiles_folder);

// A database file and the engine's companion files of it; errors ignored.
void remove_database_file(const std::filesystem::path& path);

}  // namespace velmaris::scanner
