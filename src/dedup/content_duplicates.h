#pragma once

// Duplicates by content: the files of one scan whose bytes are the same,
// whatever their names, each group ranked by a quality score so that the
// best copy comes first. Reads the scan's rows from the drive's profile
// database, then the files themselves where the scan recorded them; changes
// neither.
//
// Sieve: rows grouped by recorded size (a size that no other row has is
// never opened); within a size group the files reached by more than one path
// (hard links, a symbolic link to a listed file, a bind mount) count once, as
// the first of them in query order, before anything is hashed; then the
// partial digest (content_digest.h); then the full MD5 of the files that
// share a partial digest. A file that cannot be opened, is not a regular file
// or cannot be read drops out silently, at any stage. Before the partial
// digest, a file whose size on disk and first 4 KiB match no other file of
// its size group is set aside (it could share no partial digest), which
// changes no result: most files of a large drive are then read for 4 KiB
// only, and opened once more for each stage they pass.
//
// The files are hashed on a few threads at once; the result is the same,
// byte for byte, as hashing them one at a time in query order.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/fs/file_system.h"
#include "core/json/record.h"
#include "core/result.h"
#include "db/media_file_row.h"

namespace velmaris {

struct DuplicateFile {
  std::string path;
  std::string filename;
  std::uint64_t size_bytes = 0;  // as recorded, not as found on disk
  std::string media_type;
  std::string extension;
  std::uint32_t quality_score = 0;
  std::optional<std::string> content_tag;
};
VELMARIS_RECORD(DuplicateFile, path, filename, size_bytes, media_type, extension, quality_score, content_tag);

struct ContentDuplicateGroup {
  std::string hash;                  // MD5 of the whole file, 32 lower-case hex digits
  std::vector<DuplicateFile> files;  // best quality first, at least 2
  std::uint64_t wasted_bytes = 0;    // size_bytes of every file but the first
  std::uint64_t best_quality_index = 0;
};
VELMARIS_RECORD(ContentDuplicateGroup, hash, files, wasted_bytes, best_quality_index);

struct ContentDuplicateReport {
  std::vector<ContentDuplicateGroup> groups;  // largest waste first
  std::uint64_t total_duplicate_count = 0;    // over the groups: files - 1
  std::uint64_t total_wasted_bytes = 0;
  std::uint64_t files_scanned = 0;  // rows read (every file of the scan not flagged corrupt)
  std::uint64_t groups_found = 0;
};
VELMARIS_RECORD(ContentDuplicateReport, groups, total_duplicate_count, total_wasted_bytes, files_scanned, groups_found);

}  // namespace velmaris

namespace velmaris::dedup {

// The score of an extension, matched exactly (case-sensitive, no dot): mp4,
// flac 100; mkv, wav 95; mov 90; webm, m4a 85; zip 80; aac 75; avi, mp3, cdg
// 70; ogg 65; flv 60; wmv, wma 40; 3gp 20; anything else 50.
std::uint32_t extension_score(std::string_view extension);

// extension_score plus the whole MiB of `size_bytes`, at most 50.
std::uint32_t quality_score(std::string_view extension, std::uint64_t size_bytes);

// The threads that hash files at once: the CPUs the process may use
// (usable_cpu_count), at most 8.
std::size_t default_hash_threads();

// The groups among `rows` (in query order), reading the files through
// `file_system` on up to `threads` threads. files_scanned is rows.size().
// A row with a negative recorded size names no file size and takes part in
// no group.
ContentDuplicateReport group_content_duplicates(fs::FileSystem& file_system, const std::vector<db::MediaFileRow>& rows,
                                                std::size_t threads);

// The command: the rows of `scan_id` not flagged corrupt, from the profile
// database of `drive_name`, then group_content_duplicates. Fails with
// open_profile_db's texts, "Query error: {}" (the query cannot be prepared or
// bound) or "Row error: {}" (a step of the query fails, for example a
// database kept busy by a scan beyond the busy timeout: no report rather than
// a shortened one). A row whose columns cannot be read is skipped and not
// counted.
[[nodiscard]] Result<ContentDuplicateReport> find_content_duplicates(fs::FileSystem& file_system,
                                                                     std::string_view scan_id,
                                                                     std::string_view drive_name,
                                                                     std::size_t threads = default_hash_threads());

}  // namespace velmaris::dedup
