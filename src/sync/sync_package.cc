/*
 * Finds the files a source drive's scan has that a target drive's scan lacks, and copies them into
 * a package folder with a manifest. Both profile databases are opened by drive name. The target's
 * file names form a set, and each usable source row whose name is not in that set joins the
 * missing list, sorted by path. Corrupt files are only counted. diff_sync_package turns the list
 * into a preview, while build_sync_package copies each missing file into the output folder and
 * then writes the manifest. Files are matched by file name alone, so a file the target holds in
 * another folder still counts as present.
 */
#include "sync/sync_package.h"

#include <fmt/format.h>

#include <algorithm>
#include <cerrno>
#include <unordered_set>
#include <utility>

#include "core/atomic_file_writer.h"
#include "core/fs/copy_file_into_place.h"
#include "core/fs/temporary_files.h"
#include "core/fs/temporary_name.h"
#include "core/rounding.h"
#include "core/time_format.h"
#include "db/profile_db.h"

namespace velmaris::sync {
namespace {

constexpr std::string_view kTargetNames = "SELECT filename, path FROM media_files WHERE scan_id = ?1";
// The last column tells the files a package takes (is_corrupt = 0) from the
// ones it leaves out, which are only counted.
constexpr std::string_view kSourceFiles =
    "SELECT filename, path, size_bytes, media_type, is_corrupt = 0 FROM media_files WHERE scan_id = ?1";

// Whether the row's path (column 1) passes through a temporary file or
// folder of ours: what a killed copy or move left on the drive, recorded by
// an older scan, is neither a file the target holds nor one to package.
bool recorded_in_temporary(const db::Statement& query) {
  Result<std::string_view> path = query.text_view(1);
  return path && fs::passes_through_temporary_name(*path);
}

// Only file names (column 0) go into the set, not paths, and rows recorded inside a temporary name
// are skipped. A prepare, bind or step error fails the whole lookup instead of returning a partial
// set.
Result<std::unordered_set<std::string>> target_names(db::Connection& database, std::string_view scan_id) {
  Result<db::Statement> query = database.prepare(kTargetNames);
  if (!query) return Err("Query error: {}", query.error());
  if (Status bound = query->bind_text(1, scan_id); !bound) return Err("Query error: {}", bound.error());
  std::unordered_set<std::string> names;
  for (;;) {
    // A stepping failure must not end the set early: the files the target
    // holds past that point would be packaged as missing.
    Result<bool> row = query->step();
    if (!row) return Err("Row error: {}", row.error());
    if (!*row) return names;
    if (recorded_in_temporary(*query)) continue;
    Result<std::string> name = query->text(0);
    if (name) names.insert(std::move(*name));
  }
}

Result<MissingPackageFiles> source_files(db::Connection& database, std::string_view scan_id,
                                         const std::unordered_set<std::string>& present) {
  Result<db::Statement> query = database.prepare(kSourceFiles);
  if (!query) return Err("Query error: {}", query.error());
  if (Status bound = query->bind_text(1, scan_id); !bound) return Err("Query error: {}", bound.error());
  MissingPackageFiles missing;
  std::vector<PackageFile>& files = missing.files;
  for (;;) {
    Result<bool> row = query->step();
    if (!row) return Err("Row error: {}", row.error());
    if (!*row) return missing;
    if (recorded_in_temporary(*query)) continue;
    // A packaged flag that cannot be read is treated like a corrupt file. A corrupt file is
    // counted as left out only when the target lacks its name, so corrupt_left_out counts just the
    // corrupt files the package would otherwise have had to carry.
    if (Result<std::int64_t> packaged = query->int64(4); !packaged || *packaged == 0) {
      Result<std::string_view> name = query->text_view(0);
      if (name && !present.contains(std::string(*name))) ++missing.corrupt_left_out;
      continue;
    }
    Result<std::string> filename = query->text(0);
    if (!filename) return Err("Row error: {}", filename.error());
    Result<std::string> path = query->text(1);
    if (!path) return Err("Row error: {}", path.error());
    Result<std::uint64_t> size = query->uint64(2);
    if (!size) return Err("Row error: {}", size.error());
    Result<std::string> media_type = query->text(3);
    if (!media_type) return Err("Row error: {}", media_type.error());
    // This check comes after every column has been read. A read error in any column of any usable
    // row therefore fails the whole listing, even for a file the target already holds.
    if (present.contains(*filename)) continue;
    files.push_back(PackageFile{std::move(*filename), std::move(*path), *size, std::move(*media_type)});
  }
}

// The stored path's last non-empty component; "" when there is none or it
// would name a folder ("." or "..").
std::string_view package_name(std::string_view stored_path) {
  while (!stored_path.empty() && stored_path.back() == '/') stored_path.remove_suffix(1);
  // Trailing slashes are stripped first, so "photos/trip/" gives "trip", while "a/.." gives "". An
  // empty name later makes that file fail with "No file name".
  const std::size_t slash = stored_path.rfind('/');
  std::string_view name = slash == std::string_view::npos ? stored_path : stored_path.substr(slash + 1);
  if (name == "." || name == "..") return {};
  return name;
}

std::string manifest_text(const PackageRequest& request, std::uint64_t files_copied, TimePoint now,
                          const std::vector<std::string>& lines) {
  std::string text =
      fmt::format("Velmaris Sync Package\nSource: {}\nTarget: {}\nFiles: {}\nDate: {}\n---\n",
                  request.source_drive_name, request.target_drive_name, files_copied, format_utc_date_time(now));
  // Lines are joined with '\n' only between them, so the text has no final line feed. With no
  // lines, it ends right after "---\n".
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) text += '\n';
    text += lines[i];
  }
  return text;
}

Status write_manifest(fs::FileSystem& file_system, const fs::path& manifest, const std::string& text) {
  // The text goes in with one append and becomes the manifest only at commit. Each of the three
  // steps reports its own error behind the same prefix.
  Result<AtomicFileWriter> writer = AtomicFileWriter::create(file_system, manifest);
  if (!writer) return Err("Failed to write manifest: {}", writer.error());
  if (Status written = writer->append(text); !written) return Err("Failed to write manifest: {}", written.error());
  if (Status done = writer->commit(); !done) return Err("Failed to write manifest: {}", done.error());
  return Ok();
}

}  // namespace

std::string format_package_size(std::uint64_t bytes) {
  constexpr std::uint64_t kKiB = 1024;
  constexpr std::uint64_t kMiB = kKiB * 1024;
  constexpr std::uint64_t kGiB = kMiB * 1024;
  constexpr std::uint64_t kTiB = kGiB * 1024;
  const double value = static_cast<double>(bytes);
  // The steps are binary while the labels read TB, GB and MB. For example, 1,572,864 bytes is 1.5
  // MiB and prints "1.5 MB". Below one MiB the KB figure is integer division, so 1,535 bytes
  // prints "1 KB" and 500 bytes prints "0 KB".
  if (bytes >= kTiB) return format_fixed(value / static_cast<double>(kTiB), 1) + " TB";
  if (bytes >= kGiB) return format_fixed(value / static_cast<double>(kGiB), 1) + " GB";
  if (bytes >= kMiB) return format_fixed(value / static_cast<double>(kMiB), 1) + " MB";
  return fmt::format("{} KB", bytes / kKiB);
}

Result<MissingPackageFiles> missing_package_files(std::string_view source_scan_id, std::string_view source_drive_name,
                                                  std::string_view target_scan_id, std::string_view target_drive_name) {
  Result<db::Connection> source_db = db::open_profile_db(source_drive_name);
  if (!source_db) return Err(source_db.error());
  Result<db::Connection> target_db = db::open_profile_db(target_drive_name);
  if (!target_db) return Err(target_db.error());
  Result<std::unordered_set<std::string>> present = target_names(*target_db, target_scan_id);
  if (!present) return Err(present.error());
  Result<MissingPackageFiles> missing = source_files(*source_db, source_scan_id, *present);
  if (!missing) return missing;
  // A stable sort keeps the source query's order among rows with the same path.
  std::stable_sort(missing->files.begin(), missing->files.end(),
                   [](const PackageFile& a, const PackageFile& b) { return a.path < b.path; });
  return missing;
}

Result<SyncPackagePreview> diff_sync_package(std::string_view source_scan_id, std::string_view source_drive_name,
                                             std::string_view target_scan_id, std::string_view target_drive_name) {
  Result<MissingPackageFiles> missing =
      missing_package_files(source_scan_id, source_drive_name, target_scan_id, target_drive_name);
  if (!missing) return Err(missing.error());
  std::vector<PackageFile>& files = missing->files;
  SyncPackagePreview preview;
  preview.source_drive = std::string(source_drive_name);
  preview.target_drive = std::string(target_drive_name);
  // The count and byte total are taken before the list is cut to kPackagePreviewFiles at the
  // resize below. They therefore cover every missing file, not just the ones listed.
  preview.files_to_copy = files.size();
  for (const PackageFile& file : files) preview.total_bytes += file.size_bytes;
  preview.total_display = format_package_size(preview.total_bytes);
  if (files.size() > kPackagePreviewFiles) files.resize(kPackagePreviewFiles);
  preview.files = std::move(files);
  preview.corrupt_left_out = missing->corrupt_left_out;
  return preview;
}

Result<SyncPackageResult> build_sync_package(fs::FileSystem& file_system, const Clock& clock,
                                             const PackageRequest& request) {
  Result<MissingPackageFiles> missing = missing_package_files(request.source_scan_id, request.source_drive_name,
                                                              request.target_scan_id, request.target_drive_name);
  if (!missing) return Err(missing.error());

  const fs::path output = request.output_path;
  // An output path holding a NUL byte is refused with EINVAL's text before any folder is created.
  if (request.output_path.find('\0') != std::string::npos) {
    return Err("Failed to create output dir: {}", fs::fs_error(EINVAL).error().text);
  }
  if (auto created = file_system.create_folders(output); !created) {
    return Err("Failed to create output dir: {}", created.error().text);
  }
  const fs::LeftoverSweep sweep;

  SyncPackageResult result;
  result.output_dir = request.output_path;
  result.manifest_path = (output / kManifestName).string();
  result.corrupt_left_out = missing->corrupt_left_out;
  // The manifest's own name is never given to a packaged file, even before
  // the first manifest is written (kManifestName reserved below).
  const auto failed = [&result](const PackageFile& file, std::string_view reason) {
    ++result.files_failed;
    // files_failed counts every failure, but only the first kCopyErrorsKept reasons are kept, each
    // as "stored path: reason".
    if (result.errors.size() < kCopyErrorsKept) result.errors.push_back(fmt::format("{}: {}", file.path, reason));
  };
  std::vector<std::string> lines;
  for (const PackageFile& file : missing->files) {
    const std::string_view name = package_name(file.path);
    if (name.empty()) {
      failed(file, "No file name");
      continue;
    }
    const fs::path source = fs::path(request.source_drive_path) / file.path;
    // A source that cannot be stat'ed, like a copy that fails below, only marks that file as
    // failed. The loop goes on with the rest.
    if (auto status = file_system.stat(source); !status) {
      failed(file, status.error().text);
      continue;
    }
    auto placed = fs::copy_file_under_free_name(file_system, source, output, name, kManifestName);
    if (!placed) {
      failed(file, placed.error().text);
      continue;
    }
    ++result.files_copied;
    result.total_bytes_copied += placed->bytes;
    // Each manifest line is tab-separated: the name the copy actually got in the output folder,
    // the media type, and the size recorded in the scan. The bytes actually copied go only into
    // total_bytes_copied.
    lines.push_back(fmt::format("{}\t{}\t{}", placed->target.filename().string(), file.media_type, file.size_bytes));
  }

  const std::string text = manifest_text(request, result.files_copied, clock.now(), lines);
  // A manifest write failure fails the whole build, and the copies already made are not removed
  // here. The header's file count is files_copied, so it matches the number of lines.
  if (Status written = write_manifest(file_system, output / kManifestName, text); !written) return Err(written.error());
  (void)file_system.sync_file_system(output);
  return result;
}

}  // namespace velmaris::sync
