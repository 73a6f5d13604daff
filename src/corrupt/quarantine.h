#pragma once

// The quarantine: suspect files moved out of the library into one folder of
// the data folder, each recorded by a line of the manifest
// (quarantine_manifest.h), listed from there and put back on request.
//
// Files move in and out by renaming only (rename_without_replacing), never
// by copying: a file on another file system than the data folder (any drive
// under /media, usually) cannot be quarantined and stays where it is. No move
// ever replaces a file: not in the quarantine folder, not at the original
// path of a restore. Profile databases are not touched.
//
// Thread-safe: concurrent quarantines of files of one name get distinct
// names, and their manifest lines are written whole.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/clock.h"
#include "core/fs/file_system.h"
#include "core/json/record.h"
#include "core/result.h"
#include "corrupt/file_action_result.h"
#include "corrupt/quarantine_manifest.h"

namespace velmaris {

// One quarantined file as the list shows it.
struct QuarantinedFile {
  std::string quarantine_path;
  std::string original_path;
  std::string quarantined_at;
  std::string filename;          // the last component of quarantine_path
  std::uint64_t size_bytes = 0;  // its current size, following links; 0 when unreadable (a dangling link)
  friend bool operator==(const QuarantinedFile&, const QuarantinedFile&) = default;
};
VELMARIS_RECORD(QuarantinedFile, quarantine_path, original_path, quarantined_at, filename, size_bytes);

}  // namespace velmaris

namespace velmaris::corrupt {

// `quarantine` in the data folder. Creates it and its missing parents (0777
// before the umask) first, ignoring any failure (the move that follows
// reports it). Never fails.
std::filesystem::path quarantine_dir();

// The name a file gets when its own name is taken in the quarantine folder:
// the stem, "_", `suffix` and, when the name has a non-empty extension, "."
// and the extension. The extension follows the last dot unless that dot is
// the name's first character: "archive.tar.gz" -> "archive.tar_{suffix}.gz",
// ".hidden" -> ".hidden_{suffix}", "song." -> "song_{suffix}". No name (the
// root folder) has the stem "file".
std::string suffixed_quarantine_name(std::optional<std::string_view> file_name, std::string_view suffix);

// Eight lower-case hexadecimal digits: the start of a new version-4 UUID.
std::string new_quarantine_suffix();

class Quarantine {
 public:
  using SuffixSource = std::function<std::string()>;

  // `folder` is the quarantine folder (quarantine_dir()), which must exist
  // for a move to succeed. REQUIRES: `file_system` and `clock` outlive this
  // object; `new_suffix` is thread-safe.
  Quarantine(fs::FileSystem& file_system, std::filesystem::path folder, const Clock& clock,
             SuffixSource new_suffix = new_quarantine_suffix);

  // Moves `path` (a regular file, or a symbolic link, which is moved itself)
  // into the folder under its own file name ("unknown" when the path has
  // none) while that name is free, else under a suffixed name, drawing a new
  // suffix until a name is free; the name of the manifest always counts as
  // taken. Then appends the manifest line {new path, `path` as given, now}.
  //   {false, "File not found: {path}", path}  `path` cannot be examined
  //                                             following links; nothing moved
  //   {false, "Not a regular file: {path}", path}  the entry itself (lstat)
  //                                             is a folder, FIFO, socket or
  //                                             device; nothing moved (looked
  //                                             at right before the rename and
  //                                             again after it: an entry
  //                                             swapped in between is put back)
  //   error "Failed to quarantine file: {}"     the rename failed (OS text, e.g.
  //                                             "Invalid cross-device link (os
  //                                             error 18)"), or the manifest
  //                                             append failed, in which case the
  //                                             file was renamed back
  //   {true, "Moved to quarantine: {new path}", new path}
  [[nodiscard]] Result<FileActionResult> move_to_quarantine(const std::string& path);

  // move_to_quarantine for each path in turn; an error becomes an
  // unsuccessful record with the error as its message.
  std::vector<FileActionResult> quarantine_files(const std::vector<std::string>& paths);

  // One entry per quarantined file that is still in the folder (tested
  // without following links: a quarantined symbolic link counts, also where
  // it leads nowhere from the quarantine folder), in manifest order. Lines
  // naming a path that is not directly inside the folder (or names the
  // manifest) are ignored; of several lines naming one path only the newest
  // counts, at its own place, since its file is the one there now.
  std::vector<QuarantinedFile> list_quarantined();

  // Moves the file at `quarantine_path` back to the original path of the
  // newest manifest line naming it exactly (and directly inside the folder),
  // creating the original's missing parent folders. A symbolic link comes
  // back as it left, its target text unchanged. Never replaces a file at the
  // original path.
  //   {false, "Original path not found in manifest", quarantine_path}
  //   {false, "Quarantined file not found: {quarantine_path}", quarantine_path}
  //   error "Failed to restore file: {}"  the rename failed (OS text, e.g.
  //                                        "File exists (os error 17)")
  //   {true, "Restored to: {original}", original}
  // The manifest is left as it is.
  [[nodiscard]] Result<FileActionResult> restore_quarantined_file(const std::string& quarantine_path);

 private:
  std::filesystem::path manifest() const;
  // The manifest's entries whose quarantine path lies directly inside the
  // folder, in file order.
  std::vector<QuarantineManifestEntry> entries_inside();

  fs::FileSystem& file_system_;
  std::filesystem::path folder_;
  const Clock& clock_;
  SuffixSource new_suffix_;
};

}  // namespace velmaris::corrupt
