/*
 * Names, creates and sweeps the private database files of scans. A claim creates the file
 * exclusively, takes a non-blocking exclusive flock, then checks that the name still leads to the
 * opened inode. The sweep opens each file whose name fits the prefix and suffix, and removes it
 * with its companion files only if it can take that same lock and the name still leads to the
 * opened file. The lock held by a live claim is what keeps a running scan's file out of the sweep.
 */
#include "scanner/scan/private_database.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <system_error>

#include "core/os_error.h"

namespace velmaris::scanner {
namespace {

namespace stdfs = std::filesystem;

constexpr std::string_view kPrefix = ".scan-";
constexpr std::string_view kSuffix = ".db-new";

bool is_private_database_name(std::string_view name) {
  // The length check needs at least one character between prefix and suffix, so ".scan-.db-new"
  // alone is not taken.
  return name.size() > kPrefix.size() + kSuffix.size() && name.starts_with(kPrefix) && name.ends_with(kSuffix);
}

// Compares the descriptor's device and inode with what the name points at now; lstat makes a
// symbolic link put in its place count as different, and any stat failure, including a removed
// name, gives false.
bool same_file(int fd, const stdfs::path& path) {
  struct stat opened {};
  struct stat named {};
  if (::fstat(fd, &opened) != 0 || ::lstat(path.c_str(), &named) != 0) return false;
  return opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
}

}  // namespace

stdfs::path private_database_path(const stdfs::path& profiles_folder, std::string_view scan_id) {
  return profiles_folder / fmt::format("{}{}{}", kPrefix, scan_id, kSuffix);
}

Result<fs::File> claim_private_database(const stdfs::path& path) {
  fs::File file(::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
  if (!file.is_open()) return Err("{}", os_error_text(errno));
  // LOCK_NB makes a lock held elsewhere fail at once instead of waiting. errno is saved before
  // unlink, which may overwrite it.
  if (::flock(file.fd(), LOCK_EX | LOCK_NB) != 0) {
    const int error = errno;
    (void)::unlink(path.c_str());
    return Err("{}", os_error_text(error));
  }
  // A sweep of another process may have taken the fresh file for abandoned
  // between its creation and the lock, and removed it.
  if (!same_file(file.fd(), path)) return Err("{}", os_error_text(ENOENT));
  return file;
}

void remove_abandoned_private_databases(const stdfs::path& profiles_folder) {
  std::error_code error;
  stdfs::directory_iterator entries(profiles_folder, error);
  if (error) return;
  for (const stdfs::directory_entry& entry : entries) {
    const stdfs::path path = entry.path();
    // Names without the prefix and suffix are skipped, so other files in the folder are never
    // opened.
    if (!is_private_database_name(path.filename().native())) continue;
    fs::File file(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (!file.is_open()) continue;
    if (::flock(file.fd(), LOCK_EX | LOCK_NB) != 0) continue;  // a running scan holds it
    if (!same_file(file.fd(), path)) continue;                 // replaced meanwhile
    // The lock is still held while removing, since `file` closes only at the end of this
    // iteration.
    remove_database_file(path);
  }
}

void remove_database_file(const stdfs::path& path) {
  std::error_code ignored;
  // The empty suffix removes the database itself; the others are SQLite's rollback journal,
  // write-ahead log and shared-memory files.
  for (const char* suffix : {"", "-journal", "-wal", "-shm"}) {
    stdfs::remove(stdfs::path(path.native() + suffix), ignored);
  }
}

}  // namespace velmaris::scanner
