#pragma once

// Folder templates: fixed recipes that sort a scan's files into folders named
// from their scan data, below a drive path the caller names.

#include <string>
#include <string_view>
#include <vector>

#include "core/fs/file_system.h"
#include "core/json/record.h"
#include "core/result.h"

namespace velmaris {

struct FolderTemplate {
  std::string id;
  std::string name;
  std::string description;  // example folders, "/ "-separated; display only
  std::string pattern;      // "{media_type}", "{artist}", "{brand}", "{extension}"
};
VELMARIS_RECORD(FolderTemplate, id, name, description, pattern);

struct TemplateResult {
  std::uint64_t organized = 0;
  std::uint64_t skipped = 0;        // missing, already in place, or name taken
  std::vector<std::string> errors;  // one per file that could not be handled
  // Of `skipped`: the files that already lay in their folder, and those the
  // file system could not reach (gone, or the drive not connected). The rest
  // of `skipped` was left where it was: its name, or that of the other half
  // of its karaoke pair, taken at the destination, or that other half missing
  // or flagged corrupt.
  std::uint64_t already_in_place = 0;
  std::uint64_t not_found = 0;
};
VELMARIS_RECORD(TemplateResult, organized, skipped, errors, already_in_place, not_found);

}  // namespace velmaris

namespace velmaris::organize {

// The five built-in templates, in display order.
const std::vector<FolderTemplate>& builtin_folder_templates();

// One file row as a template reads it (NULL artist and brand already
// replaced by "Unknown Artist" and "Unknown Brand").
struct TemplateFile {
  std::string filename;
  std::string path;
  std::string media_type;
  std::string artist;
  std::string brand;
  std::string extension;
  bool corrupt = false;  // read only to keep a karaoke pair together
};

// The folder below the drive that `pattern` gives `file`: the placeholders
// replaced one after another ({media_type}, {artist}, {brand} with "/" made
// "_"; {extension} upper-cased); an artist or brand of "." or ".." counts as
// unknown.
std::string fill_template(std::string_view pattern, const TemplateFile& file);

// Moves each of `files` (in order) to drive_path/fill_template(...)/filename,
// each folder of the filled pattern spelt as the drive already spells it
// (FolderSpeller of folder_spelling.h: a folder there, or made earlier in
// the run, whose name differs only in letter case is used, never a twin
// beside it; "audio" joins "Audio/", "karaoke/Sunfly" joins "Karaoke/sunfly/"):
//   - a source that stat cannot reach (skipped, not found), a file already in
//     its folder (paths compared component by component; skipped, already in
//     place) and a taken target (skipped) are skipped;
//   - a folder that cannot be created: "Cannot create {folder}: {os text}";
//   - the move is move_file's (never replacing; a copy only across devices,
//     the source removed or the move failed): "Failed: {path} — {os text}".
// A corrupt file is passed over and counted nowhere, unless it is half of an
// MP3+G pair. The halves of a pair (karaoke_pairs.h) move as one, at the
// place of the first of them, to the folder the template gives the first
// .cdg: all of them or none. When a half is corrupt or cannot be reached, or
// any half's name is taken at the destination, every readable half stays
// and counts as skipped (one that cannot be reached as not found too); a
// move that fails after another half moved puts that half back (skipped).
// One that cannot go back stays moved, its pair split, and is one error:
// "Failed: {path} — moved to {target} without the other half of its karaoke
// pair, and it could not be put back: {os text}".
TemplateResult apply_template_to_files(fs::FileSystem& file_system, const std::vector<TemplateFile>& files,
                                       std::string_view drive_path, std::string_view pattern);

// apply_folder_template: the database of `drive_name` is opened first, then
// the template looked up, then the scan's rows read (all before the first
// move; corrupt ones only for the pairs they complete). Fails with
// open_profile_db's texts, "Template not found: {}", or "Query error: {}"
// (prepare, bind or a failing step); unreadable rows are passed over.
Result<TemplateResult> apply_folder_template(fs::FileSystem& file_system, std::string_view scan_id,
                                             std::string_view drive_name, std::string_view drive_path,
                                             std::string_view template_id);

}  // namespace velmaris::organize
