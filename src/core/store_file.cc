#include "core/store_file.h"

#include <fcntl.h>

#include <cerrno>

#include "core/fs/posix_file_system.h"
#include "core/fs/temporary_name.h"

namespace velmaris {
namespace {

// Writes all of `bytes` to the new temporary file and fsyncs it.
fs::FsStatus write_and_sync(fs::FileSystem& file_system, fs::File& file, std::string_view bytes) {
  auto written = fs::write_all(file_system, file, bytes);
  if (!written) return written;
  return file_system.sync(file);
}

}  // namespace

Result<std::optional<std::string>> read_store_file(fs::FileSystem& file_system,
                                                   const std::filesystem::path& store) {
  auto content = file_system.read_file(store);
  if (content) return std::optional<std::string>(std::move(*content));
  if (content.error_code() == ENOENT) return std::optional<std::string>();
  return fs::to_error(content);
}

Result<std::optional<std::string>> read_store_file(const std::filesystem::path& store) {
  return read_store_file(fs::PosixFileSystem::instance(), store);
}

Status write_store_file_atomic(fs::FileSystem& file_system, const std::filesystem::path& store,
                               std::string_view bytes) {
  const std::filesystem::path folder = store.has_parent_path() ? store.parent_path() : ".";
  auto created = file_system.create_folders(folder);
  if (!created) return fs::to_error(created);
  return replace_file_atomic(file_system, store, bytes);
}

Status replace_file_atomic(fs::FileSystem& file_system, const std::filesystem::path& target, std::string_view bytes) {
  const std::filesystem::path folder = target.has_parent_path() ? target.parent_path() : ".";
  auto existing = file_system.lstat(target);
  if (existing && existing->type != fs::FileType::kRegular) {
    return Err("Not a regular file: {}", target.string());
  }
  if (!existing && existing.error_code() != ENOENT) return fs::to_error(existing);

  // A replaced file keeps its permissions (the umask can only narrow them).
  const mode_t mode = existing ? (existing->permissions & 0777) : 0666;
  const std::filesystem::path temporary = fs::temporary_sibling(target);
  auto file = file_system.open(temporary, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, mode);
  if (!file) return fs::to_error(file);
  auto written = write_and_sync(file_system, *file, bytes);
  file->reset();
  if (!written) {
    (void)file_system.unlink(temporary);
    return fs::to_error(written);
  }
  auto renamed = file_system.rename(temporary, target);
  if (!renamed) {
    (void)file_system.unlink(temporary);
    return fs::to_error(renamed);
  }
  auto synced = file_system.sync_folder(folder);
  if (!synced) return fs::to_error(synced);
  return Ok();
}

Status write_store_file_atomic(const std::filesystem::path& store, std::string_view bytes) {
  return write_store_file_atomic(fs::PosixFileSystem::instance(), store, bytes);
}

}  // namespace velmaris
