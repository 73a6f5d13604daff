// Times the comparison commands through their handlers, for
// bench/comparison_bench.py, which runs each step in a fresh process with
// HOME pointing at a bench folder.
//
//   comparison_timer prepare DRIVE SCAN_ID DRIVE_PATH
//       stores a scan of DRIVE from standard input: one file per line,
//       "path<TAB>size" (name and extension taken from the path)
//   comparison_timer call COMMAND ARGS_JSON
//       runs the command's handler once (arguments decoded, result written
//       as the page receives it)
//
// `call` prints one line: "seconds=<s> cpu_seconds=<s> idle_rss_kb=<k>
// peak_rss_kb=<k> bytes=<length of the answer>" (cpu: user and system time of
// the call; idle: the process just before it), and then the answer's first
// 400 bytes on a line of its own.

#include <fmt/format.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>
#include <string_view>

#include "commands/all_commands.h"
#include "db/profile_db.h"
#include "db/scan_writer.h"
#include "ipc/command_context.h"
#include "ipc/event_sink.h"
#include "ipc/registry.h"
#include "process_memory.h"

namespace {

using namespace velmaris;
using bench::reset_peak;
using bench::status_kb;

// User and system time of the process so far, in seconds.
double cpu_seconds() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  const auto seconds = [](const timeval& time) { return static_cast<double>(time.tv_sec) + time.tv_usec / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

std::string_view media_type_of(std::string_view extension) {
  if (extension == "cdg" || extension == "zip") return "karaoke";
  if (extension == "mp4" || extension == "mkv" || extension == "avi" || extension == "mov") return "music_video";
  if (extension == "mp3") return "audio";
  if (extension == "jpg") return "visual";
  return "other";
}

int prepare(const std::string& drive, const std::string& scan_id, const std::string& drive_path) {
  Result<db::Connection> db = db::open_profile_db(drive);
  if (!db) return fmt::print(stderr, "{}\n", db.error()), 1;
  (void)db->execute("PRAGMA cache_size = -65536");
  Result<db::ScanWriter> writer = db::ScanWriter::begin(*db, scan_id);
  if (!writer) return fmt::print(stderr, "{}\n", writer.error()), 1;
  db::ScanRow scan{.drive_name = drive, .drive_path = drive_path};
  std::string line;
  while (std::getline(std::cin, line)) {
    const std::size_t tab = line.rfind('\t');
    const std::string path = line.substr(0, tab);
    const std::uint64_t size = std::stoull(line.substr(tab + 1));
    const std::string filename = path.substr(path.rfind('/') + 1);
    const std::size_t dot = filename.rfind('.');
    const std::string extension = dot == std::string::npos ? "" : filename.substr(dot + 1);
    const db::ScanFileRow row{.filename = filename,
                              .path = path,
                              .extension = extension,
                              .size_bytes = size,
                              .media_type = media_type_of(extension)};
    if (auto added = writer->add_file(row); !added) return fmt::print(stderr, "{}\n", added.error()), 1;
    ++scan.total_files;
    scan.total_size_bytes += size;
  }
  if (auto committed = writer->commit(scan); !committed) return fmt::print(stderr, "{}\n", committed.error()), 1;
  return 0;
}

int call(std::string_view command, std::string args) {
  ipc::Registry registry;
  commands::register_all_commands(registry);
  const ipc::BoundCommand* bound = registry.find(command);
  if (bound == nullptr) return fmt::print(stderr, "no command {}\n", command), 1;
  ipc::NullEventSink events;
  const ipc::CommandContext context{events};

  reset_peak();
  const long idle = status_kb("VmRSS:");
  const double cpu_before = cpu_seconds();
  const auto started = std::chrono::steady_clock::now();
  Result<std::string> answer = bound->invoke(ipc::JsonArgs{std::move(args)}, context);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  const double cpu = cpu_seconds() - cpu_before;
  if (!answer) return fmt::print(stderr, "{}\n", answer.error()), 1;
  fmt::print("seconds={:.3f} cpu_seconds={:.3f} idle_rss_kb={} peak_rss_kb={} bytes={}\n{}\n", seconds, cpu, idle,
             status_kb("VmHWM:"), answer->size(), answer->substr(0, 400));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string_view mode = argc > 1 ? argv[1] : "";
  if (mode == "prepare" && argc == 5) return prepare(argv[2], argv[3], argv[4]);
  if (mode == "call" && argc == 4) return call(argv[2], argv[3]);
  fmt::print(stderr, "usage: comparison_timer prepare DRIVE SCAN_ID DRIVE_PATH < files | call COMMAND ARGS_JSON\n");
  return 2;
}
