/*
 * Implements the walk's folder interface with Linux system calls. A RealWalkFolder owns one open
 * directory descriptor and its path. It lists entries through getdents64 into the listing buffer
 * that all folders of one RealWalkFileSystem share, and it examines and opens children relative to
 * that descriptor. After release_handle closes the descriptor, the same operations fall back to
 * the joined path, which lets a deep walk cap its open descriptors. Errors come back as
 * os_error_text of errno.
 */
#include "scanner/walker/real_walk_file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstddef>
#include <cstring>

#include "core/os_error.h"

namespace velmaris::scanner {
namespace {

// Each getdents64 call fills up to 64 KiB with many records. The buffer is reused by every folder,
// so no folder allocates its own.
constexpr std::size_t kListingBufferBytes = 64 * 1024;

// The record layout of getdents64 (the kernel's linux_dirent64).
struct KernelDirent64 {
  // Only the offsets of d_reclen, d_type and d_name are used, through offsetof, to read each
  // record out of the byte buffer.
  std::uint64_t d_ino;
  std::int64_t d_off;
  unsigned short d_reclen;
  unsigned char d_type;
  char d_name[1];
};

class FileDescriptor {
 public:
  explicit FileDescriptor(int fd = -1) : fd_(fd) {}
  ~FileDescriptor() { reset(); }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;

  int get() const { return fd_; }
  // Closes any descriptor already held before taking the new one; with no argument it only closes.
  void reset(int fd = -1) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
  }

 private:
  int fd_;
};

EntryStatus status_of(const struct stat& info) {
  return EntryStatus{S_ISDIR(info.st_mode), static_cast<std::uint64_t>(info.st_size)};
}

// Adds a slash only when the folder text lacks one, so "/" and "a" give "/a", not "//a".
std::string join(const std::string& folder, const char* name) {
  std::string path = folder;
  if (path.empty() || path.back() != '/') path += '/';
  path += name;
  return path;
}

// O_DIRECTORY makes the open fail on anything but a folder; O_CLOEXEC keeps these descriptors out
// of any child process.
constexpr int kOpenFolderFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;

}  // namespace

class RealWalkFolder final : public WalkFolder {
 public:
  RealWalkFolder(RealWalkFileSystem& file_system, int fd, std::string path)
      : file_system_(file_system), fd_(fd), path_(std::move(path)) {}

  Status list(FolderListing& listing) override {
    if (fd_.get() < 0) {
      // Released before listing: reopen by path. The walk lists a folder as
      // soon as it opens it, so this does not happen in practice.
      fd_.reset(::open(path_.c_str(), kOpenFolderFlags | O_NOFOLLOW));
      if (fd_.get() < 0) return Err(os_error_text(errno));
    }
    std::vector<char>& buffer = file_system_.listing_buffer_;
    while (true) {
      // Each call continues from the descriptor's position, so the loop reads the folder chunk by
      // chunk until 0 marks its end; EINTR retries the call.
      const ssize_t read = ::getdents64(fd_.get(), buffer.data(), buffer.size());
      if (read < 0) {
        if (errno == EINTR) continue;
        return Err(os_error_text(errno));
      }
      if (read == 0) return Ok();
      for (std::size_t offset = 0; offset < static_cast<std::size_t>(read);) {
        const char* record = buffer.data() + offset;
        unsigned short length = 0;
        // Copied rather than read as a field, because a record starts at an arbitrary offset in a
        // char buffer and may not be aligned for a short.
        std::memcpy(&length, record + offsetof(KernelDirent64, d_reclen), sizeof length);
        const unsigned char d_type = static_cast<unsigned char>(record[offsetof(KernelDirent64, d_type)]);
        const std::string_view view(record + offsetof(KernelDirent64, d_name));
        // Advanced before the skip so that "." and ".." still move on to the next record.
        offset += length;
        if (view == "." || view == "..") continue;
        // DT_UNKNOWN, which some file systems report for every entry, becomes kUnknown for the
        // walk to resolve with stat_entry. Links, devices and files all become kOther.
        ListedType type = ListedType::kOther;
        if (d_type == DT_DIR) type = ListedType::kDirectory;
        if (d_type == DT_UNKNOWN) type = ListedType::kUnknown;
        listing.add(view, type);
      }
    }
  }

  Result<EntryStatus> stat_entry(const char* name) override {
    struct stat info {};
    // Without a descriptor it uses lstat on the joined path; both forms describe a link itself,
    // not its target.
    const int result = fd_.get() >= 0 ? ::fstatat(fd_.get(), name, &info, AT_SYMLINK_NOFOLLOW)
                                      : ::lstat(join(path_, name).c_str(), &info);
    if (result != 0) return Err(os_error_text(errno));
    return status_of(info);
  }

  Result<std::unique_ptr<WalkFolder>> open_entry(const char* name) override {
    std::string path = join(path_, name);
    // Checked even when a descriptor makes the path unneeded, since a released child is later
    // reopened by this path.
    if (path.size() >= PATH_MAX) return Err(os_error_text(ENAMETOOLONG));
    const int fd = fd_.get() >= 0 ? ::openat(fd_.get(), name, kOpenFolderFlags | O_NOFOLLOW)
                                  : ::open(path.c_str(), kOpenFolderFlags | O_NOFOLLOW);
    if (fd < 0) return Err(os_error_text(errno));
    return std::unique_ptr<WalkFolder>(std::make_unique<RealWalkFolder>(file_system_, fd, std::move(path)));
  }

  void release_handle() override { fd_.reset(); }

 private:
  RealWalkFileSystem& file_system_;
  FileDescriptor fd_;
  std::string path_;
};

RealWalkFileSystem::RealWalkFileSystem() : listing_buffer_(kListingBufferBytes) {}

Result<EntryStatus> RealWalkFileSystem::stat_path(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return Err(os_error_text(errno));
  return status_of(info);
}

Result<std::unique_ptr<WalkFolder>> RealWalkFileSystem::open_folder(const std::string& path) {
  // The root is opened without O_NOFOLLOW, so a root given as a link to a folder is followed; only
  // entries below it are not.
  const int fd = ::open(path.c_str(), kOpenFolderFlags);
  if (fd < 0) return Err(os_error_text(errno));
  return std::unique_ptr<WalkFolder>(std::make_unique<RealWalkFolder>(*this, fd, path));
}

}  // namespace velmaris::scanner
