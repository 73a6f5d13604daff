#include "organize/reorg/folder_templates.h"

#include <cerrno>
#include <utility>

#include "core/fs/move_file.h"
#include "core/fs/temporary_files.h"
#include "core/os_error.h"
#include "core/text/unicode.h"
#include "db/profile_db.h"
#include "dedup/scan_rows.h"

namespace velmaris::organize {
namespace {

void replace_all(std::string& text, std::string_view from, std::string_view to) {
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
}

std::string slashes_made_underscores(std::string text) {
  for (char& c : text) {
    if (c == '/') c = '_';
  }
  return text;
}

// A folder name from an artist or brand: "/" made "_", and never a name that
// would climb out of the drive path.
std::string folder_value(const std::string& value, std::string_view unknown) {
  std::string name = slashes_made_underscores(value);
  if (name == "." || name == "..") return std::string(unknown);
  return name;
}

// The components of a path that matter for sameness: repeated and trailing
// separators and "." dropped.
std::vector<std::string_view> components(std::string_view path) {
  std::vector<std::string_view> parts;
  if (path.starts_with('/')) parts.push_back("/");
  while (!path.empty()) {
    const std::size_t end = path.find('/');
    const std::string_view part = path.substr(0, end);
    if (!part.empty() && part != ".") parts.push_back(part);
    if (end == std::string_view::npos) break;
    path.remove_prefix(end + 1);
  }
  return parts;
}

Result<TemplateFile> read_template_row(const db::Statement& row) {
  TemplateFile file;
  Result<std::string> filename = row.text(0);
  if (!filename) return Err(filename.error());
  Result<std::string> path = row.text(1);
  if (!path) return Err(path.error());
  Result<std::string> media_type = row.text(2);
  if (!media_type) return Err(media_type.error());
  Result<std::optional<std::string>> artist = row.optional_text(3);
  if (!artist) return Err(artist.error());
  Result<std::optional<std::string>> brand = row.optional_text(4);
  if (!brand) return Err(brand.error());
  Result<std::string> extension = row.text(5);
  if (!extension) return Err(extension.error());
  return TemplateFile{std::move(*filename),
                      std::move(*path),
                      std::move(*media_type),
                      artist->value_or("Unknown Artist"),
                      brand->value_or("Unknown Brand"),
                      std::move(*extension)};
}

}  // namespace

const std::vector<FolderTemplate>& builtin_folder_templates() {
  static const std::vector<FolderTemplate> templates{
      {"by_type", "By Media Type", "Karaoke/ Music Videos/ Audio/", "{media_type}"},
      {"by_type_brand", "By Type & Brand", "Karaoke/Sound Choice/ Karaoke/Sunfly/", "{media_type}/{brand}"},
      {"by_type_artist", "By Type & Artist", "Karaoke/Adele/ Karaoke/Queen/", "{media_type}/{artist}"},
      {"by_artist", "By Artist", "Madonna/ Prince/ Metallica/", "{artist}"},
      {"by_extension", "By File Format", "MP4/ MP3/ CDG/", "{extension}"},
  };
  return templates;
}

std::string fill_template(std::string_view pattern, const TemplateFile& file) {
  std::string filled(pattern);
  replace_all(filled, "{media_type}", slashes_made_underscores(file.media_type));
  replace_all(filled, "{artist}", folder_value(file.artist, "Unknown Artist"));
  replace_all(filled, "{brand}", folder_value(file.brand, "Unknown Brand"));
  replace_all(filled, "{extension}", text::to_upper(file.extension));
  return filled;
}

TemplateResult apply_template_to_files(fs::FileSystem& file_system, const std::vector<TemplateFile>& files,
                                       std::string_view drive_path, std::string_view pattern) {
  const fs::LeftoverSweep sweep;
  TemplateResult result;
  for (const TemplateFile& file : files) {
    const fs::path source(file.path);
    if (!file_system.stat(source)) {
      ++result.skipped;
      continue;
    }
    const fs::path folder = fs::path(drive_path) / fill_template(pattern, file);
    if (components(source.parent_path().string()) == components(folder.string())) {
      ++result.skipped;
      continue;
    }
    if (auto created = file_system.create_folders(folder); !created) {
      result.errors.push_back("Cannot create " + folder.string() + ": " + created.error().text);
      continue;
    }
    const fs::path target = folder / file.filename;
    if (file_system.lstat(target)) {
      ++result.skipped;
      continue;
    }
    if (Status moved = fs::move_file(file_system, source, target); !moved) {
      // A name taken between the look and the move is left alone, as above.
      if (moved.error() == os_error_text(EEXIST)) {
        ++result.skipped;
      } else {
        result.errors.push_back("Failed: " + file.path + " \u2014 " + moved.error());
      }
      continue;
    }
    ++result.organized;
  }
  return result;
}

Result<TemplateResult> apply_folder_template(fs::FileSystem& file_system, std::string_view scan_id,
                                             std::string_view drive_name, std::string_view drive_path,
                                             std::string_view template_id) {
  Result<std::vector<TemplateFile>> files;
  const FolderTemplate* chosen = nullptr;
  {
    Result<db::Connection> database = db::open_profile_db(drive_name);
    if (!database) return Err(database.error());
    for (const FolderTemplate& candidate : builtin_folder_templates()) {
      if (candidate.id == template_id) chosen = &candidate;
    }
    if (chosen == nullptr) return Err("Template not found: {}", template_id);
    files = dedup::read_scan_rows(*database,
                                  "SELECT filename, path, media_type, artist, brand, extension FROM media_files"
                                  " WHERE scan_id = ?1 AND is_corrupt = 0",
                                  scan_id, &read_template_row, "Query error");
  }  // every row is read, and the database closed, before the first move
  if (!files) return Err(files.error());
  return apply_template_to_files(file_system, *files, drive_path, chosen->pattern);
}

}  // namespace velmaris::organize
