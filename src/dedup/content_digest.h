#pragma once

// What files are told apart by, cheapest first: the size and first 4 KiB
// (a quick key, not a digest), the partial digest over the size and both
// ends of a file, and the full digest over every byte. Each opens the file at
// a path, reads it and closes it; nothing is written.
//
// Only regular files are digested. A file is opened with O_RDONLY |
// O_NONBLOCK | O_NOCTTY and examined with fstat, so a FIFO, device or socket
// (a recorded symbolic link may point at one) is closed again unread instead
// of blocking the reader or being read forever. Thread-safe: several files
// may be digested at once.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "core/fs/file_system.h"
#include "dedup/md5.h"

namespace velmaris::dedup {

inline constexpr std::size_t kSieveBytes = 65'536;        // read from each end
inline constexpr std::uint64_t kTailAbove = 131'072;      // only larger files get the tail read
inline constexpr std::size_t kFullReadBytes = 1'048'576;  // one read of the full digest
inline constexpr std::size_t kPrefixBytes = 4'096;        // read for the quick key

struct FilePrefix {
  std::uint64_t device = 0;  // device and inode name the file, whatever path reached it
  std::uint64_t inode = 0;
  std::uint64_t size = 0;  // as fstat finds it
  std::uint64_t key = 0;   // a 64-bit hash of the first kPrefixBytes
};

// The file's identity, its size on disk and a hash of its first kPrefixBytes
// (fewer when the file is shorter), read until complete or the end of the
// file. Files whose sizes or keys differ differ in content, so their partial
// digests differ too; equal keys prove nothing. Nothing when the file cannot
// be opened or examined, is not a regular file, or the read fails.
std::optional<FilePrefix> file_prefix(fs::FileSystem& file_system, const std::string& path);

// MD5 of: the size found by fstat as 8 bytes, unsigned little-endian; the
// first kSieveBytes (fewer when the file is shorter); and, only when that size
// exceeds kTailAbove, the kSieveBytes that end at that size. Each part is
// read until it is complete or the file ends, so a file system that answers
// with short reads (FUSE: ntfs-3g, exFAT) gives the same digest as one that
// does not. Nothing when the file cannot be opened or examined, is not a
// regular file, or a read fails.
std::optional<Md5Digest> partial_digest(fs::FileSystem& file_system, const std::string& path);

// MD5 of every byte, read in reads of kFullReadBytes to the end of the file.
// Nothing when the file cannot be opened or examined, is not a regular file,
// or a read fails.
std::optional<Md5Digest> full_digest(fs::FileSystem& file_system, const std::string& path);

}  // namespace velmaris::dedup
