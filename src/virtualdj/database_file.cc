/*
 * Locates a drive's VirtualDJ database and reads it through the FileSystem abstraction.
 * find_virtualdj_database only probes candidate paths. DatabaseReader::open, the only way to build
 * a reader, checks the file's type both before and after opening. read then streams the file in 1
 * MiB pieces through a UTF-8 check and a LineSplitter. follow_links resolves links in a path's
 * last component one at a time, up to the kernel's count.
 */
#include "virtualdj/database_file.h"

#include <fcntl.h>

#include <algorithm>
#include <cerrno>

#include "core/os_error.h"
#include "core/text/ascii_case.h"
#include "core/text/utf8_lossy.h"
#include "core/text/utf8_stream_check.h"

namespace velmaris::virtualdj {
namespace {

constexpr int kMaxLinks = 40;  // the kernel's own limit on a path walk
constexpr std::size_t kPieceBytes = 1 << 20;
constexpr const char* kNotUtf8 = "Failed to read database.xml: stream did not contain valid UTF-8";

}  // namespace

std::optional<std::filesystem::path> user_virtualdj_folder(const std::optional<std::filesystem::path>& home) {
  if (!home) return std::nullopt;
  return *home / "Documents" / "VirtualDJ";
}

bool is_virtualdj_database(std::string_view folder_name, std::string_view file_name) {
  return text::equals_ignoring_ascii_case(file_name, kDatabaseFileName) &&
         std::ranges::any_of(kVirtualDjFolderNames, [&](std::string_view name) {
           return text::equals_ignoring_ascii_case(folder_name, name);
         });
}

bool exists(fs::FileSystem& file_system, const std::filesystem::path& file) {
  // Any stat failure, whatever its cause, counts as nothing being there.
  return file_system.stat(file).has_value();
}

Result<std::filesystem::path> find_virtualdj_database(fs::FileSystem& file_system, std::string_view drive_path,
                                                      const std::optional<std::filesystem::path>& user_folder) {
  const std::filesystem::path drive(drive_path);
  for (std::string_view folder : kVirtualDjFolderNames) {
    std::filesystem::path database = drive / folder / kDatabaseFileName;
    if (exists(file_system, database)) return database;
  }
  if (user_folder) {
    std::filesystem::path database = *user_folder / kDatabaseFileName;
    if (exists(file_system, database)) return database;
  }
  return Err("No VirtualDJ database.xml found on drive {}", drive_path);
}

Result<DatabaseReader> DatabaseReader::open(fs::FileSystem& file_system, const std::filesystem::path& database) {
  const auto not_regular = [&database] {
    return Err("Failed to read database.xml: Not a regular file: {}", text::utf8_lossy(database.string()));
  };
  // Looked at before it is opened: opening a device can act on it.
  auto status = file_system.stat(database);
  if (!status) return Err("Failed to read database.xml: {}", status.error().text);
  if (status->type != fs::FileType::kRegular) return not_regular();
  // O_NONBLOCK: a FIFO put in its place since opens at once, and is refused
  // by the check of what was opened.
  auto file = file_system.open(database, O_RDONLY | O_NONBLOCK);
  if (!file) return Err("Failed to read database.xml: {}", file.error().text);
  auto opened = file_system.file_status(*file);
  if (!opened) return Err("Failed to read database.xml: {}", opened.error().text);
  // Checked again on the opened descriptor because the path may have been replaced between the
  // stat and the open.
  if (opened->type != fs::FileType::kRegular) return not_regular();
  return DatabaseReader(file_system, std::move(*file));
}

Status DatabaseReader::read(const std::function<void(std::string_view)>& on_piece,
                            const std::function<void(const DatabaseLine&)>& on_line) {
  // One buffer serves every read, so a piece's bytes last only until the next read; callbacks must
  // copy what they keep.
  std::string buffer(kPieceBytes, '\0');
  text::Utf8StreamCheck utf8;
  LineSplitter lines;
  for (;;) {
    auto count = file_system_->read(file_, buffer);
    if (!count) return Err("Failed to read database.xml: {}", count.error().text);
    if (*count == 0) break;
    const std::string_view piece(buffer.data(), *count);
    // Each piece is checked before either callback sees it: a piece with bad UTF-8 is never passed
    // on, though earlier pieces were.
    if (!utf8.add(piece)) return Err(kNotUtf8);
    on_piece(piece);
    lines.feed(piece, on_line);
  }
  // Pieces are cut at buffer size, not at characters, so the stream is checked as one and finish
  // judges the bytes left at its end.
  if (!utf8.finish()) return Err(kNotUtf8);
  lines.finish(on_line);
  return Ok();
}

Result<std::filesystem::path> follow_links(fs::FileSystem& file_system, std::filesystem::path file) {
  for (int followed = 0;; ++followed) {
    auto status = file_system.lstat(file);
    // A failed lstat, a dangling link's target included, returns the path as reached rather than
    // an error.
    if (!status || status->type != fs::FileType::kSymlink) return file;
    // Errs only when a 41st link is met, after 40 have been followed.
    if (followed == kMaxLinks) return Err(os_error_text(ELOOP));
    auto target = file_system.read_link(file);
    if (!target) return fs::to_error(target);
    // A relative target is joined to the link's folder without normalising: /a/b pointing to
    // "../c" becomes /a/../c.
    file = target->is_absolute() ? *target : file.parent_path() / *target;
  }
}

}  // namespace velmaris::virtualdj
