#pragma once

// The file-system calls of a drive walk, behind an interface so that tests
// can walk a fake tree with a fixed listing order and injected failures.
// RealWalkFileSystem (real_walk_file_system.h) is the implementation on the
// operating system. A walk only reads: nothing here changes a file.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"

namespace velmaris::scanner {

// The type of an entry as a listing reports it.
enum class ListedType : std::uint8_t {
  kUnknown,    // the listing does not say; stat the entry to learn it
  kDirectory,  // a folder (never a link to one)
  kOther,      // anything else: file, link, device, pipe, socket
};

// The entries of one folder in listing order, without "." and "..". Names
// are raw bytes, each stored with a NUL after it (name(i).data() is a C
// string).
class FolderListing {
 public:
  void clear() {
    names_.clear();
    entries_.clear();
  }
  void add(std::string_view name, ListedType type) {
    entries_.push_back({names_.size(), static_cast<std::uint32_t>(name.size()), type});
    names_.append(name);
    names_.push_back('\0');
  }
  std::size_t size() const { return entries_.size(); }
  std::string_view name(std::size_t index) const {
    return std::string_view(names_).substr(entries_[index].offset, entries_[index].length);
  }
  ListedType type(std::size_t index) const { return entries_[index].type; }

 private:
  struct Entry {
    std::size_t offset;
    std::uint32_t length;
    ListedType type;
  };
  std::string names_;
  std::vector<Entry> entries_;
};

// What the metadata of an entry says, without following a link.
struct EntryStatus {
  bool is_directory = false;
  std::uint64_t size_bytes = 0;  // a link's size is the length of its target text
};

// An open folder of the walk. Not thread-safe; used by one walk.
class WalkFolder {
 public:
  virtual ~WalkFolder() = default;

  // Appends the folder's entries to `listing` in the order the file system
  // gives them. On a failure part way, the entries read before it stay in
  // `listing` and the error is returned.
  virtual Status list(FolderListing& listing) = 0;

  // The metadata of the entry `name` (a C string) of this folder, not
  // following a link.
  virtual Result<EntryStatus> stat_entry(const char* name) = 0;

  // Opens the folder `name` (a C string) of this folder for listing; a link
  // is never followed (opening one fails).
  virtual Result<std::unique_ptr<WalkFolder>> open_entry(const char* name) = 0;

  // Gives back any handle held open; later calls reach the folder by its
  // path instead. A walk calls this on folders far above the current one, to
  // bound the handles it holds in deep trees.
  virtual void release_handle() = 0;
};

class WalkFileSystem {
 public:
  virtual ~WalkFileSystem() = default;

  // The metadata of `path`, following links.
  virtual Result<EntryStatus> stat_path(const std::string& path) = 0;

  // Opens the folder at `path` (following a link) for listing.
  virtual Result<std::unique_ptr<WalkFolder>> open_folder(const std::string& path) = 0;
};

}  // namespace velmaris::scanner
