#include "virtualdj/database_file.h"

#include <cerrno>

#include "core/os_error.h"
#include "core/text/utf8_lossy.h"

namespace velmaris::virtualdj {
namespace {

constexpr const char* kDatabaseName = "database.xml";
constexpr int kMaxLinks = 40;  // the kernel's own limit on a path walk

}  // namespace

std::optional<std::filesystem::path> user_virtualdj_folder(const std::optional<std::filesystem::path>& home) {
  if (!home) return std::nullopt;
  return *home / "Documents" / "VirtualDJ";
}

bool exists(fs::FileSystem& file_system, const std::filesystem::path& file) {
  return file_system.stat(file).has_value();
}

Result<std::filesystem::path> find_virtualdj_database(fs::FileSystem& file_system, std::string_view drive_path,
                                                      const std::optional<std::filesystem::path>& user_folder) {
  const std::filesystem::path drive(drive_path);
  for (std::string_view folder : kVirtualDjFolderNames) {
    std::filesystem::path database = drive / folder / kDatabaseName;
    if (exists(file_system, database)) return database;
  }
  if (user_folder) {
    std::filesystem::path database = *user_folder / kDatabaseName;
    if (exists(file_system, database)) return database;
  }
  return Err("No VirtualDJ database.xml found on drive {}", drive_path);
}

Result<std::string> read_virtualdj_database(fs::FileSystem& file_system, const std::filesystem::path& database) {
  auto status = file_system.stat(database);
  if (!status) return Err("Failed to read database.xml: {}", status.error().text);
  if (status->type != fs::FileType::kRegular) {
    return Err("Failed to read database.xml: Not a regular file: {}", text::utf8_lossy(database.string()));
  }
  // read_file checks the opened file again, so a FIFO put in its place since
  // is refused too, without blocking.
  auto bytes = file_system.read_file(database);
  if (!bytes) return Err("Failed to read database.xml: {}", bytes.error().text);
  if (!text::is_valid_utf8(*bytes)) return Err("Failed to read database.xml: stream did not contain valid UTF-8");
  return std::move(*bytes);
}

Result<std::filesystem::path> follow_links(fs::FileSystem& file_system, std::filesystem::path file) {
  for (int followed = 0;; ++followed) {
    auto status = file_system.lstat(file);
    if (!status || status->type != fs::FileType::kSymlink) return file;
    if (followed == kMaxLinks) return Err(os_error_text(ELOOP));
    auto target = file_system.read_link(file);
    if (!target) return fs::to_error(target);
    file = target->is_absolute() ? *target : file.parent_path() / *target;
  }
}

}  // namespace velmaris::virtualdj
