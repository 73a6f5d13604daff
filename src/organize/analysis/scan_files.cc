/*
 * Loads a scan's drive path and media-file rows from the profile database into a ScanFiles, then
 * summarises the rows per parent folder. ScanFiles keeps its strings in large blocks it owns.
 * read_drive_path runs first; load_scan_files then reserves room from a row count and steps the
 * main query, handing each row to read_row. read_row copies text into the blocks through keep, or
 * through intern for values that repeat, such as media types and tags. folder_statistics groups
 * the finished rows by parent folder, using a hash map keyed by views into those blocks.
 */
#include "organize/analysis/scan_files.h"

#include <algorithm>
#include <unordered_map>
#include <utility>

#include "core/huge_pages.h"
#include "core/text/ascii_case.h"
#include "organize/organize_paths.h"

namespace velmaris::organize {
namespace {

// Maps the current row; the error is the typed-read text of the column.
Status read_row(const db::Statement& row, ScanFiles& files) {
  FileRow file;
  Result<std::string_view> filename = row.text_view(0);
  if (!filename) return Err(filename.error());
  const std::string_view name = *filename;  // valid until the next step
  Result<std::string_view> path = row.text_view(1);
  if (!path) return Err(path.error());
  // The path is copied first so that the file name can point inside this copy.
  file.path = files.keep(*path);
  // The name is nearly always the path's last component: share its bytes.
  if (file.path.ends_with(name) && file.path.size() > name.size() &&
      file.path[file.path.size() - name.size() - 1] == '/') {
    file.filename = file.path.substr(file.path.size() - name.size());
  } else {
    file.filename = files.keep(name);
  }
  Result<std::string_view> extension = row.text_view(2);
  if (!extension) return Err(extension.error());
  // Only this flag is kept; the extension text itself is not stored.
  file.crdownload_extension = *extension == "crdownload";
  Result<std::int64_t> size = row.int64(3);
  if (!size) return Err(size.error());
  // The signed size is stored as read, and folder_statistics casts it to unsigned when summing.
  file.size_bytes = *size;
  Result<std::string_view> media_type = row.text_view(4);
  if (!media_type) return Err(media_type.error());
  // Each distinct media type is stored once and shared by all rows that have it.
  file.media_type = files.intern(*media_type);
  Result<std::optional<std::string>> tag = row.optional_text(5);
  if (!tag) return Err(tag.error());
  // A NULL tag leaves content_tag at its default.
  if (*tag) file.content_tag = files.intern(**tag);
  files.rows.push_back(std::move(file));
  return Ok();
}

}  // namespace

// Every failure, including there being no row for the id, is reported as "Scan not found: {}"
// followed by the underlying error.
Result<std::string> read_drive_path(db::Connection& database, std::string_view scan_id) {
  Result<db::Statement> scan = database.prepare("SELECT drive_path FROM scans WHERE id = ?1");
  if (!scan) return Err("Scan not found: {}", scan.error());
  if (Status bound = scan->bind_text(1, scan_id); !bound) return Err("Scan not found: {}", bound.error());
  if (Status found = scan->step_to_row(); !found) return Err("Scan not found: {}", found.error());
  Result<std::string> drive_path = scan->text(0);
  if (!drive_path) return Err("Scan not found: {}", drive_path.error());
  return drive_path;
}

// Copies text into the current block, or into a fresh block of at least 8 MiB (larger when the
// text is). When a new block is started, the unused tail of the old one is abandoned. The returned
// view stays valid while this ScanFiles holds its blocks.
std::string_view ScanFiles::keep(std::string_view text) {
  // Large blocks on huge pages: filling them faults far less often.
  constexpr std::size_t kBlockSize = std::size_t{8} << 20;
  if (block_size_ - block_used_ < text.size()) {
    block_size_ = std::max(kBlockSize, text.size());
    blocks_.push_back(std::make_unique_for_overwrite<char[]>(block_size_));
    advise_huge_pages(blocks_.back().get(), block_size_);
    block_used_ = 0;
  }
  char* start = blocks_.back().get() + block_used_;
  std::copy(text.begin(), text.end(), start);
  block_used_ += text.size();
  return std::string_view(start, text.size());
}

std::string_view ScanFiles::intern(std::string_view text) {
  // The search is linear, so its cost grows with the number of distinct values kept so far.
  for (std::string_view known : distinct_) {
    if (known == text) return known;
  }
  distinct_.push_back(keep(text));
  return distinct_.back();
}

// Matches ignore ASCII case only, e.g. "Thumbs.DB" and ".DS_Store" both match.
bool is_junk_only_name(std::string_view filename) {
  return text::equals_ignoring_ascii_case(filename, "desktop.ini") || text::equals_ignoring_ascii_case(filename, "thumbs.db") ||
         text::equals_ignoring_ascii_case(filename, ".ds_store");
}

Result<ScanFiles> load_scan_files(db::Connection& database, std::string_view scan_id) {
  ScanFiles files;
  Result<std::string> drive_path = read_drive_path(database, scan_id);
  if (!drive_path) return Err(drive_path.error());
  files.drive_path = std::move(*drive_path);
  // Room for every row at once: growing the list would copy it again and
  // again. The count is a hint only; the rows themselves are the truth.
  if (Result<db::Statement> count = database.prepare("SELECT COUNT(*) FROM media_files WHERE scan_id = ?1");
      count && count->bind_text(1, scan_id) && count->step_to_row()) {
    // A count of 2^32 or more is not used for a reservation, and any failure of the count query
    // simply skips the reservation.
    if (Result<std::uint64_t> rows = count->uint64(0); rows && *rows < (std::uint64_t{1} << 32)) {
      files.rows.reserve(*rows);
      // The advice covers the whole reserved capacity, not only the rows that exist so far.
      advise_huge_pages(files.rows.data(), files.rows.capacity() * sizeof(FileRow));
    }
  }
  Result<db::Statement> query = database.prepare(kScanFilesQuery);
  if (!query) return Err("Query error: {}", query.error());
  if (Status bound = query->bind_text(1, scan_id); !bound) return Err("Query error: {}", bound.error());
  while (true) {
    // step returns false once the rows run out. Any error ends the load, and no partial rows are
    // returned.
    Result<bool> row = query->step();
    if (!row) return Err("Row error: {}", row.error());
    if (!*row) break;
    if (Status read = read_row(*query, files); !read) return Err("Row error: {}", read.error());
  }
  return files;
}

std::vector<FolderStat> folder_statistics(const ScanFiles& files) {
  // Depth is measured from the drive path, so files lying directly in the drive path's folder give
  // depth 0.
  const std::int64_t drive_depth = component_count(files.drive_path);
  std::vector<FolderStat> folders;
  std::unordered_map<std::string_view, std::size_t> index;
  // Consecutive rows mostly share their folder: remember the last one.
  std::string_view last_path;
  std::size_t last = 0;
  for (const FileRow& file : files.rows) {
    std::optional<std::string_view> parent = parent_folder(file.path);
    // Rows whose path has no parent folder are left out of every statistic.
    if (!parent) continue;
    std::size_t at = last;
    // Repeating the previous parent skips the hash lookup. The folders.empty() check forces a
    // lookup on the first row, while last_path is still empty.
    if (folders.empty() || *parent != last_path) {
      auto [found, added] = index.try_emplace(*parent, folders.size());
      if (added) {
        FolderStat folder;
        folder.path = *parent;
        folder.name = last_component(*parent);
        folder.depth = component_count(*parent) - drive_depth;
        folders.push_back(std::move(folder));
      }
      at = found->second;
      last_path = *parent;
      last = at;
    }
    FolderStat& folder = folders[at];
    ++folder.file_count;
    folder.total_bytes += static_cast<std::uint64_t>(file.size_bytes);
    // Once any name that is not junk is seen, the flag stays false for that folder.
    if (folder.only_junk_names && !is_junk_only_name(file.filename)) folder.only_junk_names = false;
  }
  return folders;
}

}  // namespace velmaris::organize
