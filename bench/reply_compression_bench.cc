// What compressing a large command answer costs velmaris-web, which serves
// 127.0.0.1 only: the scan_drive answer of 20,000 folder-name warnings
// (about 5.8 MB of JSON) compressed by brotli at qualities 1 to 4 and 11
// (httplib's own setting) and by gzip at level 1, beside the copy that sending
// it as it is costs. Each compressed size is reported as a counter; the time
// is the compression alone (decompressing in the browser comes on top).
//
//   build/bench/reply_compression_bench --benchmark_min_time=1

#include <benchmark/benchmark.h>
#include <brotli/encode.h>
#include <fmt/format.h>
#include <zlib.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "core/json/codec.h"
#include "scanner/scan/scan_drive.h"

namespace velmaris {
namespace {

const std::string& answer() {
  static const std::string text = [] {
    ScanResult result;
    result.drive_name = "KARAOKE MASTER";
    result.drive_path = "/media/dj/KARAOKE MASTER";
    for (int i = 0; i < 20'000; ++i) {
      const std::string name = fmt::format("Karaoke  Pack {:05} - Sunfly Hits Volume {} Mix", i, 2000 + i % 25);
      result.folder_warnings.push_back({
          .path = fmt::format("{}/Karaoke/Packs/{}", result.drive_path, name),
          .folder_name = name,
          .issue = FolderIssue::kDoubleSpace,
          .description = fmt::format("Folder '{}' contains double spaces", name),
      });
    }
    return json::write_compact(result);
  }();
  return text;
}

void BM_Identity(benchmark::State& state) {
  const std::string& text = answer();
  std::string sent(text.size(), '\0');
  for (auto _ : state) {
    std::memcpy(sent.data(), text.data(), text.size());
    benchmark::DoNotOptimize(sent.data());
  }
  state.counters["bytes"] = static_cast<double>(text.size());
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_Identity)->Unit(benchmark::kMillisecond);

void BM_Brotli(benchmark::State& state) {
  const std::string& text = answer();
  std::vector<std::uint8_t> out(BrotliEncoderMaxCompressedSize(text.size()));
  std::size_t size = 0;
  for (auto _ : state) {
    size = out.size();
    if (!BrotliEncoderCompress(static_cast<int>(state.range(0)), BROTLI_DEFAULT_WINDOW, BROTLI_MODE_TEXT, text.size(),
                               reinterpret_cast<const std::uint8_t*>(text.data()), &size, out.data())) {
      state.SkipWithError("brotli failed");
      return;
    }
  }
  state.counters["bytes"] = static_cast<double>(size);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_Brotli)->Arg(1)->Arg(2)->Arg(3)->Arg(4)->Arg(11)->Unit(benchmark::kMillisecond);

void BM_GzipLevel1(benchmark::State& state) {
  const std::string& text = answer();
  std::vector<Bytef> out(compressBound(text.size()) + 32);
  std::size_t size = 0;
  for (auto _ : state) {
    z_stream stream{};
    // 16 + 15 window bits: a gzip stream, as Content-Encoding: gzip wants.
    deflateInit2(&stream, 1, Z_DEFLATED, 16 + 15, 8, Z_DEFAULT_STRATEGY);
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    stream.avail_in = static_cast<uInt>(text.size());
    stream.next_out = out.data();
    stream.avail_out = static_cast<uInt>(out.size());
    if (deflate(&stream, Z_FINISH) != Z_STREAM_END) {
      deflateEnd(&stream);
      state.SkipWithError("gzip failed");
      return;
    }
    size = stream.total_out;
    deflateEnd(&stream);
  }
  state.counters["bytes"] = static_cast<double>(size);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_GzipLevel1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace velmaris
