#pragma once

// Reading and writing the JSON store files under the data folder (and the
// small files the application keeps on drives). A store is always rewritten
// whole and atomically: a reader, or the file after a crash, holds either the
// old bytes or the new bytes, never a mixture or a truncated file.
//
// Errors are the OS text alone ("No such file or directory (os error 2)");
// each caller adds its own prefix ("Read error: ", "Write error: ").
//
// A read-modify-write holds lock_store(path) around both steps:
//   auto lock = lock_store(store);
//   auto bytes = read_store_file(file_system, store); ... modify ...
//   auto written = write_store_file_atomic(file_system, store, new_bytes);

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "core/fs/file_system.h"
#include "core/result.h"
#include "core/store_lock.h"

namespace velmaris {

// The store's bytes, or nullopt when no file exists at `store` (ENOENT).
// Any other failure (a folder, no permission) is an error.
Result<std::optional<std::string>> read_store_file(fs::FileSystem& file_system,
                                                   const std::filesystem::path& store);
// The same on the real file system.
Result<std::optional<std::string>> read_store_file(const std::filesystem::path& store);

// Replaces the store's content with `bytes`: creates the store's folder and
// its parents when missing, then replace_file_atomic.
Status write_store_file_atomic(fs::FileSystem& file_system, const std::filesystem::path& store,
                               std::string_view bytes);
// The same on the real file system.
Status write_store_file_atomic(const std::filesystem::path& store, std::string_view bytes);

// Replaces the content of `target` with `bytes`, in a folder that must exist
// (a missing folder fails with the OS text of ENOENT; it is never created):
//   1. refuses when something other than a regular file is at `target` (a
//      folder, symlink, FIFO or device is never replaced): "Not a regular
//      file: {target}";
//   2. writes `bytes` to a new temporary file in the same folder
//      (temporary_sibling; an existing file's permissions kept), fsyncs it,
//      renames it over `target` (replacing its older self), and fsyncs the
//      folder.
// If 2 fails before the rename, the temporary file is removed and `target`
// holds its old bytes (or stays absent). If only the folder's fsync fails,
// `target` already holds the new bytes and the error is still returned
// (durability is not known).
Status replace_file_atomic(fs::FileSystem& file_system, const std::filesystem::path& target, std::string_view bytes);

}  // namespace velmaris
