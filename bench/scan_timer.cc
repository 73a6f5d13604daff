// Times one phase of a scan over a tree, for bench/scan_bench.py, which runs
// each phase in a fresh process and compares it with find(1) on the same tree.
//
//   scan_timer TREE traverse   list every folder and stat every other entry
//                              (the walk's file-system work alone)
//   scan_timer TREE walk       walk_drive into the packed buffer: traversal,
//                              classification, name parsing, tags, warnings
//   scan_timer TREE scan       scan_drive end to end into the profile
//                              database under $HOME/.velmaris
//   scan_timer TREE stream     for comparison only: the same walk and writes,
//                              but the rows go to the database on a second
//                              thread while the walk runs (what scan_drive
//                              does not do: it would hold the drive's
//                              database locked for the whole walk)
//
// Prints one line: "<mode> files=<n> seconds=<s> idle_rss_kb=<k> peak_rss_kb=<k>",
// idle being the process before it starts the work.

#include <fmt/format.h>
#include <sys/resource.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <fstream>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

#include "core/uuid.h"
#include "db/profile_db.h"
#include "db/scan_writer.h"
#include "scanner/scan/scan_drive.h"
#include "scanner/scan/scanned_file_buffer.h"
#include "scanner/walker/real_walk_file_system.h"
#include "scanner/walker/walk_drive.h"

namespace {

using namespace velmaris;
using namespace velmaris::scanner;

long resident_kb() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.starts_with("VmRSS:")) return std::stol(line.substr(6));
  }
  return 0;
}

long peak_kb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

std::uint64_t traverse(WalkFolder& folder, FolderListing& listing) {
  listing.clear();
  if (!folder.list(listing)) return 0;
  FolderListing children = listing;
  std::uint64_t files = 0;
  for (std::size_t i = 0; i < children.size(); ++i) {
    const char* name = children.name(i).data();
    ListedType type = children.type(i);
    if (type == ListedType::kUnknown) {
      Result<EntryStatus> status = folder.stat_entry(name);
      if (!status) continue;
      type = status->is_directory ? ListedType::kDirectory : ListedType::kOther;
    }
    if (type == ListedType::kDirectory) {
      Result<std::unique_ptr<WalkFolder>> child = folder.open_entry(name);
      if (child) files += traverse(**child, listing);
    } else {
      (void)folder.stat_entry(name);
      ++files;
    }
  }
  return files;
}

// Batches of walked files handed to a writer thread.
class StreamingSink final : public ScannedFileSink {
 public:
  static constexpr std::size_t kBatch = 2048;

  explicit StreamingSink(db::ScanWriter& writer) : writer_(writer), thread_([this] { write_loop(); }) {
    batch_ = std::make_unique<ScannedFileBuffer>();
  }
  ~StreamingSink() { finish(); }

  void add_file(const ScannedFile& file) override {
    batch_->add_file(file);
    if (batch_->size() == kBatch) hand_over();
  }

  void finish() {
    if (!thread_.joinable()) return;
    hand_over();
    {
      std::lock_guard lock(mutex_);
      done_ = true;
    }
    wakeup_.notify_all();
    thread_.join();
  }

 private:
  void hand_over() {
    std::unique_lock lock(mutex_);
    queue_.push_back(std::move(batch_));
    wakeup_.notify_all();
    batch_ = std::make_unique<ScannedFileBuffer>();
  }

  void write_loop() {
    while (true) {
      std::unique_ptr<ScannedFileBuffer> batch;
      {
        std::unique_lock lock(mutex_);
        wakeup_.wait(lock, [&] { return done_ || !queue_.empty(); });
        if (queue_.empty()) return;
        batch = std::move(queue_.front());
        queue_.pop_front();
      }
      (void)batch->for_each([&](const BufferedFile& file) {
        return writer_.add_file(db::ScanFileRow{
            file.id, file.filename, file.path, file.extension, file.size_bytes, media_type_text(file.media_type),
            file.artist, file.title, file.brand, file.is_corrupt,
            file.content_tag ? std::optional<std::string_view>(content_tag_text(*file.content_tag)) : std::nullopt});
      });
    }
  }

  db::ScanWriter& writer_;
  std::unique_ptr<ScannedFileBuffer> batch_;
  std::mutex mutex_;
  std::condition_variable wakeup_;
  std::deque<std::unique_ptr<ScannedFileBuffer>> queue_;
  bool done_ = false;
  std::thread thread_;
};

std::uint64_t stream(const std::string& tree, WalkFileSystem& file_system, ScanProgressSink& progress,
                     std::atomic<bool>& cancel) {
  Result<db::Connection> db = db::open_profile_db("stream");
  if (!db) return 0;
  (void)db->execute("PRAGMA cache_size = -16384");
  Result<db::ScanWriter> writer = db::ScanWriter::begin(*db, new_uuid_v4());
  if (!writer) return 0;
  StreamingSink sink(*writer);
  Result<WalkSummary> summary = walk_drive(tree, WalkHooks{file_system, sink, progress, cancel});
  sink.finish();
  if (!summary) return 0;
  if (!writer->commit(db::ScanRow{summary->drive_name, summary->drive_path, summary->total_files})) return 0;
  return summary->total_files;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    fmt::print(stderr, "usage: scan_timer TREE traverse|walk|scan|stream\n");
    return 2;
  }
  const std::string tree = argv[1];
  const std::string_view mode = argv[2];
  RealWalkFileSystem file_system;
  NullScanProgressSink progress;
  std::atomic<bool> cancel{false};
  const long idle = resident_kb();
  const auto started = std::chrono::steady_clock::now();

  std::uint64_t files = 0;
  if (mode == "traverse") {
    Result<std::unique_ptr<WalkFolder>> root = file_system.open_folder(tree);
    FolderListing listing;
    if (root) files = traverse(**root, listing);
  } else if (mode == "walk") {
    ScannedFileBuffer buffer;
    Result<WalkSummary> summary = walk_drive(tree, WalkHooks{file_system, buffer, progress, cancel});
    if (!summary) {
      fmt::print(stderr, "{}\n", summary.error());
      return 1;
    }
    files = summary->total_files;
  } else if (mode == "scan") {
    Result<ScanResult> result = scan_drive(tree, ScanDriveHooks{file_system, progress, cancel});
    if (!result) {
      fmt::print(stderr, "{}\n", result.error());
      return 1;
    }
    files = result->total_files;
  } else if (mode == "stream") {
    files = stream(tree, file_system, progress, cancel);
  } else {
    fmt::print(stderr, "unknown mode {}\n", mode);
    return 2;
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  fmt::print("{} files={} seconds={:.3f} idle_rss_kb={} peak_rss_kb={}\n", mode, files, seconds, idle, peak_kb());
  return 0;
}
