/*
 * Gives optional FileSystem operations their default behavior and builds helpers on top of the
 * interface. drop_cached_pages does nothing and reports success, while the other defaults fail
 * with a fixed errno: ENOSYS, ENOLCK or ENOTSUP. A subclass overrides only what it supports.
 * list_folder_entries falls back to list_folder with every kind unknown, and list_typed_entries
 * resolves unknown kinds by lstat. read_fully_at and write_all loop over short reads and writes.
 */
#include "core/fs/file_system.h"

#include <cerrno>
#include <utility>

namespace velmaris::fs {

FsStatus FileSystem::drop_cached_pages(File&) { return fs_ok(); }

FsResult<std::size_t> FileSystem::copy_range(File&, File&, std::size_t) { return fs_error(ENOSYS); }

FsStatus FileSystem::try_lock(File&) { return fs_error(ENOLCK); }

FsResult<bool> FileSystem::is_mount_root(File&) { return fs_error(ENOTSUP); }

FsResult<File> FileSystem::open_at(File&, const std::string&, int, mode_t) { return fs_error(ENOTSUP); }

FsResult<std::vector<ListedEntry>> FileSystem::list_open_folder(File&) { return fs_error(ENOTSUP); }

FsStatus FileSystem::remove_at(File&, const std::string&, bool) { return fs_error(ENOTSUP); }

// Every entry gets kUnknown, so list_typed_entries must lstat each name.
FsResult<std::vector<ListedEntry>> FileSystem::list_folder_entries(const path& folder) {
  auto names = list_folder(folder);
  if (!names) return std::unexpected(names.error());
  std::vector<ListedEntry> entries;
  entries.reserve(names->size());
  for (std::string& name : *names) entries.push_back(ListedEntry{std::move(name), ListedEntry::Kind::kUnknown});
  return entries;
}

std::optional<FileType> listed_type(ListedEntry::Kind kind) {
  switch (kind) {
    case ListedEntry::Kind::kRegular:
      return FileType::kRegular;
    case ListedEntry::Kind::kFolder:
      return FileType::kFolder;
    case ListedEntry::Kind::kSymlink:
      return FileType::kSymlink;
    case ListedEntry::Kind::kOther:
      return FileType::kOther;
    case ListedEntry::Kind::kUnknown:
      break;
  }
  return std::nullopt;
}

FsResult<std::vector<FolderEntry>> list_typed_entries(FileSystem& file_system, const path& folder) {
  auto listed = file_system.list_folder_entries(folder);
  if (!listed) return std::unexpected(listed.error());
  std::vector<FolderEntry> entries;
  entries.reserve(listed->size());
  for (ListedEntry& entry : *listed) {
    std::optional<FileType> type = listed_type(entry.kind);
    if (!type) {
      auto status = file_system.lstat(folder / entry.name);
      // An entry whose lstat fails, such as one removed since the listing, is left out rather than
      // failing the whole list.
      if (!status) continue;
      type = status->type;
    }
    entries.push_back(FolderEntry{std::move(entry.name), *type});
  }
  return entries;
}

// Ends at the first zero-byte read: with a 100-byte buffer and reads of 40, 40 and 0 it returns
// 80. An error discards whatever was already read.
FsResult<std::size_t> read_fully_at(FileSystem& file_system, File& file, std::span<char> buffer, std::uint64_t offset) {
  std::size_t filled = 0;
  while (filled < buffer.size()) {
    auto count = file_system.read_at(file, buffer.subspan(filled), offset + filled);
    if (!count) return std::unexpected(count.error());
    if (*count == 0) break;
    filled += *count;
  }
  return filled;
}

FsStatus write_all(FileSystem& file_system, File& file, std::string_view bytes) {
  while (!bytes.empty()) {
    auto written = file_system.write(file, bytes);
    if (!written) return std::unexpected(written.error());
    // A zero-byte write with bytes left would otherwise loop forever, so it is reported as EIO.
    if (*written == 0) return fs_error(EIO);
    bytes.remove_prefix(*written);
  }
  return fs_ok();
}

}  // namespace velmaris::fs
