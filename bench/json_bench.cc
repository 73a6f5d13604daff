// Argument decoding and result writing on a list of 100,000 file records,
// beside nlohmann's own parse and dump of the same text in the same run.
//
//   build/json_bench --benchmark_min_time=2

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "core/json/codec.h"
#include "core/json/record.h"
#include "ipc/catalogue.h"
#include "ipc/registry.h"

namespace velmaris {

// Each field is listed again in VELMARIS_RECORD below, which lets json::write_compact write this
// record and lets the bench_files command decode it. The three optional fields are either all set
// or all empty.
struct BenchFile {
  std::string filename;
  std::string path;
  std::string extension;
  std::uint64_t size_bytes;
  std::string media_type;
  std::optional<std::string> artist;
  std::optional<std::string> title;
  std::optional<std::string> brand;
  bool is_corrupt;
};
// The field list must name every member that should appear in the JSON text. A member left out
// here would drop out of arguments_text and out of the decoded records.
VELMARIS_RECORD(BenchFile, filename, path, extension, size_bytes, media_type, artist, title, brand, is_corrupt);

namespace ipc::command {
// Declares the bench_files command with a single argument named files, a list of BenchFile.
// arguments_text wraps the list under that same key, so the two names must match.
VELMARIS_DEFINE_COMMAND_ROW(bench_files, kBlocking, (ListOf<BenchFile>, files))
}

namespace {

constexpr int kFiles = 100'000;

std::vector<BenchFile> make_files() {
  std::vector<BenchFile> files;
  files.reserve(kFiles);
  for (int i = 0; i < kFiles; ++i) {
    // Records where i is divisible by 3 carry no artist, title or brand, so nulls mix with
    // strings. That gives 33,334 such records out of 100,000 (i = 0, 3, … 99999). is_corrupt is
    // set for 1,031 records (i = 0, 97, … 99910).
    const bool parsed = i % 3 != 0;
    files.push_back(BenchFile{
        .filename = fmt::format("SC{:04} - Artist {} - Song Title {}.mp4", i % 9000, i % 700, i),
        .path = fmt::format("/media/dj/GIG DRIVE/Karaoke/Sound Choice/Disc {}/SC{:04} - Artist {} - Song Title {}.mp4",
                            i / 20, i % 9000, i % 700, i),
        .extension = "mp4",
        .size_bytes = 1'000'000ull + static_cast<std::uint64_t>(i) * 7919,
        .media_type = "karaoke",
        .artist = parsed ? std::optional<std::string>(fmt::format("Artist {}", i % 700)) : std::nullopt,
        .title = parsed ? std::optional<std::string>(fmt::format("Song Title {}", i)) : std::nullopt,
        .brand = parsed ? std::optional<std::string>("SC") : std::nullopt,
        .is_corrupt = i % 97 == 0,
    });
  }
  return files;
}

// The function-local static builds the list once, on the first call, and every benchmark then
// shares it.
const std::vector<BenchFile>& files() {
  static const std::vector<BenchFile> kFilesData = make_files();
  return kFilesData;
}

const std::string& arguments_text() {
  // Wrapping the list as {"files":…} gives the argument object that bench_files decodes. The
  // wrapper adds 10 bytes to the written list.
  static const std::string kText = "{\"files\":" + json::write_compact(files()) + "}";
  return kText;
}

// Runs the full invoke path: the registry decodes the arguments text into records, then writes the
// handler's result. That result is only a count, so nearly all the time goes to decoding.
void BM_DecodeArguments(benchmark::State& state) {
  ipc::Registry registry;
  registry.bind<ipc::command::bench_files>([](const std::vector<BenchFile>& decoded) -> Result<std::size_t> {
    return decoded.size();
  });
  const ipc::BoundCommand* command = registry.find("bench_files");
  ipc::NullEventSink events;
  ipc::CommandContext context{events};
  const ipc::IpcArgs args = ipc::JsonArgs{arguments_text()};
  for (auto _ : state) {
    Result<std::string> answer = command->invoke(args, context);
    // A failed decode marks the benchmark skipped instead of timing error paths.
    if (!answer) state.SkipWithError(answer.error().c_str());
    benchmark::DoNotOptimize(answer);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(arguments_text().size()));
}
BENCHMARK(BM_DecodeArguments)->Unit(benchmark::kMillisecond);

void BM_NlohmannParse(benchmark::State& state) {
  for (auto _ : state) {
    // ordered_json keeps object keys in text order, like the record codec does.
    nlohmann::ordered_json parsed = nlohmann::ordered_json::parse(arguments_text());
    benchmark::DoNotOptimize(parsed);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(arguments_text().size()));
}
BENCHMARK(BM_NlohmannParse)->Unit(benchmark::kMillisecond);

void BM_WriteCompact(benchmark::State& state) {
  for (auto _ : state) {
    std::string text = json::write_compact(files());
    benchmark::DoNotOptimize(text);
  }
  // Uses the arguments text length, 10 bytes more than the written list, so the throughput lines
  // up with the parse benchmarks.
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(arguments_text().size()));
}
BENCHMARK(BM_WriteCompact)->Unit(benchmark::kMillisecond);

void BM_NlohmannDump(benchmark::State& state) {
  // Parsing happens once, outside the loop. Only the files member is dumped, matching what
  // write_compact produces.
  const nlohmann::ordered_json parsed = nlohmann::ordered_json::parse(arguments_text());
  for (auto _ : state) {
    std::string text = parsed["files"].dump();
    benchmark::DoNotOptimize(text);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(arguments_text().size()));
}
BENCHMARK(BM_NlohmannDump)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace velmaris
