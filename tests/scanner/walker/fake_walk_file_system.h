#pragma once

// An in-memory tree for walk tests: entries keep the order in which the test
// adds them (the listing order), and each entry can be made to fail. Strict:
// it records every call and never changes anything.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "scanner/walker/walk_file_system.h"

namespace velmaris::scanner::testing {

struct FakeEntry {
  enum class Kind { kFolder, kFile, kLink, kDevice };
  Kind kind = Kind::kFile;
  std::uint64_t size = 0;
  bool listed_type_unknown = false;   // the listing gives no type: the walk must stat
  bool stat_fails = false;            // metadata cannot be read (vanished)
  bool open_fails = false;            // a folder that cannot be opened
  int list_fails_after = -1;          // a folder whose listing fails after this many entries
  std::vector<std::string> children;  // names, in listing order (folders)
};

class FakeWalkFileSystem final : public WalkFileSystem {
 public:
  // Adds an entry at `path` (its parent must exist, except for the root) and
  // returns it for further settings.
  FakeEntry& add(const std::string& path, FakeEntry::Kind kind, std::uint64_t size = 0) {
    FakeEntry& entry = entries_[path];
    entry.kind = kind;
    entry.size = size;
    const std::size_t slash = path.rfind('/');
    if (slash != std::string::npos && slash > 0) {
      const std::string parent = path.substr(0, slash);
      auto found = entries_.find(parent);
      if (found != entries_.end()) found->second.children.push_back(path.substr(slash + 1));
    }
    return entry;
  }
  FakeEntry& folder(const std::string& path) { return add(path, FakeEntry::Kind::kFolder); }
  FakeEntry& file(const std::string& path, std::uint64_t size) { return add(path, FakeEntry::Kind::kFile, size); }
  FakeEntry& entry(const std::string& path) { return entries_.at(path); }

  // Makes `root` (a path outside the tree) a link to the folder `target`.
  void link_root(const std::string& root, const std::string& target) { root_links_[root] = target; }

  Result<EntryStatus> stat_path(const std::string& path) override {
    calls.push_back("stat_path " + path);
    const FakeEntry* found = find(resolve(path));
    if (found == nullptr || found->stat_fails) return Err("No such file or directory (os error 2)");
    return EntryStatus{found->kind == FakeEntry::Kind::kFolder, found->size};
  }

  Result<std::unique_ptr<WalkFolder>> open_folder(const std::string& path) override {
    calls.push_back("open_folder " + path);
    return open(resolve(path));
  }

  std::vector<std::string> calls;  // every call, in order
  int released_handles = 0;

 private:
  class Folder final : public WalkFolder {
   public:
    Folder(FakeWalkFileSystem& owner, std::string path) : owner_(owner), path_(std::move(path)) {}

    Status list(FolderListing& listing) override {
      owner_.calls.push_back("list " + path_);
      const FakeEntry& self = owner_.entries_.at(path_);
      int listed = 0;
      for (const std::string& name : self.children) {
        if (listed == self.list_fails_after) return Err("Input/output error (os error 5)");
        const FakeEntry& child = owner_.entries_.at(path_ + "/" + name);
        ListedType type = child.kind == FakeEntry::Kind::kFolder ? ListedType::kDirectory : ListedType::kOther;
        if (child.listed_type_unknown) type = ListedType::kUnknown;
        listing.add(name, type);
        ++listed;
      }
      return Ok();
    }

    Result<EntryStatus> stat_entry(const char* name) override {
      owner_.calls.push_back("stat " + path_ + "/" + name);
      const FakeEntry* child = owner_.find(path_ + "/" + name);
      if (child == nullptr || child->stat_fails) return Err("No such file or directory (os error 2)");
      return EntryStatus{child->kind == FakeEntry::Kind::kFolder, child->size};
    }

    Result<std::unique_ptr<WalkFolder>> open_entry(const char* name) override {
      return owner_.open(path_ + "/" + name);
    }

    void release_handle() override { ++owner_.released_handles; }

   private:
    FakeWalkFileSystem& owner_;
    std::string path_;
  };

  std::string resolve(const std::string& path) const {
    auto link = root_links_.find(path);
    return link == root_links_.end() ? path : link->second;
  }

  const FakeEntry* find(const std::string& path) const {
    auto found = entries_.find(path);
    return found == entries_.end() ? nullptr : &found->second;
  }

  Result<std::unique_ptr<WalkFolder>> open(const std::string& path) {
    calls.push_back("open " + path);
    const FakeEntry* found = find(path);
    if (found == nullptr || found->kind != FakeEntry::Kind::kFolder || found->open_fails) {
      return Err("Permission denied (os error 13)");
    }
    return std::unique_ptr<WalkFolder>(std::make_unique<Folder>(*this, path));
  }

  std::map<std::string, FakeEntry> entries_;
  std::map<std::string, std::string> root_links_;
};

}  // namespace velmaris::scanner::testing
