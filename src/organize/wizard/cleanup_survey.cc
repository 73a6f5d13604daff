/*
 * Builds the cleanup wizard's survey of one drive path. scan_for_cleanup checks the path, then
 * lists the root once into RootEntry values that the junk, loose-file and folder-issue passes all
 * read. Totals, empty folders and outdated formats come from their own bounded walks. One DirSizes
 * instance is shared by the junk and folder-issue passes, so a folder met under several headings
 * is walked for its size once. list_format_files serves the follow-up listing of one format, using
 * the depth the format counts used.
 */
#include "organize/wizard/cleanup_survey.h"

#include <fmt/format.h>

#include <algorithm>
#include <map>

#include "core/text/file_names.h"
#include "core/text/utf8_lossy.h"
#include "organize/junk_files.h"
#include "organize/karaoke_pairs.h"
#include "organize/wizard/cleanup_rules.h"
#include "organize/wizard/drive_walks.h"
#include "organize/wizard/undo_manifest.h"
#include "scanner/walker/classification.h"

namespace velmaris::organize {
namespace {

// A depth counts levels of listing: 3 covers the root's entries and the entries of two folder
// levels below it.
constexpr int kTotalsDepth = 3;
constexpr int kEmptyFoldersDepth = 2;
// list_format_files uses this same depth, so a listing holds exactly the files format_report_of
// counted.
constexpr int kFormatsDepth = 4;

// One entry of the drive root, looked at once: a link to a file counts as
// that file, a link to a folder as no folder (the survey never walks into
// one).
struct RootEntry {
  std::string raw_name;
  fs::path path;
  // False when lstat failed, or when a link's target could not be stat'd; such an entry is neither
  // regular nor a folder.
  bool readable = false;  // its metadata could be read
  bool link = false;      // a symbolic link; `status` is what it leads to
  fs::FileStatus status;

  // Lossy text is for display and report paths; matching uses raw_name, so names that are not
  // valid UTF-8 still compare byte for byte.
  std::string name() const { return text::utf8_lossy(raw_name); }
  std::string path_text() const { return text::utf8_lossy(path.native()); }
  bool is_regular() const { return readable && status.type == fs::FileType::kRegular; }
  // Links are refused here while is_regular accepts them, so a link to a file is a loose file but
  // a link to a folder never reaches the folder headings.
  bool is_folder() const { return readable && !link && status.type == fs::FileType::kFolder; }
};

std::vector<RootEntry> list_root(fs::FileSystem& file_system, const fs::path& root) {
  std::vector<RootEntry> entries;
  auto names = file_system.list_folder(root);
  // An unlistable root yields no entries, and every root-based report is then empty.
  if (!names) return entries;
  for (std::string& name : *names) {
    RootEntry entry{std::move(name), {}, false, false, {}};
    entry.path = root / entry.raw_name;
    auto status = file_system.lstat(entry.path);
    if (status && status->type == fs::FileType::kSymlink) {
      entry.link = true;
      // The link's own status is replaced by its target's, so type and size below are the
      // target's.
      status = file_system.stat(entry.path);
    }
    if (status) {
      entry.readable = true;
      entry.status = *status;
    }
    entries.push_back(std::move(entry));
  }
  return entries;
}

std::uint64_t free_space(const drivehealth::DriveSystem& drive_system, const std::string& drive_path) {
  Result<drivehealth::VolumeSpace> space = drive_system.volume_space(drive_path);
  if (!space) return 0;
  // Integer division rounds down to whole KiB: 10,000 free bytes are reported as 9,216.
  return space->free_bytes / 1024 * 1024;
}

JunkReport junk_of(const std::vector<RootEntry>& root, fs::FileSystem& file_system, DirSizes& sizes,
                   const fs::path& drive) {
  JunkReport junk;
  for (const RootEntry& entry : root) {
    // Matched on the raw name alone, before any type test, so every entry with such a name goes to
    // DirSizes, where a link yields zero bytes.
    if (is_junk_folder_name(entry.raw_name)) {
      if (const DirContents contents = sizes.contents(entry.path); !contents.holds_virtualdj_database) {
        junk.system_folders.push_back(JunkItem{entry.path_text(), contents.bytes, "System junk folder"});
        junk.total_junk_bytes += contents.bytes;
      }
    }
    // status.size is the followed status, so a link to a partial download counts its target's
    // size.
    if (entry.is_regular() && is_partial_download(entry.raw_name)) {
      junk.partial_downloads.push_back(JunkItem{entry.path_text(), entry.status.size, "Partial/incomplete download"});
      junk.total_junk_bytes += entry.status.size;
    }
  }
  // A separate walk from the drive root, not limited to junk-named entries.
  find_empty_folders(file_system, drive, junk.empty_folders, kEmptyFoldersDepth);
  return junk;
}

LooseFileReport loose_files_of(const std::vector<RootEntry>& root) {
  // The audio half of an MP3+G pair goes where its .cdg goes, so that the
  // move keeps the karaoke track in one folder. Names that are not valid
  // UTF-8 pair with nothing.
  KaraokePairs pairs;
  // The lossy name equals the raw one only when no byte needed replacing.
  auto pairable = [](const RootEntry& entry) {
    return entry.is_regular() && !entry.raw_name.starts_with('.') && entry.name() == entry.raw_name;
  };
  for (const RootEntry& entry : root) {
    if (pairable(entry)) pairs.add_graphics(entry.path_text(), entry.raw_name, scanner::extension_of(entry.raw_name));
  }
  // Audio halves are sought only once a graphics file was seen, which spares the second pass on a
  // root with no .cdg files.
  if (pairs.has_graphics()) {
    for (const RootEntry& entry : root) {
      if (pairable(entry)) pairs.add_audio(entry.path_text(), entry.raw_name, scanner::extension_of(entry.raw_name));
    }
  }
  LooseFileReport report;
  for (const RootEntry& entry : root) {
    // Same filter as pairable minus the UTF-8 test, so a badly encoded file is still listed, under
    // its lossy name, with its own extension's folder.
    if (!entry.is_regular() || entry.raw_name.starts_with('.')) continue;
    // A file with no dot keeps its whole name as extension: "README" gives "readme" and so the
    // folder "Other".
    std::string extension = loose_file_extension(entry.raw_name);
    const bool half = pairable(entry) && pairs.is_half(entry.path_text(), entry.raw_name, scanner::extension_of(entry.raw_name));
    // Example: with "song.cdg" and "song.mp3" in the root, if KaraokePairs reports the mp3 as a
    // half, it gets "Karaoke" instead of "Audio".
    std::string folder(suggested_folder_for(half ? "cdg" : extension));
    report.files.push_back(
        LooseFile{entry.name(), entry.path_text(), entry.status.size, std::move(extension), std::move(folder)});
    ++report.total_count;
    report.total_bytes += entry.status.size;
  }
  return report;
}

// The files that make `folder` tiny: its direct regular files (links
// followed) that are not system junk, when it has no sub-folder (a link to a
// folder, or a hidden one, counts as one). nullopt when it has a sub-folder
// or cannot be listed.
std::optional<std::uint64_t> tiny_folder_files(fs::FileSystem& file_system, const fs::path& folder) {
  auto names = file_system.list_folder(folder);
  if (!names) return std::nullopt;
  std::uint64_t files = 0;
  for (const std::string& name : *names) {
    // stat follows links, so a link to a folder ends the count like a real sub-folder; entries
    // whose target cannot be read are ignored.
    auto status = file_system.stat(folder / name);
    if (!status) continue;
    if (status->type == fs::FileType::kFolder) return std::nullopt;
    // Other kinds, such as devices, neither count nor disqualify the folder.
    if (status->type == fs::FileType::kRegular && !is_junk_file_name(name)) ++files;
  }
  return files;
}

FolderIssues folder_issues_of(const std::vector<RootEntry>& root, fs::FileSystem& file_system, DirSizes& sizes) {
  FolderIssues issues;
  // Keys view the static keyword table, so they stay valid; the map only collects, and output
  // order comes from the table below.
  std::map<std::string_view, std::vector<std::string>> groups;
  for (const RootEntry& entry : root) {
    if (!entry.is_folder() || entry.raw_name.starts_with('$') || entry.raw_name.starts_with('.')) continue;
    const std::string name = entry.name();
    const std::string path = entry.path_text();
    // The lower-cased lossy name feeds every keyword, stale, non-DJ and typo test.
    const std::string lower = lower_text(name);

    for (std::string_view keyword : similar_folder_keywords(lower)) {
      groups[keyword].push_back(path);
    }
    // Typo suggestions are made without `offered`, so they never depend on the folder's contents.
    if (auto suggested = typo_suggestion(name, lower)) {
      issues.typo_folders.push_back(TypoFolder{path, name, std::move(*suggested)});
    }
    // The headings below offer the folder for the trash: never one that
    // holds a VirtualDJ database. Its contents are looked at only when a
    // heading would list it (the walk that sizes it tells).
    const auto offered = [&]() -> std::optional<std::uint64_t> {
      // DirSizes caches by folder identity, so calling this for two or three headings sizes the
      // folder once.
      const DirContents contents = sizes.contents(entry.path);
      if (contents.holds_virtualdj_database) return std::nullopt;
      return contents.bytes;
    };
    if (auto reason = stale_folder_reason(lower)) {
      if (auto bytes = offered()) issues.stale_folders.push_back(StaleFolder{path, name, std::string(*reason), *bytes});
    }
    if (auto reason = non_dj_folder_reason(lower)) {
      if (auto bytes = offered()) {
        // Counts the folder's direct entries, hidden ones included; 0 when it cannot be listed.
        auto listed = file_system.list_folder(entry.path);
        const std::uint64_t entries = listed ? listed->size() : 0;
        issues.non_dj_folders.push_back(NonDjFolder{path, name, std::string(*reason), *bytes, entries});
      }
    }
    // Zero files, three or more, a sub-folder or an unlistable folder all leave it out.
    if (auto files = tiny_folder_files(file_system, entry.path); files && (*files == 1 || *files == 2)) {
      if (auto bytes = offered()) issues.tiny_folders.push_back(TinyFolder{path, name, *files, *bytes});
    }
  }
  for (std::string_view keyword : similar_folder_keyword_table()) {
    const auto group = groups.find(keyword);
    // A keyword met in a single folder makes no group; folders "Music A", "Music B" and "Music C"
    // give "Consider merging 3 'music' folders into one".
    if (group == groups.end() || group->second.size() < 2) continue;
    const std::vector<std::string>& folders = group->second;
    issues.similar_folders.push_back(
        SimilarFolderGroup{std::string(keyword), folders,
                           fmt::format("Consider merging {} '{}' folders into one", folders.size(), keyword)});
  }
  return issues;
}

FormatReport format_report_of(fs::FileSystem& file_system, const fs::path& drive) {
  // Passing only the outdated extensions lets the walk skip listed files with other extensions
  // before stat'ing them.
  std::vector<std::string_view> outdated;
  for (const OutdatedFormatRule& rule : outdated_format_rules()) outdated.push_back(rule.extension);
  ExtensionTotals totals;
  count_extensions(file_system, drive, totals, kFormatsDepth, outdated);
  FormatReport report;
  // Report order follows the rules table; an extension with no file counted is left out, and each
  // one kept adds to both totals.
  for (const OutdatedFormatRule& rule : outdated_format_rules()) {
    auto found = totals.find(std::string(rule.extension));
    if (found == totals.end() || found->second.file_count == 0) continue;
    report.outdated_formats.push_back(OutdatedFormat{std::string(rule.extension), found->second.file_count,
                                                     found->second.total_bytes, std::string(rule.suggested_format),
                                                     std::string(rule.reason)});
    report.total_outdated_files += found->second.file_count;
    report.total_outdated_bytes += found->second.total_bytes;
  }
  return report;
}

// Whether wizard_undo_last has something to answer beyond "No undo history"
// and "Nothing to undo": an entry still undoable, or a manifest it cannot
// read (whose answer tells the user so).
bool undo_available(fs::FileSystem& file_system, std::string_view drive_path) {
  const UndoManifestRead manifest = read_undo_manifest(file_system, drive_path);
  switch (manifest.state) {
    case UndoManifestRead::State::kMissing:
      return false;
    case UndoManifestRead::State::kUnreadable:
      return true;
    case UndoManifestRead::State::kRead:
      break;
  }
  // A readable manifest with no entries, or with none still undoable, gives false.
  return std::ranges::any_of(manifest.entries, &UndoEntry::undoable);
}

}  // namespace

Result<WizardScanResult> scan_for_cleanup(std::string_view drive_path, bool include_speed_test,
                                          const SurveySeams& seams) {
  fs::FileSystem& file_system = seams.file_system;
  const fs::path drive{std::string(drive_path)};
  // The trash check runs first, so a path inside the wizard's trash is refused before any stat.
  if (Status not_trash = check_drive_not_trash(file_system, drive_path); !not_trash) return Err(not_trash.error());
  if (!file_system.stat(drive)) return Err("Drive not found: {}", drive_path);
  // A failing first stat gives "not found"; the OS text is reported only if this second stat
  // fails.
  if (auto again = file_system.stat(drive); !again) return Err("Cannot read drive: {}", again.error().text);

  WizardScanResult result;
  result.drive_path = std::string(drive_path);
  const auto last = text::last_path_component(drive_path);
  // drive_name is "" when last_path_component finds no last component.
  result.drive_name = last ? text::utf8_lossy(*last) : "";
  count_files_and_bytes(file_system, drive, result.total_files, result.total_size_bytes, kTotalsDepth);
  result.free_space_bytes = free_space(seams.drive_system, result.drive_path);

  // Created before the passes that take it and shared by junk_of and folder_issues_of.
  DirSizes sizes(file_system);
  const std::vector<RootEntry> root = list_root(file_system, drive);
  result.junk = junk_of(root, file_system, sizes, drive);
  result.loose_files = loose_files_of(root);
  result.folder_issues = folder_issues_of(root, file_system, sizes);
  result.format_report = format_report_of(file_system, drive);
  // Without the request, or with no speed_test function set, the field keeps its default.
  if (include_speed_test && seams.speed_test) result.speed_test = seams.speed_test(drive_path);
  result.undo_available = undo_available(file_system, drive_path);
  return result;
}

Result<std::vector<std::string>> list_format_files(fs::FileSystem& file_system, std::string_view drive_path,
                                                   std::string_view extension) {
  const fs::path drive{std::string(drive_path)};
  if (!file_system.stat(drive)) return Err("Drive path not found: {}", drive_path);
  std::vector<std::string> paths;
  // The wanted extension is lowered here and compared with lower_extension's output, which never
  // holds a dot, so "MP3" matches "song.mp3" while ".mp3" matches nothing.
  find_files_by_extension(file_system, drive, lower_text(extension), paths, kFormatsDepth);
  // Walk order follows listing order, so the paths are sorted by the bytes of their lossy text.
  std::ranges::sort(paths);
  return paths;
}

}  // namespace velmaris::organize
