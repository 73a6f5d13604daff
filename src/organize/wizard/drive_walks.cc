/*
 * Walks a folder tree through fs::FileSystem, either down to a depth or all the way. Each public
 * function builds a Walk that remembers the (device, inode) of every folder entered, starting with
 * the start folder, so a folder reached by two paths is walked once and a cycle cannot repeat.
 * Links to folders met inside a walk are never entered. The depth-bounded walks skip hidden or
 * system folders, while dir_size, dir_contents and dir_file_count see every regular file at any
 * depth. DirSizes caches dir_contents per folder identity, and output arguments are always added
 * to, never cleared.
 */
#include "organize/wizard/drive_walks.h"

#include <algorithm>
#include <set>

#include "core/text/file_names.h"
#include "core/text/unicode.h"
#include "core/text/utf8_lossy.h"
#include "virtualdj/database_file.h"

namespace velmaris::organize {
namespace {

using FolderId = std::pair<std::uint64_t, std::uint64_t>;

FolderId id_of(const fs::FileStatus& status) { return {status.device, status.inode}; }

// One call's walk: the file system and the folders entered so far.
class Walk {
 public:
  // The start folder is marked entered so a path leading back to it is not walked again; a start
  // that is not a readable folder marks nothing.
  Walk(fs::FileSystem& file_system, const fs::path& start) : file_system_(file_system) {
    if (auto status = file_system_.stat(start); status && status->type == fs::FileType::kFolder) {
      entered_.insert(id_of(*status));
    }
  }

  fs::FileSystem& file_system() { return file_system_; }

  // Marks a folder as entered; false when this walk entered it before.
  bool enter(const fs::FileStatus& folder) { return entered_.insert(id_of(folder)).second; }

  // Calls visit(name, path, status) for each entry of `folder` whose
  // metadata can be read, except those that skip(name, listed kind) passes
  // over before any stat, and links to folders. A link to anything else is
  // visited with the status of what it leads to. Nothing for an unreadable
  // folder.
  template <class Skip, class Visit>
  void for_each_entry(const fs::path& folder, Skip&& skip, Visit&& visit) {
    auto entries = file_system_.list_folder_entries(folder);
    if (!entries) return;
    for (const fs::ListedEntry& listed : *entries) {
      // skip sees only the listed kind, so the entries it rejects cost no stat call.
      if (skip(std::string_view(listed.name), listed.kind)) continue;
      fs::path entry = folder / listed.name;
      auto status = file_system_.lstat(entry);
      if (status && status->type == fs::FileType::kSymlink) {
        status = file_system_.stat(entry);
        // A link to a folder is dropped here; a broken link fails stat and is dropped just below.
        if (status && status->type == fs::FileType::kFolder) continue;
      }
      if (!status) continue;
      visit(std::string_view(listed.name), entry, *status);
    }
  }

  template <class Visit>
  void for_each_entry(const fs::path& folder, Visit&& visit) {
    for_each_entry(
        folder, [](std::string_view, fs::ListedEntry::Kind) { return false; }, visit);
  }

 private:
  fs::FileSystem& file_system_;
  std::set<FolderId> entered_;
};

bool is_regular(const fs::FileStatus& status) { return status.type == fs::FileType::kRegular; }
bool is_folder(const fs::FileStatus& status) { return status.type == fs::FileType::kFolder; }

// Depth 1 counts only `folder`'s own files; each deeper level takes one more.
void count_in(Walk& walk, const fs::path& folder, std::uint64_t& files, std::uint64_t& bytes, int depth) {
  if (depth <= 0) return;
  walk.for_each_entry(folder, [&](std::string_view name, const fs::path& entry, const fs::FileStatus& status) {
    // Hidden files count, but hidden folders, "System Volume Information" and "$RECYCLE.BIN" are
    // not entered; enter is tested last so a skipped folder is never marked.
    if (is_regular(status)) {
      ++files;
      bytes += status.size;
    } else if (is_folder(status) && !name.starts_with('.') && name != "System Volume Information" &&
               name != "$RECYCLE.BIN" && walk.enter(status)) {
      count_in(walk, entry, files, bytes, depth - 1);
    }
  });
}

struct TreeTotals {
  std::uint64_t files = 0;
  std::uint64_t bytes = 0;
  bool virtualdj_database = false;
};

// The regular files below `folder` at any depth, hidden ones included, and
// whether one of them is a VirtualDJ database (`folder_name` is the name of
// `folder`, which may be a VirtualDJ folder itself).
void totals_in(Walk& walk, const fs::path& folder, std::string_view folder_name, TreeTotals& totals) {
  // No depth limit: enter alone stops a folder from being walked twice.
  walk.for_each_entry(folder, [&](std::string_view name, const fs::path& entry, const fs::FileStatus& status) {
    if (is_regular(status)) {
      ++totals.files;
      totals.bytes += status.size;
      // The database test takes the containing folder's name with the file name, so the same file
      // name may count in one folder and not in another.
      if (virtualdj::is_virtualdj_database(folder_name, name)) totals.virtualdj_database = true;
    } else if (is_folder(status) && walk.enter(status)) {
      totals_in(walk, entry, name, totals);
    }
  });
}

// Whether a listed entry is surely not a folder (a link may lead to one).
bool surely_not_folder(fs::ListedEntry::Kind kind) {
  // Any other kind, such as a link or an unknown kind, may still be a folder and goes on to stat.
  return kind == fs::ListedEntry::Kind::kRegular || kind == fs::ListedEntry::Kind::kOther;
}

void empties_in(Walk& walk, const fs::path& folder, std::vector<std::string>& out, int depth) {
  if (depth <= 0) return;
  const auto skip = [](std::string_view name, fs::ListedEntry::Kind kind) {
    return name.starts_with('.') || surely_not_folder(kind);
  };
  walk.for_each_entry(folder, skip, [&](std::string_view, const fs::path& entry, const fs::FileStatus& status) {
    if (!is_folder(status) || !walk.enter(status)) return;
    // A folder holding only hidden entries counts as empty; one that cannot be listed is neither
    // reported nor walked.
    fs::FsResult<bool> visible = has_visible_entries(walk.file_system(), entry);
    if (!visible) return;
    if (*visible) {
      empties_in(walk, entry, out, depth - 1);
    } else if (!dir_contents(walk.file_system(), entry).holds_virtualdj_database) {
      out.push_back(text::utf8_lossy(entry.native()));
    }
  });
}

bool enters_for_extensions(std::string_view name) { return !name.starts_with('.') && !name.starts_with('$'); }

// Calls found(name, path, status) for every regular file down to `depth`
// whose lower-cased extension `wanted` accepts, entering the sub-folders that
// the extension walks enter. A file listed as regular with an extension not
// wanted is not looked at any further.
template <class Wanted, class Found>
void files_for_extensions(Walk& walk, const fs::path& folder, int depth, const Wanted& wanted, Found& found) {
  if (depth <= 0) return;
  const auto skip = [&](std::string_view name, fs::ListedEntry::Kind kind) {
    if (kind == fs::ListedEntry::Kind::kFolder) return !enters_for_extensions(name);
    // A listed regular file with an unwanted extension is skipped without a stat; links and
    // unknown kinds are stat'd and tested below.
    return kind == fs::ListedEntry::Kind::kRegular && !wanted(std::string_view(lower_extension(name)));
  };
  walk.for_each_entry(folder, skip, [&](std::string_view name, const fs::path& entry, const fs::FileStatus& status) {
    if (is_regular(status)) {
      const std::string extension = lower_extension(name);
      // lower_extension gives "" for names with no dot or only a leading one, so such files are
      // found only when `wanted` accepts "".
      if (wanted(std::string_view(extension))) found(extension, entry, status);
    } else if (is_folder(status) && enters_for_extensions(name) && walk.enter(status)) {
      files_for_extensions(walk, entry, depth - 1, wanted, found);
    }
  });
}

bool is_link(fs::FileSystem& file_system, const fs::path& file) {
  auto status = file_system.lstat(file);
  return status && status->type == fs::FileType::kSymlink;
}

TreeTotals tree_totals(fs::FileSystem& file_system, const fs::path& folder) {
  TreeTotals totals;
  // A link given as the folder sizes as empty, matching the walks that never enter links to
  // folders.
  if (is_link(file_system, folder)) return totals;
  Walk walk(file_system, folder);
  // The path's last component serves as folder name for the top folder's own files; "" when there
  // is none.
  totals_in(walk, folder, text::last_path_component(folder.native()).value_or(""), totals);
  return totals;
}

}  // namespace

void count_files_and_bytes(fs::FileSystem& file_system, const fs::path& folder, std::uint64_t& files,
                           std::uint64_t& bytes, int depth) {
  if (depth <= 0) return;
  Walk walk(file_system, folder);
  count_in(walk, folder, files, bytes, depth);
}

std::uint64_t dir_size(fs::FileSystem& file_system, const fs::path& folder) {
  return tree_totals(file_system, folder).bytes;
}

DirContents dir_contents(fs::FileSystem& file_system, const fs::path& folder) {
  const TreeTotals totals = tree_totals(file_system, folder);
  return DirContents{totals.bytes, totals.virtualdj_database};
}

std::uint64_t dir_file_count(fs::FileSystem& file_system, const fs::path& folder) {
  return tree_totals(file_system, folder).files;
}

std::uint64_t DirSizes::of(const fs::path& folder) { return contents(folder).bytes; }

DirContents DirSizes::contents(const fs::path& folder) {
  // A link gives empty contents and is not cached.
  if (is_link(file_system_, folder)) return {};
  auto status = file_system_.stat(folder);
  // Paths that are not readable folders are not cached and are walked again on every call.
  if (!status || !is_folder(*status)) return dir_contents(file_system_, folder);
  // Keyed by (device, inode), so two paths to one folder share an entry; try_emplace inserts an
  // empty value that is filled only on first sight.
  auto [at, added] = contents_.try_emplace(id_of(*status));
  if (added) at->second = dir_contents(file_system_, folder);
  return at->second;
}

void find_empty_folders(fs::FileSystem& file_system, const fs::path& folder, std::vector<std::string>& out, int depth) {
  if (depth <= 0) return;
  Walk walk(file_system, folder);
  empties_in(walk, folder, out, depth);
}

fs::FsResult<bool> has_visible_entries(fs::FileSystem& file_system, const fs::path& folder) {
  auto names = file_system.list_folder(folder);
  // The error is passed on so callers can tell an unreadable folder from an empty one.
  if (!names) return std::unexpected(names.error());
  for (const std::string& name : *names) {
    if (!name.starts_with('.')) return true;
  }
  return false;
}

std::string lower_extension(std::string_view file_name) {
  const std::size_t dot = file_name.rfind('.');
  // "Song.MP3" gives "mp3"; ".bashrc", "notes" and "a." all give "".
  if (dot == std::string_view::npos || dot == 0) return "";
  return lower_text(file_name.substr(dot + 1));
}

std::string lower_text(std::string_view text) {
  // Most names are ASCII: lower them without a trip through ICU.
  std::string lowered(text);
  for (char& c : lowered) {
    // At the first byte of 0x80 or above, the partly lowered copy is dropped and the whole
    // original goes to text::to_lower.
    if (static_cast<unsigned char>(c) >= 0x80) return text::to_lower(text);
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lowered;
}

void count_extensions(fs::FileSystem& file_system, const fs::path& folder, ExtensionTotals& totals, int depth,
                      std::span<const std::string_view> only) {
  if (depth <= 0) return;
  Walk walk(file_system, folder);
  const auto wanted = [&](std::string_view extension) {
    // An empty `only` accepts every extension, "" included.
    return only.empty() || std::ranges::find(only, extension) != only.end();
  };
  auto add = [&](const std::string& extension, const fs::path&, const fs::FileStatus& status) {
    // The first file of an extension creates its zero total, so only extensions with at least one
    // file appear.
    ExtensionTotal& total = totals[extension];
    ++total.file_count;
    total.total_bytes += status.size;
  };
  files_for_extensions(walk, folder, depth, wanted, add);
}

void find_files_by_extension(fs::FileSystem& file_system, const fs::path& folder, std::string_view extension,
                             std::vector<std::string>& out, int depth) {
  if (depth <= 0) return;
  Walk walk(file_system, folder);
  // Compared exactly, so `extension` must already be lower-case and without a dot.
  const auto wanted = [&](std::string_view found) { return found == extension; };
  auto add = [&](const std::string&, const fs::path& entry, const fs::FileStatus&) {
    out.push_back(text::utf8_lossy(entry.native()));
  };
  files_for_extensions(walk, folder, depth, wanted, add);
}

}  // namespace velmaris::organize
