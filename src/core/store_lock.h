#pragma once

// One process-wide mutex per store file, held around each read-modify-write
// of a JSON store so that concurrent commands do not lose each other's
// changes.

#include <filesystem>
#include <mutex>

namespace velmaris {

// Locks the mutex of the store at `store`. Two spellings of one path share
// the mutex: the key is the lexically normal absolute path (symlinks are not
// resolved). Mutexes live for the rest of the process. Not recursive: a
// thread must not lock the same store twice.
[[nodiscard]] std::unique_lock<std::mutex> lock_store(const std::filesystem::path& store);

}  // namespace velmaris
