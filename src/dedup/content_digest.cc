/*
 * Computes three ways of telling files apart, each opening a path afresh through open_regular,
 * which rejects anything but a regular file. file_prefix hashes the first bytes, partial_digest
 * hashes the size and both ends, and full_digest hashes every byte in sequential reads. The
 * OpenFile status from that one fstat supplies the identity and the size that the later steps rely
 * on.
 */
#include "dedup/content_digest.h"

#include <fcntl.h>

#include <array>
#include <functional>
#include <span>
#include <string_view>
#include <vector>

namespace velmaris::dedup {
namespace {

struct OpenFile {
  fs::File file;
  fs::FileStatus status;
};

std::optional<OpenFile> open_regular(fs::FileSystem& file_system, const std::string& path) {
  // O_NONBLOCK keeps opening a FIFO from waiting for a writer, so the type check below can still
  // reject it.
  auto opened = file_system.open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY);
  if (!opened) return std::nullopt;
  auto status = file_system.file_status(*opened);
  if (!status || status->type != fs::FileType::kRegular) return std::nullopt;
  return OpenFile{std::move(*opened), *status};
}

// Feeds `digest` the bytes from `offset` up to kSieveBytes; false when a read fails.
bool feed_sieve_part(fs::FileSystem& file_system, fs::File& file, std::uint64_t offset, std::span<char> buffer,
                     Md5& digest) {
  auto count = fs::read_fully_at(file_system, file, buffer, offset);
  if (!count) return false;
  digest.update(std::string_view(buffer.data(), *count));
  return true;
}

}  // namespace

std::optional<FilePrefix> file_prefix(fs::FileSystem& file_system, const std::string& path) {
  std::optional<OpenFile> opened = open_regular(file_system, path);
  if (!opened) return std::nullopt;
  std::array<char, kPrefixBytes> buffer;
  auto count = fs::read_fully_at(file_system, opened->file, buffer, 0);
  if (!count) return std::nullopt;
  // std::hash values are only comparable within one run of the program, so the key must never be
  // stored across runs.
  return FilePrefix{opened->status.device, opened->status.inode, opened->status.size,
                    std::hash<std::string_view>()(std::string_view(buffer.data(), *count))};
}

std::optional<Md5Digest> partial_digest(fs::FileSystem& file_system, const std::string& path) {
  std::optional<OpenFile> opened = open_regular(file_system, path);
  if (!opened) return std::nullopt;
  const std::uint64_t size = opened->status.size;

  Md5 digest;
  std::array<char, 8> size_bytes{};
  // Writes the size low byte first, so a size of 300 (0x12C) gives 2C 01 00 00 00 00 00 00.
  for (std::size_t i = 0; i < size_bytes.size(); ++i) size_bytes[i] = static_cast<char>((size >> (8 * i)) & 0xff);
  digest.update(std::string_view(size_bytes.data(), size_bytes.size()));

  // One buffer per thread lets several files be digested at once without sharing a buffer.
  thread_local std::vector<char> buffer(kSieveBytes);
  if (!feed_sieve_part(file_system, opened->file, 0, buffer, digest)) return std::nullopt;
  // The tail starts at size - 65536, which is past byte 65536 because size exceeds 131072, so the
  // two parts never overlap; for a size of 200000 the tail is read from offset 134464.
  if (size > kTailAbove && !feed_sieve_part(file_system, opened->file, size - kSieveBytes, buffer, digest)) {
    return std::nullopt;
  }
  return digest.finish();
}

std::optional<Md5Digest> full_digest(fs::FileSystem& file_system, const std::string& path) {
  std::optional<OpenFile> opened = open_regular(file_system, path);
  if (!opened) return std::nullopt;

  Md5 digest;
  // One buffer per thread, kept: a fresh megabyte per file would be mapped
  // and faulted in again every time.
  thread_local std::vector<char> buffer(kFullReadBytes);
  for (;;) {
    auto count = file_system.read(opened->file, buffer);
    if (!count) return std::nullopt;
    // A read that returns zero bytes is taken as the end of the file.
    if (*count == 0) break;
    digest.update(std::string_view(buffer.data(), *count));
  }
  return digest.finish();
}

}  // namespace velmaris::dedup
