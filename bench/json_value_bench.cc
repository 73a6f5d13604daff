// The JSON layer on a list of 100,000 file records, the size the dispatcher
// decodes: our SAX-built Value against nlohmann's own DOM parse, then the
// strict read into records and the compact write. Compare the ratios.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include "core/json/codec.h"
#include "core/json/record.h"

namespace velmaris::json {
namespace {

struct FileRow {
  std::string filename;
  std::string extension;
  std::uint64_t size_bytes = 0;
  std::string media_type;
  std::string path;
  std::optional<std::string> artist;
  double score = 0;
};
VELMARIS_RECORD(FileRow, filename, extension, size_bytes, media_type, path, artist, score);

// The immediately invoked lambda fills the list once, on the first call, and later benchmarks
// reuse it.
const std::vector<FileRow>& rows() {
  static const std::vector<FileRow> kRows = [] {
    std::vector<FileRow> list;
    for (int i = 0; i < 100000; ++i) {
      // Positional initialisation follows the struct's field order. Rows where i is divisible by 3
      // have no artist. score is i * 0.25 (for example i = 5 gives 1.25), and size_bytes is
      // 4000000 + i.
      list.push_back(FileRow{"Artist " + std::to_string(i) + " - Title.mp3", "mp3", 4000000u + i, "audio",
                             "/Volumes/Gig Drive/Music/Some Folder/Artist " + std::to_string(i) + " - Title.mp3",
                             i % 3 == 0 ? std::nullopt : std::optional<std::string>("Artist"), i * 0.25});
    }
    return list;
  }();
  return kRows;
}

const std::string& text() {
  static const std::string kText = write_compact(rows());
  return kText;
}

void BM_ParseValue(benchmark::State& state) {
  // Calling text() first builds the rows and their written text, so that cost stays out of the
  // first timed iteration.
  text();  // built outside the timing
  for (auto _ : state) benchmark::DoNotOptimize(parse(text()));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text().size()));
}
BENCHMARK(BM_ParseValue)->Unit(benchmark::kMillisecond);

void BM_NlohmannParse(benchmark::State& state) {
  // nlohmann::json stores objects in a std::map, so keys end up sorted. The ordered_json benchmark
  // below keeps text order for comparison.
  for (auto _ : state) benchmark::DoNotOptimize(nlohmann::json::parse(text()));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text().size()));
}
BENCHMARK(BM_NlohmannParse)->Unit(benchmark::kMillisecond);

void BM_NlohmannOrderedParse(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(nlohmann::ordered_json::parse(text()));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text().size()));
}
BENCHMARK(BM_NlohmannOrderedParse)->Unit(benchmark::kMillisecond);

void BM_ReadRecords(benchmark::State& state) {
  // Reads the text straight into FileRow records and requires each field to match its type.
  for (auto _ : state) benchmark::DoNotOptimize(read_text<std::vector<FileRow>>(text()));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text().size()));
}
BENCHMARK(BM_ReadRecords)->Unit(benchmark::kMillisecond);

void BM_WriteCompact(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(write_compact(rows()));
  // Reports the parsed text's length, which is the text this write produces.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text().size()));
}
BENCHMARK(BM_WriteCompact)->Unit(benchmark::kMillisecond);

void BM_NlohmannDump(benchmark::State& state) {
  // The document is parsed once, outside the timing, so only dump() is measured.
  const nlohmann::json document = nlohmann::json::parse(text());
  for (auto _ : state) benchmark::DoNotOptimize(document.dump());
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text().size()));
}
BENCHMARK(BM_NlohmannDump)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace velmaris::json
