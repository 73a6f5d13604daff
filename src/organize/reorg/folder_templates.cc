#include "organize/reorg/folder_templates.h"

#include <algorithm>
#include <cerrno>
#include <span>
#include <utility>

#include "core/fs/move_file.h"
#include "core/fs/temporary_files.h"
#include "core/os_error.h"
#include "core/text/unicode.h"
#include "db/profile_db.h"
#include "dedup/scan_rows.h"
#include "organize/folder_spelling.h"
#include "organize/karaoke_pairs.h"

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
  Result<std::int64_t> corrupt = row.int64(6);
  if (!corrupt) return Err(corrupt.error());
  return TemplateFile{std::move(*filename),
                      std::move(*path),
                      std::move(*media_type),
                      artist->value_or("Unknown Artist"),
                      brand->value_or("Unknown Brand"),
                      std::move(*extension),
                      *corrupt != 0};
}

// The moves of one template run and what they add up to.
class TemplateMoves {
 public:
  TemplateMoves(fs::FileSystem& file_system, std::string_view drive_path, std::string_view pattern)
      : file_system_(file_system), drive_path_(drive_path), pattern_(pattern), speller_(file_system) {}

  void single(const TemplateFile& file) {
    const fs::path source(file.path);
    if (!file_system_.stat(source)) {
      not_found();
      return;
    }
    const fs::path folder = destination(file);
    if (in_folder(source, folder)) {
      ++result.skipped;
      ++result.already_in_place;
      return;
    }
    if (!create(folder, 1)) return;
    const fs::path target = folder / file.filename;
    if (file_system_.lstat(target)) {
      ++result.skipped;
      return;
    }
    if (Status moved = fs::move_file(file_system_, source, target); !moved) {
      failed(file, moved.error());
      return;
    }
    ++result.organized;
  }

  // The halves of one MP3+G track (corrupt ones included), in row order.
  void track(const std::vector<const TemplateFile*>& halves) {
    std::vector<const TemplateFile*> readable;
    bool whole = true;
    for (const TemplateFile* half : halves) {
      if (half->corrupt) {
        whole = false;
      } else if (!file_system_.stat(fs::path(half->path))) {
        whole = false;
        not_found();
      } else {
        readable.push_back(half);
      }
    }
    if (readable.empty()) return;
    if (!whole) {
      result.skipped += readable.size();
      return;
    }
    const auto graphics = std::find_if(halves.begin(), halves.end(), [](const TemplateFile* half) {
      return pair_half_of(half->extension) == PairHalf::kGraphics;
    });
    const fs::path folder = destination(**graphics);
    if (in_folder(fs::path(readable.front()->path), folder)) {
      result.skipped += readable.size();
      result.already_in_place += readable.size();
      return;
    }
    if (!create(folder, readable.size())) return;
    for (const TemplateFile* half : readable) {
      if (file_system_.lstat(folder / half->filename)) {
        result.skipped += readable.size();
        return;
      }
    }
    for (std::size_t i = 0; i < readable.size(); ++i) {
      const TemplateFile& half = *readable[i];
      Status moved = fs::move_file(file_system_, fs::path(half.path), folder / half.filename);
      if (moved) continue;
      failed(half, moved.error());
      // The halves moved so far go back beside the one that could not follow;
      // one that cannot go back stays where the template put it, and the
      // user is told where, as its pair is now split.
      for (std::size_t back = 0; back < i; ++back) {
        const TemplateFile& other = *readable[back];
        const fs::path moved_to = folder / other.filename;
        if (Status returned = fs::move_file(file_system_, moved_to, fs::path(other.path)); returned) {
          ++result.skipped;
        } else {
          result.errors.push_back("Failed: " + other.path + " \u2014 moved to " + moved_to.string() +
                                  " without the other half of its karaoke pair, and it could not be put back: " +
                                  returned.error());
        }
      }
      result.skipped += readable.size() - i - 1;
      return;
    }
    result.organized += readable.size();
  }

  TemplateResult result;

 private:
  void not_found() {
    ++result.skipped;
    ++result.not_found;
  }

  // The folder the template gives `file`: below the drive path, each level
  // of the filled pattern as the drive (or this run) already spells it, so
  // that "audio" joins an "Audio" there and "karaoke/Sunfly" a
  // "Karaoke/sunfly".
  fs::path destination(const TemplateFile& file) {
    const std::string filled = fill_template(pattern_, file);
    std::string folder(drive_path_);
    for (std::string_view level : components(filled)) folder = speller_.spelt((fs::path(folder) / level).string());
    return fs::path(folder);
  }

  static bool in_folder(const fs::path& source, const fs::path& folder) {
    return components(source.parent_path().string()) == components(folder.string());
  }

  // Makes `folder`; on failure one error for each of the `files` it was for.
  bool create(const fs::path& folder, std::size_t files) {
    auto created = file_system_.create_folders(folder);
    if (created) return true;
    for (std::size_t i = 0; i < files; ++i) {
      result.errors.push_back("Cannot create " + folder.string() + ": " + created.error().text);
    }
    return false;
  }

  // A move that failed: a name taken between the look and the move is left
  // alone, as a name taken before it.
  void failed(const TemplateFile& file, const std::string& error) {
    if (error == os_error_text(EEXIST)) {
      ++result.skipped;
    } else {
      result.errors.push_back("Failed: " + file.path + " \u2014 " + error);
    }
  }

  fs::FileSystem& file_system_;
  std::string_view drive_path_;
  std::string_view pattern_;
  FolderSpeller speller_;
};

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
  TemplateMoves moves(file_system, drive_path, pattern);

  // A track is moved, its halves in row order, when its first half comes up.
  const TracksToMove tracks = find_tracks_to_move(files.size(), [&files](std::size_t i) {
    return FileToMove{files[i].path, files[i].filename, {}};
  });
  std::vector<bool> handled(files.size());
  for (std::size_t i = 0; i < files.size(); ++i) {
    if (handled[i]) continue;
    if (const std::span<const std::size_t> track = tracks.of(i); !track.empty()) {
      std::vector<const TemplateFile*> halves;
      for (std::size_t member : track) {
        halves.push_back(&files[member]);
        handled[member] = true;
      }
      moves.track(halves);
    } else if (!files[i].corrupt) {
      moves.single(files[i]);
    }
  }
  return std::move(moves.result);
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
                                  "SELECT filename, path, media_type, artist, brand, extension, is_corrupt"
                                  " FROM media_files WHERE scan_id = ?1",
                                  scan_id, &read_template_row, "Query error");
  }  // every row is read, and the database closed, before the first move
  if (!files) return Err(files.error());
  return apply_template_to_files(file_system, *files, drive_path, chosen->pattern);
}

}  // namespace velmaris::organize
