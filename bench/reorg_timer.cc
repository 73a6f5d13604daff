// Times the reorganisation commands, for bench/reorg_bench.py.
//
//   reorg_timer fill DRIVE ROWS      stores a scan "bench" of ROWS synthetic
//                                    rows (paths shaped as make_library.py
//                                    lays them) in DRIVE's profile database
//   reorg_timer plan DRIVE           generate_reorg_plan, then simulate_reorg
//                                    of its plan
//   reorg_timer generate_command DRIVE OUT
//                                    generate_reorg_plan through its IPC
//                                    handler, as the page calls it (the plan
//                                    written as JSON, into OUT)
//   reorg_timer simulate_command PLAN
//                                    simulate_reorg through its handler on
//                                    the plan JSON in the file PLAN
//   reorg_timer execute TREE         one phase moving every file below TREE's
//                                    subfolders into TREE/Audio Music
//   reorg_timer flatten TREE         flatten_folder of TREE
//
// HOME should be a scratch folder (the profile databases go there). Prints
// one line per timed step: "<step> seconds=<s> [cpu_seconds=<s>]
// peak_rss_kb=<k> ...".

#include <fmt/format.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include "commands/all_commands.h"
#include "core/fs/posix_file_system.h"
#include "db/profile_db.h"
#include "db/scan_writer.h"
#include "ipc/command_context.h"
#include "ipc/event_sink.h"
#include "ipc/registry.h"
#include "organize/reorg/flatten.h"
#include "organize/reorg/reorg_execution.h"
#include "organize/reorg/reorg_planning.h"
#include "process_memory.h"

namespace {

using namespace velmaris;
using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// User and system time of the process so far: steadier than the wall clock
// on a loaded machine.
double cpu_seconds() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  const auto seconds = [](const timeval& time) { return static_cast<double>(time.tv_sec) + time.tv_usec / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

int fill(const std::string& drive, long rows) {
  auto database = db::open_profile_db(drive);
  if (!database) return fmt::print(stderr, "{}\n", database.error()), 1;
  auto writer = db::ScanWriter::begin(*database, "bench");
  if (!writer) return fmt::print(stderr, "{}\n", writer.error()), 1;
  const char* types[] = {"audio", "music_video", "karaoke", "audio", "other"};
  const char* tags[] = {nullptr, "dj_service", "karaoke_video", nullptr, "promo_pack", nullptr, nullptr};
  const char* tops[] = {"Music", "Videos", "Karaoke", "DJ Pool", "Audio Music", "Downloads"};
  for (long i = 0; i < rows; ++i) {
    const std::string name = fmt::format("Artist {} - Title {}.mp3", i % 9973, i % 50021);
    const std::string path = fmt::format("/media/bench/{}/Genre {}/Artist {}/{}", tops[i % 6], i % 10, i % 997, name);
    db::ScanFileRow row;
    row.filename = name;
    row.path = path;
    row.extension = "mp3";
    row.size_bytes = 1'000'000 + (i % 7) * 1000;
    row.media_type = types[i % 5];
    if (const char* tag = tags[i % 7]) row.content_tag = tag;
    if (auto added = writer->add_file(row); !added) return fmt::print(stderr, "{}\n", added.error()), 1;
  }
  db::ScanRow scan;
  scan.drive_name = drive;
  scan.drive_path = "/media/bench";
  scan.total_files = static_cast<std::uint64_t>(rows);
  if (auto done = writer->commit(scan); !done) return fmt::print(stderr, "{}\n", done.error()), 1;
  return 0;
}

int plan(const std::string& drive) {
  bench::reset_peak();
  auto start = Clock::now();
  double cpu = cpu_seconds();
  auto made = organize::generate_reorg_plan(fs::PosixFileSystem::instance(), "bench", drive, {});
  if (!made) return fmt::print(stderr, "{}\n", made.error()), 1;
  fmt::print("generate seconds={:.3f} cpu_seconds={:.3f} peak_rss_kb={} moves={}\n", seconds_since(start),
             cpu_seconds() - cpu, bench::status_kb("VmHWM:"), made->summary.total_files_to_move);
  bench::reset_peak();
  start = Clock::now();
  cpu = cpu_seconds();
  const ReorgSimulation simulation = organize::simulate_reorg(*made);
  fmt::print("simulate seconds={:.6f} cpu_seconds={:.6f} peak_rss_kb={} collisions={}\n", seconds_since(start),
             cpu_seconds() - cpu, bench::status_kb("VmHWM:"), simulation.collisions);
  return 0;
}

// Runs one command's handler as the page calls it; prints "<mode>
// seconds=… cpu_seconds=… peak_rss_kb=… bytes=…". Each command runs in a
// process of its own, so that what an earlier step left on the heap does not
// spare it page faults.
Result<std::string> call(std::string_view mode, std::string_view command, std::string args) {
  ipc::Registry registry;
  commands::register_all_commands(registry);
  ipc::NullEventSink events;
  const ipc::CommandContext context{events};
  const ipc::BoundCommand* bound = registry.find(command);
  if (bound == nullptr) return Err("no command {}", command);
  bench::reset_peak();
  const auto started = Clock::now();
  const double cpu_before = cpu_seconds();
  Result<std::string> answer = bound->invoke(ipc::JsonArgs{std::move(args)}, context);
  if (answer) {
    fmt::print("{} seconds={:.3f} cpu_seconds={:.3f} peak_rss_kb={} bytes={}\n", mode, seconds_since(started),
               cpu_seconds() - cpu_before, bench::status_kb("VmHWM:"), answer->size());
  }
  return answer;
}

// generate_reorg_plan through its handler; the answer (the plan's JSON) is
// written to `out` for simulate_command.
int generate_command(const std::string& drive, const std::string& out) {
  Result<std::string> plan_json =
      call("generate_command", "generate_reorg_plan",
           fmt::format(R"({{"scanId":"bench","driveName":"{}","excludedFolders":[]}})", drive));
  if (!plan_json) return fmt::print(stderr, "{}\n", plan_json.error()), 1;
  std::ofstream(out, std::ios::binary) << *plan_json;
  return 0;
}

// simulate_reorg through its handler, on the plan's JSON in `plan_file`.
int simulate_command(const std::string& plan_file) {
  std::ifstream in(plan_file, std::ios::binary);
  std::string args = R"({"plan":)" + std::string(std::istreambuf_iterator<char>(in), {}) + "}";
  Result<std::string> simulated = call("simulate_command", "simulate_reorg", std::move(args));
  if (!simulated) return fmt::print(stderr, "{}\n", simulated.error()), 1;
  return 0;
}

int execute(const std::filesystem::path& tree) {
  ReorgPlan plan;
  plan.drive_path = tree.string();
  ReorgPhase phase;
  phase.name = "Consolidate Audio Music";
  for (auto it = std::filesystem::recursive_directory_iterator(tree); it != decltype(it)(); ++it) {
    if (it.depth() >= 1 && it->is_regular_file()) {
      phase.moves.push_back(PlannedMove{it->path().string(), (tree / "Audio Music").string(),
                                        it->path().filename().string(), 1, false, CollisionAction::kNone});
    }
  }
  phase.file_count = phase.moves.size();
  plan.phases.push_back(std::move(phase));
  bench::reset_peak();
  const auto start = Clock::now();
  auto result = organize::execute_reorg_phase(fs::PosixFileSystem::instance(), plan, 0);
  if (!result) return fmt::print(stderr, "{}\n", result.error()), 1;
  fmt::print("execute seconds={:.3f} peak_rss_kb={} moved={} failed={}\n", seconds_since(start),
             bench::status_kb("VmHWM:"), result->moved, result->failed);
  return 0;
}

int flatten(const std::string& tree) {
  bench::reset_peak();
  const auto start = Clock::now();
  auto result = organize::flatten_folder(fs::PosixFileSystem::instance(), tree);
  if (!result) return fmt::print(stderr, "{}\n", result.error()), 1;
  fmt::print("flatten seconds={:.3f} peak_rss_kb={} moved={} dirs_removed={}\n", seconds_since(start),
             bench::status_kb("VmHWM:"), result->files_moved, result->dirs_removed);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string_view mode = argc >= 3 ? argv[1] : "";
  if (mode == "fill" && argc == 4) return fill(argv[2], std::stol(argv[3]));
  if (mode == "plan" && argc == 3) return plan(argv[2]);
  if (mode == "generate_command" && argc == 4) return generate_command(argv[2], argv[3]);
  if (mode == "simulate_command" && argc == 3) return simulate_command(argv[2]);
  if (mode == "execute" && argc == 3) return execute(argv[2]);
  if (mode == "flatten" && argc == 3) return flatten(argv[2]);
  fmt::print(stderr,
             "usage: reorg_timer fill DRIVE ROWS | plan DRIVE | generate_command DRIVE OUT | simulate_command PLAN"
             " | execute TREE | flatten TREE\n");
  return 2;
}
