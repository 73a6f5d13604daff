// search_all_profiles over five profile databases of 200,000 files each (the
// schema with its indexes; names shaped like a DJ library). The LIKE pattern
// begins with a wildcard, so no index helps:
//   - a query that matches few rows (or none) reads every row of every
//     database: the worst case;
//   - a query that matches many rows stops at 50 hits in the first database
//     and at 100 in the second.
//
//   build/bench/profile_search_bench

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "db/profile_db.h"
#include "db/sqlite_connection.h"
#include "profiles/profile_search.h"

namespace velmaris::profiles {
namespace {

constexpr int kDatabases = 5;
constexpr int kFilesPerDatabase = 200'000;

// One database of kFilesPerDatabase rows in one scan, made by SQL alone.
void make_database(const std::filesystem::path& file, int number) {
  Result<db::Connection> database = db::Connection::open(file);
  if (!database) throw std::runtime_error(database.error());
  const std::string drive = fmt::format("GIG DRIVE {}", number);
  const std::string sql = fmt::format(
      "PRAGMA cache_size = -65536;"
      "{schema}"
      "BEGIN;"
      "INSERT INTO scans (id, drive_name, drive_path, total_files, total_size_bytes, karaoke_count,"
      " music_video_count, audio_count, visual_count, other_count, corrupt_count, scan_duration_ms)"
      " VALUES ('scan-{number}', '{drive}', '/media/{drive}', {files}, 0, 0, 0, {files}, 0, 0, 0, 0);"
      "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < {last})"
      " INSERT INTO media_files (id, scan_id, filename, path, extension, size_bytes, media_type, artist, title,"
      " brand)"
      " SELECT printf('{number}-%d', i), 'scan-{number}',"
      "  printf('SC%04d-%02d - Artist %d - Song Title %d.zip', (i / 20) % 9000, i % 20, (i * 7919) % 4000,"
      "   (i * 104729) % 150000),"
      "  printf('/media/{drive}/Karaoke/SC/Disc %d/SC%04d-%02d.zip', i / 60, (i / 20) % 9000, i % 20),"
      "  'zip', 3000000 + i * 7, 'karaoke',"
      "  printf('Artist %d', (i * 7919) % 4000), printf('Song Title %d', (i * 104729) % 150000), 'SC'"
      " FROM n;"
      "COMMIT;",
      fmt::arg("schema", db::kProfileSchema), fmt::arg("number", number), fmt::arg("drive", drive),
      fmt::arg("files", kFilesPerDatabase), fmt::arg("last", kFilesPerDatabase - 1));
  if (Status made = database->execute_batch(sql); !made) throw std::runtime_error(made.error());
}

// The five databases, made once for every benchmark of the run and removed
// at exit.
class Profiles {
 public:
  Profiles() {
    std::string pattern = (std::filesystem::temp_directory_path() / "velmaris-search-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    folder_ = pattern;
    for (int i = 1; i <= kDatabases; ++i) make_database(folder_ / fmt::format("GIG_DRIVE_{}.db", i), i);
  }
  ~Profiles() {
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }
  const std::filesystem::path& folder() const { return folder_; }

 private:
  std::filesystem::path folder_;
};

const Profiles& profiles() {
  static const Profiles made;
  return made;
}

void search(benchmark::State& state, const std::string& query) {
  const std::filesystem::path& folder = profiles().folder();
  std::size_t hits = 0;
  for (auto _ : state) {
    Result<std::vector<ProfileSearchHit>> found = search_all_profiles(folder, query);
    if (!found) {
      state.SkipWithError(found.error().c_str());
      return;
    }
    hits = found->size();
    benchmark::DoNotOptimize(found);
  }
  state.counters["hits"] = static_cast<double>(hits);
}

// One or two rows of each database match: every row of every database is read.
void BM_SearchFewMatches(benchmark::State& state) { search(state, "Song Title 149999"); }
BENCHMARK(BM_SearchFewMatches)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SearchNoMatch(benchmark::State& state) { search(state, "no such song"); }
BENCHMARK(BM_SearchNoMatch)->Unit(benchmark::kMillisecond)->UseRealTime();

// Every row matches: 50 from the first database, 50 from the second.
void BM_SearchManyMatches(benchmark::State& state) { search(state, "artist"); }
BENCHMARK(BM_SearchManyMatches)->Unit(benchmark::kMillisecond)->UseRealTime();

// About one row in 36 matches ("Artist 12", "Artist 120".."Artist 129",
// "Artist 1200".."Artist 1299"): each of the first two databases is read
// until its 50th hit.
void BM_SearchSomeMatches(benchmark::State& state) { search(state, "Artist 12"); }
BENCHMARK(BM_SearchSomeMatches)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace velmaris::profiles
