/*
 * Implements the writer. create checks the target with lstat, runs the folder sweep, and opens a
 * temporary file beside the target. append and commit then work on that temporary file until a
 * failure or a commit empties temporary_; after that, every call fails with kFinishedText.
 * abandon, which the destructor also runs, is the only step that unlinks the temporary file.
 */
#include "core/atomic_file_writer.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <utility>

#include "core/fs/temporary_files.h"
#include "core/os_error.h"

namespace velmaris {
namespace {

constexpr const char* kFinishedText = "the file is no longer open for writing";

std::filesystem::path folder_of(const std::filesystem::path& target) {
  return target.has_parent_path() ? target.parent_path() : std::filesystem::path(".");
}

}  // namespace

Result<AtomicFileWriter> AtomicFileWriter::create(fs::FileSystem& file_system, const std::filesystem::path& target) {
  auto existing = file_system.lstat(target);
  // lstat does not follow a symlink, so a link at the target is refused here rather than replaced
  // through.
  if (existing && existing->type != fs::FileType::kRegular) {
    return Err("Not a regular file: {}", target.string());
  }
  // ENOENT only means the file will be new. Any other lstat failure, such as EACCES, stops before
  // anything is created.
  if (!existing && existing.error_code() != ENOENT) return fs::to_error(existing);

  // The umask can only narrow a replaced file's permissions.
  const mode_t mode = existing ? (existing->permissions & 0777) : 0666;
  // Leftovers of killed writers in the target's folder are removed before this writer's own
  // temporary file exists.
  fs::sweep_once_per_process(file_system, folder_of(target));
  auto temporary = fs::create_temporary_beside(file_system, target, mode);
  if (!temporary) return fs::to_error(temporary);
  return AtomicFileWriter(file_system, target, std::move(*temporary));
}

// The moved-from writer is left with an empty temporary_, so its destructor's abandon does nothing
// and the file is unlinked only once.
AtomicFileWriter::AtomicFileWriter(AtomicFileWriter&& other) noexcept
    : file_system_(other.file_system_),
      target_(std::move(other.target_)),
      temporary_(std::exchange(other.temporary_, std::nullopt)) {}

AtomicFileWriter::~AtomicFileWriter() { abandon(); }

Status AtomicFileWriter::set_permissions(mode_t mode) {
  // Once committed or abandoned there is no descriptor left to change.
  if (!temporary_) return Err("{}", os_error_text(EBADF));
  if (::fchmod(temporary_->file.fd(), mode) != 0) return Err("{}", os_error_text(errno));
  return Ok();
}

void AtomicFileWriter::abandon() {
  if (!temporary_) return;
  // The descriptor is closed before the name is removed. A failed unlink is ignored, because the
  // writer is finished either way.
  temporary_->file.reset();
  (void)file_system_->unlink(temporary_->name);
  temporary_.reset();  // its hold goes only with its name
}

Status AtomicFileWriter::append(std::string_view bytes) {
  if (!temporary_) return Err(kFinishedText);
  auto written = fs::write_all(*file_system_, temporary_->file, bytes);
  if (!written) {
    abandon();
    return fs::to_error(written);
  }
  return Ok();
}

Status AtomicFileWriter::commit() {
  if (!temporary_) return Err(kFinishedText);
  // The bytes reach the disk before the rename, so the target never names a file whose contents
  // are not yet durable.
  auto synced = file_system_->sync(temporary_->file);
  if (!synced) {
    abandon();
    return fs::to_error(synced);
  }
  // Renamed while still open and held: the lock and the hold keep a sweep
  // from taking it for a leftover. Placed, it is let go.
  auto renamed = file_system_->rename(temporary_->name, target_);
  if (!renamed) {
    abandon();
    return fs::to_error(renamed);
  }
  // The name now belongs to the target, so this drops the descriptor and hold without an unlink. A
  // later folder-sync failure therefore returns an error but leaves the new target in place.
  temporary_.reset();
  // Makes the rename itself durable.
  auto folder_synced = file_system_->sync_folder(folder_of(target_));
  if (!folder_synced) return fs::to_error(folder_synced);
  return Ok();
}

}  // namespace velmaris
