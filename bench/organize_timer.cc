// Times the AppleDouble walk of the organisation analysis on its own, for
// bench/organize_bench.py (the analysis and the breakdown are timed through
// their handlers by comparison_timer's `call`).
//
//   organize_timer walk TREE
//
// prints one line: "seconds=<s> files=<n> bytes=<n> folders=<n>".

#include <fmt/format.h>

#include <chrono>
#include <string_view>

#include "core/fs/posix_file_system.h"
#include "organize/analysis/metadata_junk.h"

int main(int argc, char** argv) {
  using namespace velmaris;
  if (argc != 3 || std::string_view(argv[1]) != "walk") {
    fmt::print(stderr, "usage: organize_timer walk TREE\n");
    return 2;
  }
  const auto started = std::chrono::steady_clock::now();
  const MetadataJunk junk = organize::find_metadata_junk(fs::PosixFileSystem::instance(), argv[2]);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  fmt::print("seconds={:.3f} files={} bytes={} folders={}\n", seconds, junk.total_files, junk.total_bytes,
             junk.by_folder.size());
  return 0;
}
