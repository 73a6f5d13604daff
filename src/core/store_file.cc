/*
 * Reads and atomically rewrites store files through an fs::FileSystem, with overloads that use the
 * process's PosixFileSystem instance. Reading turns a missing file into an empty optional. Writing
 * creates the folder first, then sends the bytes through an AtomicFileWriter whose commit() makes
 * them take effect.
 */
#include "core/store_file.h"

#include <cerrno>

#include "core/atomic_file_writer.h"
#include "core/fs/posix_file_system.h"

namespace velmaris {

Result<std::optional<std::string>> read_store_file(fs::FileSystem& file_system, const std::filesystem::path& store) {
  auto content = file_system.read_file(store);
  if (content) return std::optional<std::string>(std::move(*content));
  // Only ENOENT means absent; every other error is passed up.
  if (content.error_code() == ENOENT) return std::optional<std::string>();
  return fs::to_error(content);
}

Result<std::optional<std::string>> read_store_file(const std::filesystem::path& store) {
  return read_store_file(fs::PosixFileSystem::instance(), store);
}

Status write_store_file_atomic(fs::FileSystem& file_system, const std::filesystem::path& store,
                               std::string_view bytes) {
  // A bare file name has no parent, so its folder is ".".
  const std::filesystem::path folder = store.has_parent_path() ? store.parent_path() : ".";
  auto created = file_system.create_folders(folder);
  if (!created) return fs::to_error(created);
  Result<AtomicFileWriter> file = AtomicFileWriter::create(file_system, store);
  if (!file) return Err(std::move(file.error()));
  if (Status written = file->append(bytes); !written) return written;
  return file->commit();
}

Status write_store_file_atomic(const std::filesystem::path& store, std::string_view bytes) {
  return write_store_file_atomic(fs::PosixFileSystem::instance(), store, bytes);
}

}  // namespace velmaris
