// Storing one scan of 200,000 files through ScanWriter: one transaction, one
// prepared statement, the six indexes of the profile database. Reports the
// time per scan and rows per second, into a new database and into one that
// already holds an earlier scan of the same drive; the argument is the page
// cache of the connection in KiB (0: the engine's default of 2 MiB; the scan
// command gives its connection 16 MiB or more).
//
//   build/bench/scan_writer_bench

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/uuid.h"
#include "db/profile_db.h"
#include "db/scan_writer.h"

namespace velmaris::db {
namespace {

// Used for the reserve, the loop in make_files and the items count, so the items per second
// reported assumes every store writes all 200,000 rows.
constexpr int kFiles = 200'000;

// One synthetic file's text, built once by make_files before any timing, so that store times only
// the writing of rows and not the formatting of names.
struct FileStrings {
  std::string filename;
  std::string path;
  std::string extension;
  std::string media_type;
  std::optional<std::string> artist;
  std::optional<std::string> title;
  std::optional<std::string> brand;
  std::optional<std::string> content_tag;
  std::uint64_t size_bytes;
  bool is_corrupt;
};

// Names like a real library: karaoke zip/cdg pairs by brand and disc, music by
// artist, videos, over a few thousand folders.
std::vector<FileStrings> make_files() {
  const char* brands[] = {"SC", "SF", "ZM", "PH", "CB", "DK", "LG", "MM"};
  std::vector<FileStrings> files;
  files.reserve(kFiles);
  for (int i = 0; i < kFiles; ++i) {
    FileStrings file;
    // Splits the files by i % 10: kinds 0 to 5 are karaoke (60%), 6 to 8 audio (30%), 9 music
    // video (10%).
    const int kind = i % 10;
    // The products are taken in 64 bits because i * 104729 reaches about 2.09e10 at i = 199,999,
    // beyond a 32-bit int.
    const std::string artist = fmt::format("Artist {}", (std::int64_t{i} * 7919) % 4000);
    const std::string title = fmt::format("Song Title {}", (std::int64_t{i} * 104729) % 150000);
    if (kind < 6) {
      const char* brand = brands[i % 8];
      const char* extension = kind % 2 == 0 ? "zip" : "cdg";
      // Even kinds give zip and odd kinds cdg; for i = 21 (kind 1, brand "DK") this gives
      // "DK0001-01 - Artist 2299 - Song Title 99309.cdg" in "Disc 0".
      file.filename =
          fmt::format("{}{:04}-{:02} - {} - {}.{}", brand, (i / 20) % 9000, i % 20, artist, title, extension);
      file.path = fmt::format("/media/dj/GIG DRIVE/Karaoke/{}/Disc {}/{}", brand, i / 60, file.filename);
      file.extension = extension;
      file.media_type = "karaoke";
      file.brand = brand;
      // Only multiples of 50 get this tag, and they all have kind 0, so 4,000 karaoke files carry
      // it.
      if (i % 50 == 0) file.content_tag = "karaoke_video";
    } else if (kind < 9) {
      file.filename = fmt::format("{} - {}.mp3", artist, title);
      file.path = fmt::format("/media/dj/GIG DRIVE/Music/{}/{}", artist, file.filename);
      file.extension = "mp3";
      file.media_type = "audio";
      if (i % 40 == 0) file.content_tag = "dj_service";
    } else {
      file.filename = fmt::format("{} - {} (Official Video).mp4", artist, title);
      file.path = fmt::format("/media/dj/GIG DRIVE/Videos/{}", file.filename);
      file.extension = "mp4";
      file.media_type = "music_video";
      if (i % 30 == 0) file.content_tag = "promo_pack";
    }
    // Kind 3 files, a tenth of all, are stored with neither artist nor title.
    if (kind != 3) {
      file.artist = artist;
      file.title = title;
    }
    // Every size is distinct, from 3,000,000 up to 4,399,993 bytes.
    file.size_bytes = 3'000'000 + static_cast<std::uint64_t>(i) * 7;
    // This marks i = 0, 997, … 199,400 as corrupt: 201 files.
    file.is_corrupt = i % 997 == 0;
    files.push_back(std::move(file));
  }
  return files;
}

// Writes into whichever profile database open_profile_db finds for "GIG DRIVE", so BenchHome must
// set HOME first; any failure marks the benchmark skipped and returns early.
void store(const std::vector<FileStrings>& files, std::int64_t cache_kib, benchmark::State& state) {
  Result<Connection> db = open_profile_db("GIG DRIVE");
  if (!db) {
    state.SkipWithError(db.error().c_str());
    return;
  }
  if (cache_kib > 0) {
    // A negative cache_size is a size in KiB, so 16384 gives a 16 MiB page cache.
    if (auto cache = db->execute(fmt::format("PRAGMA cache_size = -{}", cache_kib)); !cache) {
      state.SkipWithError(cache.error().c_str());
      return;
    }
  }
  // A new scan id on every call, so the second store in BM_StoreSecondScanOfTheDrive is a scan of
  // its own beside the first.
  Result<ScanWriter> writer = ScanWriter::begin(*db, new_uuid_v4());
  if (!writer) {
    state.SkipWithError(writer.error().c_str());
    return;
  }
  // total_files and total_size_bytes are summed row by row below before commit.
  ScanRow scan{.drive_name = "GIG DRIVE", .drive_path = "/media/dj/GIG DRIVE"};
  for (const FileStrings& file : files) {
    ScanFileRow row{.filename = file.filename,
                    .path = file.path,
                    .extension = file.extension,
                    .size_bytes = file.size_bytes,
                    .media_type = file.media_type,
                    .artist = file.artist,
                    .title = file.title,
                    .brand = file.brand,
                    .is_corrupt = file.is_corrupt,
                    .content_tag = file.content_tag};
    if (auto added = writer->add_file(row); !added) {
      state.SkipWithError(added.error().c_str());
      return;
    }
    ++scan.total_files;
    scan.total_size_bytes += file.size_bytes;
  }
  if (auto committed = writer->commit(scan); !committed) state.SkipWithError(committed.error().c_str());
}

// A fresh HOME for each run, removed afterwards.
class BenchHome {
 public:
  BenchHome() {
    std::string pattern = (std::filesystem::temp_directory_path() / "velmaris-bench-XXXXXX").string();
    // mkdtemp fills in the XXXXXX in place; without a folder there is no HOME to write into, so
    // the run aborts.
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    path_ = pattern;
    ::setenv("HOME", path_.c_str(), 1);
  }
  ~BenchHome() {
    std::error_code ignored;
    // The error_code overload keeps remove_all from throwing out of the destructor.
    std::filesystem::remove_all(path_, ignored);
  }

 private:
  std::filesystem::path path_;
};

void BM_StoreScanIntoNewDatabase(benchmark::State& state) {
  const std::vector<FileStrings> files = make_files();
  for (auto _ : state) {
    state.PauseTiming();
    // Held in an optional so that reset can remove the folder while timing is paused, instead of
    // at the end of the iteration, where it would be timed.
    std::optional<BenchHome> home;
    home.emplace();
    state.ResumeTiming();
    store(files, state.range(0), state);
    state.PauseTiming();
    home.reset();
    state.ResumeTiming();
  }
  // Counts rows stored, so the reported rate is rows per second.
  state.SetItemsProcessed(state.iterations() * kFiles);
}
BENCHMARK(BM_StoreScanIntoNewDatabase)->Arg(0)->Arg(16384)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_StoreSecondScanOfTheDrive(benchmark::State& state) {
  const std::vector<FileStrings> files = make_files();
  for (auto _ : state) {
    state.PauseTiming();
    std::optional<BenchHome> home;
    home.emplace();
    // Stored while timing is paused, so the timed store below writes into a database that already
    // holds 200,000 rows and their indexes.
    store(files, state.range(0), state);  // the earlier scan, not timed
    state.ResumeTiming();
    store(files, state.range(0), state);
    state.PauseTiming();
    home.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kFiles);
}
BENCHMARK(BM_StoreSecondScanOfTheDrive)->Arg(0)->Arg(16384)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace velmaris::db
