// Times the gig checks on a profile database that bench/gig_bench.py wrote,
// each run in a fresh process with HOME pointing at the bench's data folder.
//
//   gig_timer create DRIVE              makes the drive's empty profile database
//   gig_timer songs                     prints "title<TAB>artist" of every built-in song
//   gig_timer titles LIST               prints the lower-cased titles of one list
//   gig_timer match DRIVE SCAN LIST     the title and artist matching alone, over
//                                       names read into memory first (untimed)
//   gig_timer coverage DRIVE SCAN LIST  check_missing_songs
//   gig_timer shopping DRIVE SCAN       export_shopping_list of all nine types
//   gig_timer ready DRIVE SCAN          check_gig_ready
//   gig_timer brands DRIVE SCAN         analyze_brand_health
//
// A timed mode prints one line: "<mode> seconds=<s> idle_rss_kb=<k>
// peak_rss_kb=<k> count=<n>", idle being the process just before the work
// and the peak counted from there; count is what the work found (songs
// found, shopping items, the score, brands).

#include <fmt/format.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/clock.h"
#include "core/text/unicode.h"
#include "db/profile_db.h"
#include "db/sqlite_statement.h"
#include "gigs/brand_health.h"
#include "gigs/gig_readiness.h"
#include "gigs/shopping_list.h"
#include "gigs/song_coverage.h"
#include "gigs/song_lists.h"
#include "gigs/song_matcher.h"
#include "process_memory.h"

using namespace velmaris;
using bench::reset_peak;
using bench::status_kb;

namespace {

int fail(const std::string& why) {
  fmt::print(stderr, "{}\n", why);
  return 1;
}

// Runs `work` (which returns its count, or an error) and prints the line.
int timed(std::string_view mode, const std::function<Result<std::uint64_t>()>& work) {
  reset_peak();
  const long idle = status_kb("VmRSS:");
  const auto started = std::chrono::steady_clock::now();
  Result<std::uint64_t> count = work();
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  if (!count) return fail(count.error());
  fmt::print("{} seconds={:.4f} idle_rss_kb={} peak_rss_kb={} count={}\n", mode, seconds, idle, status_kb("VmHWM:"),
             *count);
  return 0;
}

std::uint64_t found_songs(const gigs::SongMatcher& matcher, std::size_t songs) {
  std::uint64_t found = 0;
  for (std::size_t song = 0; song < songs; ++song) found += matcher.found(song) ? 1 : 0;
  return found;
}

// The lower-cased names of the scan, as the coverage reads them.
Result<std::vector<std::string>> read_names(std::string_view drive, std::string_view scan) {
  Result<db::Connection> db = db::open_profile_db(drive);
  if (!db) return Err(db.error());
  Result<db::Statement> query = db->prepare("SELECT LOWER(filename) FROM media_files WHERE scan_id = ?1");
  if (!query) return Err(query.error());
  if (Status bound = query->bind_text(1, scan); !bound) return Err(bound.error());
  std::vector<std::string> names;
  while (true) {
    Result<bool> row = query->step();
    if (!row) return Err(row.error());
    if (!*row) break;
    Result<std::string> name = query->text(0);
    if (name) names.push_back(std::move(*name));
  }
  return names;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  const std::string mode = args.empty() ? "" : args[0];
  if (mode == "create" && args.size() == 2) {
    Result<db::Connection> db = db::open_profile_db(args[1]);
    return db ? 0 : fail(db.error());
  }
  if (mode == "songs" && args.size() == 1) {
    for (const gigs::SongList& list : gigs::built_in_song_lists()) {
      for (const gigs::SongEntry& song : list.songs) fmt::print("{}\t{}\n", song.title, song.artist);
    }
    return 0;
  }
  if (mode == "titles" && args.size() == 2) {
    for (const gigs::SongEntry& song : gigs::select_song_list(args[1]).songs) {
      fmt::print("{}\n", text::to_lower(song.title));
    }
    return 0;
  }
  if (mode == "match" && args.size() == 4) {
    Result<std::vector<std::string>> names = read_names(args[1], args[2]);
    if (!names) return fail(names.error());
    const gigs::SongList& list = gigs::select_song_list(args[3]);
    return timed(mode, [&]() -> Result<std::uint64_t> {
      gigs::SongMatcher matcher(list.songs);
      for (const std::string& name : *names) {
        matcher.add_name(name);
        if (matcher.all_found()) break;
      }
      return found_songs(matcher, list.songs.size());
    });
  }
  if (mode == "coverage" && args.size() == 4) {
    return timed(mode, [&]() -> Result<std::uint64_t> {
      Result<SongListCoverage> coverage = gigs::top_n_coverage(args[2], args[1], args[3]);
      if (!coverage) return Err(coverage.error());
      return coverage->found_count;
    });
  }
  if (mode == "shopping" && args.size() == 3) {
    return timed(mode, [&]() -> Result<std::uint64_t> {
      const std::vector<std::string> types = {"kids", "linedance", "rock",    "hiphop", "country",
                                              "bar",  "corporate", "wedding", "karaoke"};
      Result<std::vector<ShoppingListItem>> items = gigs::export_shopping_list(args[2], args[1], types);
      if (!items) return Err(items.error());
      return items->size();
    });
  }
  if (mode == "ready" && args.size() == 3) {
    return timed(mode, [&]() -> Result<std::uint64_t> {
      Result<GigReadiness> readiness = gigs::check_gig_ready(args[2], args[1], SystemClock());
      if (!readiness) return Err(readiness.error());
      return readiness->score;
    });
  }
  if (mode == "brands" && args.size() == 3) {
    return timed(mode, [&]() -> Result<std::uint64_t> {
      Result<BrandHealth> health = gigs::analyze_brand_health(args[2], args[1]);
      if (!health) return Err(health.error());
      return health->total_brands_detected;
    });
  }
  return fail(
      "usage: gig_timer create DRIVE | songs | titles LIST | match DRIVE SCAN LIST | coverage DRIVE SCAN LIST | "
      "shopping DRIVE SCAN | ready DRIVE SCAN | brands DRIVE SCAN");
}
