#include "scanner/walker/walk_drive.h"

#include <chrono>
#include <climits>
#include <deque>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "core/ascending_uuid_source.h"
#include "core/fs/temporary_name.h"
#include "core/text/file_names.h"
#include "core/text/utf8_lossy.h"
#include "scanner/parser/content_tag.h"
#include "scanner/parser/filename_parser.h"
#include "scanner/walker/classification.h"
#include "scanner/walker/drive_name.h"
#include "scanner/walker/name_issues.h"
#include "scanner/walker/parse_pipeline.h"
#include "scanner/walker/real_walk_file_system.h"

namespace velmaris::scanner {
namespace {

constexpr std::string_view kReplacementCharacter = "\uFFFD";

// Folders deeper than this below the current one give back their handles.
constexpr std::size_t kOpenFolderLimit = 32;

// Whether a path of this text can be used by the calls that later act on a
// recorded file (stat, open, rename, unlink): shorter than PATH_MAX bytes
// with its NUL. A text with invalid bytes replaced is never shorter than the
// path on disk, so a path whose text fits fits too.
bool usable_path_length(std::string_view path_text) { return path_text.size() < PATH_MAX; }

struct Frame {
  std::unique_ptr<WalkFolder> folder;
  FolderListing listing;
  std::size_t next = 0;
  bool listing_failed = false;
  std::string path_text;  // the folder's path, invalid UTF-8 replaced
  FolderTagFacts tag_facts;
};

class Walk {
 public:
  Walk(std::string_view path, const WalkHooks& hooks)
      : path_(path),
        hooks_(hooks),
        parsed_(hooks.parse_threads, [this](const ScannedFile& file, std::span<const FolderWarning> warnings) {
          take_parsed(file, warnings);
        }) {
    ids_.start_above(hooks.ids_above);
  }

  Result<WalkSummary> run() {
    summary_.drive_name = drive_name_of(path_);
    summary_.drive_path = std::string(path_);
    const auto started = std::chrono::steady_clock::now();

    Status walked = walk_tree();
    if (!walked) return Err(std::move(walked.error()));
    parsed_.finish();
    if (stopped_) return Err("Scan cancelled");
    flush_folder_warnings(recorded_);

    summary_.scan_duration_ms = static_cast<std::uint64_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started).count());
    return std::move(summary_);
  }

 private:
  // The test made at every entry (and failure) of the walk.
  Status cancelled_check() {
    ++checks_after_last_file_;
    if (hooks_.cancel.load(std::memory_order_relaxed)) return Err("Scan cancelled");
    return Ok();
  }

  Status walk_tree() {
    // The root is an entry like any other: its name (or, without one, the
    // whole path) can drop it.
    const std::optional<std::string_view> root_name = text::last_path_component(path_);
    if (is_skipped_dir_name(root_name.value_or(path_))) return Ok();
    if (Status status = cancelled_check(); !status) return status;

    Frame& root = frame(0);
    root.path_text = text::utf8_lossy(path_);
    if (root_name) examine_folder(root.path_text, *root_name);
    const std::string root_name_text = root_name ? text::utf8_lossy(*root_name) : root.path_text;
    if (!usable_path_length(root.path_text)) {
      not_scanned(root.path_text, root_name_text, Unscanned::kFolder, path_too_long_reason());
      return Ok();
    }
    Result<std::unique_ptr<WalkFolder>> opened = hooks_.file_system.open_folder(std::string(path_));
    if (!opened) {
      not_scanned(root.path_text, root_name_text, Unscanned::kFolder, opened.error());
      return cancelled_check();
    }
    root.folder = std::move(*opened);
    root.tag_facts = folder_tag_facts_of_root(root.path_text);
    list(root, root_name_text);
    depth_ = 1;

    while (depth_ > 0) {
      Frame& current = *frames_[depth_ - 1];
      if (current.next == current.listing.size()) {
        if (current.listing_failed) {
          if (Status status = cancelled_check(); !status) return status;
        }
        current.folder.reset();
        --depth_;
        continue;
      }
      const std::size_t index = current.next++;
      if (Status status = visit(current, index); !status) return status;
    }
    return Ok();
  }

  Frame& frame(std::size_t depth) {
    while (frames_.size() <= depth) frames_.push_back(std::make_unique<Frame>());
    return *frames_[depth];
  }

  void list(Frame& target, std::string_view name_text) {
    target.listing.clear();
    target.next = 0;
    Status listed = target.folder->list(target.listing);
    target.listing_failed = !listed.has_value();
    if (!listed) not_scanned(target.path_text, name_text, Unscanned::kFolderInPart, listed.error());
  }

  // A folder, file or entry the walk leaves out, reported in walk order.
  void not_scanned(std::string_view path_text, std::string_view name_text, Unscanned what, std::string_view reason) {
    pending_folder_warnings_.emplace_back(recorded_, not_scanned_warning(path_text, name_text, what, reason));
  }

  Status visit(Frame& parent, std::size_t index) {
    const std::string_view raw_name = parent.listing.name(index);
    if (is_skipped_dir_name(raw_name)) return Ok();
    // Our own temporary files and folders (what a killed copy or move left)
    // are not the user's: dropped with everything below them, uncounted.
    if (fs::is_temporary_file_name(raw_name)) return Ok();

    ListedType type = parent.listing.type(index);
    std::optional<EntryStatus> status;
    const char* c_name = raw_name.data();  // NUL-terminated in the listing
    if (type == ListedType::kUnknown) {
      Result<EntryStatus> stat = parent.folder->stat_entry(c_name);
      if (!stat) {
        // Neither file nor folder can be told (it vanished, or cannot be read).
        std::string entry_path;
        const std::string entry_name = text::utf8_lossy(raw_name);
        join_path(entry_path, parent.path_text, entry_name);
        not_scanned(entry_path, entry_name, Unscanned::kItem, stat.error());
        return cancelled_check();
      }
      status = *stat;
      type = stat->is_directory ? ListedType::kDirectory : ListedType::kOther;
    }
    if (Status cancelled = cancelled_check(); !cancelled) return cancelled;

    const bool name_valid = text::is_valid_utf8(raw_name);
    if (!name_valid) name_text_storage_ = text::utf8_lossy(raw_name);
    const std::string_view name_text = name_valid ? raw_name : std::string_view(name_text_storage_);

    if (type == ListedType::kDirectory) return enter_folder(parent, raw_name, name_text);
    record_file(parent, raw_name, name_valid, name_text, status);
    return Ok();
  }

  static void join_path(std::string& out, std::string_view folder_text, std::string_view name_text) {
    out.assign(folder_text);
    if (out.empty() || out.back() != '/') out += '/';
    out += name_text;
  }

  // Warnings of a folder, once per path text. Two folders share a path text
  // only when it holds U+FFFD (invalid bytes replaced), so only such texts
  // need remembering. They wait for the parsed files recorded before the
  // folder, so that all warnings stay in walk order.
  void examine_folder(const std::string& path_text, std::string_view raw_name) {
    if (path_text.find(kReplacementCharacter) != std::string::npos) {
      if (!examined_with_replacement_.insert(path_text).second) return;
    }
    folder_warnings_.clear();
    append_folder_name_issues(path_text, raw_name, folder_warnings_);
    for (FolderWarning& warning : folder_warnings_)
      pending_folder_warnings_.emplace_back(recorded_, std::move(warning));
  }

  // The folder warnings noted before the `files_before`-th recorded file.
  void flush_folder_warnings(std::uint64_t files_before) {
    while (!pending_folder_warnings_.empty() && pending_folder_warnings_.front().first <= files_before) {
      summary_.folder_warnings.push_back(std::move(pending_folder_warnings_.front().second));
      pending_folder_warnings_.pop_front();
    }
  }

  // A parsed file, in walk order. The files reach the sink (and the progress
  // reports) behind the walk's entries, so a cancellation requested at a
  // report is judged as a walk that parsed as it went would judge it: it
  // stops the walk when any entry was tested after that file; the files
  // after it are then dropped.
  void take_parsed(const ScannedFile& file, std::span<const FolderWarning> warnings) {
    if (stopped_) return;
    flush_folder_warnings(summary_.total_files);
    summary_.folder_warnings.insert(summary_.folder_warnings.end(), warnings.begin(), warnings.end());
    hooks_.files.add_file(file);
    count(file);
    if (summary_.total_files % kProgressInterval == 0) {
      hooks_.progress.scan_progress(ScanProgress{summary_.total_files, file.path, std::string(kScanningPhase)});
    }
    if (hooks_.cancel.load(std::memory_order_relaxed) &&
        (summary_.total_files < recorded_ || checks_after_last_file_ > 0)) {
      stopped_ = true;
    }
  }

  Status enter_folder(Frame& parent, std::string_view raw_name, std::string_view name_text) {
    Frame& child = frame(depth_);
    join_path(child.path_text, parent.path_text, name_text);
    examine_folder(child.path_text, raw_name);
    if (!usable_path_length(child.path_text)) {
      not_scanned(child.path_text, name_text, Unscanned::kFolder, path_too_long_reason());
      return Ok();
    }

    Result<std::unique_ptr<WalkFolder>> opened = parent.folder->open_entry(raw_name.data());
    if (!opened) {
      not_scanned(child.path_text, name_text, Unscanned::kFolder, opened.error());
      return cancelled_check();
    }
    child.folder = std::move(*opened);
    child.tag_facts = folder_tag_facts_of_child(parent.tag_facts, name_text);
    list(child, name_text);
    ++depth_;
    if (depth_ > kOpenFolderLimit) frames_[depth_ - 1 - kOpenFolderLimit]->folder->release_handle();
    return Ok();
  }

  void record_file(Frame& folder, std::string_view raw_name, bool name_valid, std::string_view name_text,
                   std::optional<EntryStatus> status) {
    switch (file_skip_rule(raw_name)) {
      case FileSkip::kRecord:
        break;
      case FileSkip::kResourceFork:
        ++summary_.resource_fork_files_skipped;
        return;
      case FileSkip::kLeftOut:
        return;
    }
    // The rest of the file's record is made on the parse threads.
    WalkedFile& walked = walked_;
    join_path(walked.path, folder.path_text, name_text);
    if (!usable_path_length(walked.path)) {
      not_scanned(walked.path, name_text, Unscanned::kFile, path_too_long_reason());
      return;
    }
    if (!status) {
      Result<EntryStatus> stat = folder.folder->stat_entry(raw_name.data());
      status = stat ? *stat : EntryStatus{};  // unreadable metadata: size 0
    }
    walked.raw_name.assign(raw_name);
    walked.name_valid = name_valid;
    walked.size_bytes = status->size_bytes;
    walked.tag_facts = folder.tag_facts;
    ids_.next(walked.id);
    ++recorded_;
    checks_after_last_file_ = 0;
    parsed_.add(walked);
  }

  void count(const ScannedFile& file) {
    ++summary_.total_files;
    summary_.total_size_bytes += file.size_bytes;
    if (file.is_corrupt) ++summary_.corrupt_count;
    switch (file.media_type) {
      case MediaType::kKaraoke:
        ++summary_.karaoke_count;
        break;
      case MediaType::kMusicVideo:
        ++summary_.music_video_count;
        break;
      case MediaType::kAudio:
        ++summary_.audio_count;
        break;
      case MediaType::kVisual:
        ++summary_.visual_count;
        break;
      case MediaType::kOther:
        ++summary_.other_count;
        break;
    }
  }

  std::string_view path_;
  const WalkHooks& hooks_;
  WalkSummary summary_;
  // frames_[0 .. depth_) are the open folders, outermost first; deeper ones
  // are kept for reuse. Each frame stays where it is while the stack grows,
  // since the names of its listing are viewed during the walk.
  std::vector<std::unique_ptr<Frame>> frames_;
  std::size_t depth_ = 0;
  std::unordered_set<std::string> examined_with_replacement_;
  std::string name_text_storage_;
  AscendingUuidSource ids_;                   // ascending, so the rows append to the id index
  WalkedFile walked_;                         // reused for every file, so its strings keep their capacity
  std::uint64_t recorded_ = 0;                // files handed to the parse threads
  std::uint64_t checks_after_last_file_ = 0;  // cancellation tests since the last recorded file
  bool stopped_ = false;                      // cancelled while files were being handed on
  std::vector<FolderWarning> folder_warnings_;
  std::deque<std::pair<std::uint64_t, FolderWarning>> pending_folder_warnings_;  // with the files recorded before
  ParsePipeline parsed_;  // last: stopped before the rest of the walk goes
};

class CollectingFileSink final : public ScannedFileSink {
 public:
  explicit CollectingFileSink(std::vector<ScannedFile>& files) : files_(files) {}
  void add_file(const ScannedFile& file) override { files_.push_back(file); }

 private:
  std::vector<ScannedFile>& files_;
};

}  // namespace

Status check_walk_root(std::string_view path, WalkFileSystem& file_system) {
  if (path.find('\0') != std::string_view::npos) return Err("Path does not exist: {}", path);
  Result<EntryStatus> root = file_system.stat_path(std::string(path));
  if (!root) return Err("Path does not exist: {}", path);
  if (!root->is_directory) return Err("Path is not a directory: {}", path);
  return Ok();
}

Result<WalkSummary> walk_drive(std::string_view path, const WalkHooks& hooks) {
  if (Status root = check_walk_root(path, hooks.file_system); !root) return Err(std::move(root.error()));
  return Walk(path, hooks).run();
}

Result<ScanOutput> walk_drive(std::string_view path, ScanProgressSink& progress, const std::atomic<bool>& cancel) {
  RealWalkFileSystem file_system;
  ScanOutput output;
  CollectingFileSink files(output.files);
  Result<WalkSummary> summary = walk_drive(path, WalkHooks{file_system, files, progress, cancel});
  if (!summary) return Err(std::move(summary.error()));
  output.summary = std::move(*summary);
  return output;
}

}  // namespace velmaris::scanner
