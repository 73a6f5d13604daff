/*
 * Tests compare_drives, which reads one scan from each drive's profile database and matches their
 * files by exact filename. It produces counts, a match percentage, per-folder and per-extension
 * tallies, and file lists capped at 200. comparison_folder and extension_label make the folder and
 * extension keys. Scans are stored through ComparisonTest::store, which takes each filename and
 * extension from the path, so a case gives only paths, sizes and media types. Scans rows passed to
 * store supply the totals and type counts, while everything else in a result comes from the file
 * rows.
 */
#include "db/drive_comparison.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <numeric>
#include <set>
#include <string>
#include <vector>

#include "core/json/codec.h"
#include "core/text/utf8_lossy.h"
#include "db/comparison_fixture.h"
#include "db/comparison_report_page.h"
#include "support/assert_ok.h"

namespace velmaris::db {
namespace {

// The key is the first path component below the drive path, ignoring trailing and doubled
// separators. A file lying directly under the drive path is keyed by its own name.
TEST(ComparisonFolderTest, FolderKeys) {
  struct Case {
    const char* path;
    const char* drive_path;
    const char* folder;
  };
  const Case cases[] = {
      // Below the scan's drive path: the first component below it, wherever the drive lies.
      {"/Volumes/Drive/Karaoke/Pop/a.mp3", "/Volumes/Drive", "Karaoke"},
      {"/Volumes/Drive/a.mp3", "/Volumes/Drive", "a.mp3"},  // a file directly in the drive: its own name
      {"/Volumes/Drive/Karaoke/Pop/a.mp3", "/Volumes/Drive/Karaoke", "Pop"},  // a folder of a drive scanned
      {"/media/dj/KJ/Karaoke/Pop/a.mp3", "/media/dj/KJ", "Karaoke"},
      {"/media/dj/KJ/a.mp3", "/media/dj/KJ", "a.mp3"},
      {"/run/media/dj/KJ/Videos/2024/x.mp4", "/run/media/dj/KJ", "Videos"},
      {"/mnt/KJ/Music/Rock/a.mp3", "/mnt/KJ", "Music"},
      {"/home/dj/Music/Rock/Pop/a.mp3", "/home/dj/Music", "Rock"},
      {"/home/dj/Music/a.mp3", "/home/dj/Music", "a.mp3"},
      {"/srv/lib/Karaoke/a.cdg", "/srv/lib", "Karaoke"},
      {"/a/b.mp3", "/a", "b.mp3"},
      {"/media/dj/KJ/Karaoke/a.mp3", "/media/dj/KJ/", "Karaoke"},  // a trailing separator
      {"/media/x.mp3", "/media/", "x.mp3"},
      {"/home/dj/Music//Rock/a.mp3", "/home/dj/Music", "Rock"},  // a doubled separator
      {"/Music/a.mp3", "/", "Music"},
      // Not strictly below the drive path: the fourth "/"-piece, or "(root)".
      {"/home/dj/Music2/Rock/a.mp3", "/home/dj/Music", "Music2"},
      {"/home/dj/Other/Rock/a.mp3", "/home/dj/Music", "Other"},
      {"/media/dj/Other/Karaoke/a.mp3", "/media/dj/KJ", "Other"},
      {"/media/dj/KJ", "/media/dj/KJ", "KJ"},
      {"/Volumes/Drive/", "/Volumes/Drive", ""},
      {"/elsewhere/x.mp4", "/home/dj/Music", "(root)"},
      {"b.mp3", "", "(root)"},
      {"/home/dj/a.mp3", "", "a.mp3"},  // no drive path at all
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.path) + " of " + c.drive_path);
    // /home/dj/Music2 shares only a text prefix with /home/dj/Music, so it falls to the fourth
    // "/"-piece, Music2. With an empty drive path, /home/dj/a.mp3 also gives its fourth piece,
    // a.mp3. /elsewhere/x.mp4 has only three pieces, so it gives (root).
    EXPECT_EQ(comparison_folder(c.path, c.drive_path), c.folder);
  }
}

// A dot is put before the extension and its case is kept; an empty extension becomes (no ext).
TEST(ComparisonFolderTest, ExtensionLabels) {
  EXPECT_EQ(extension_label("MP3"), ".MP3");
  EXPECT_EQ(extension_label("cdg"), ".cdg");
  EXPECT_EQ(extension_label(""), "(no ext)");
}

class CompareDrivesTest : public ComparisonTest {
 protected:
  // Scan ids are the drive name plus "-scan", matching how the tests store them.
  Result<ComparisonResult> compare(const std::string& master = "M", const std::string& other = "C") {
    return compare_drives(master + "-scan", master, other + "-scan", other);
  }
};

// Names match as exact byte strings: letter case, composed versus decomposed accents and a
// trailing space all keep two names apart, and folders play no part. Matching counts distinct
// names, while missing counts rows. One a.mp3 in two master folders gives 2 missing, but against a
// single a.mp3 it gives 1 match.
TEST_F(CompareDrivesTest, FilesMatchByTheirExactNameAlone) {
  struct Case {
    const char* name;
    std::vector<TestFile> master;
    std::vector<TestFile> other;
    std::uint64_t missing;
    std::uint64_t extra;
    std::uint64_t matching;
    double percentage;
  };
  const Case cases[] = {
      {"a name in two folders, absent on the other", {{"/M/a/a.mp3"}, {"/M/b/a.mp3"}}, {}, 2, 0, 0, 0.0},
      {"a name twice against once", {{"/M/a/a.mp3"}, {"/M/b/a.mp3"}}, {{"/C/x/a.mp3"}}, 0, 0, 1, 100.0},
      {"letter case", {{"/M/Track.MP3"}}, {{"/C/track.mp3"}}, 1, 1, 0, 0.0},
      {"composed against decomposed", {{"/M/Caf\u00e9.mp3"}}, {{"/C/Cafe\u0301.mp3"}}, 1, 1, 0, 0.0},
      {"a space at the end", {{"/M/a.mp3"}}, {{"/C/a.mp3 "}}, 1, 1, 0, 0.0},
      {"both empty", {}, {}, 0, 0, 0, 100.0},
      {"two of three", {{"/M/a"}, {"/M/b"}}, {{"/C/a"}, {"/C/b"}, {"/C/c"}}, 0, 1, 2, 66.667},
      // 33 of 64 names: 51.5625 % (exact in binary) rounds half away from zero, not to even.
      {"an exact half", numbered("/M", "n", 33), numbered("/C", "n", 64), 0, 31, 33, 51.563},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case takes its drive names from its index in the table, so scans from earlier cases
    // never mix in.
    const std::string drive = std::to_string(&c - cases);
    store("M" + drive, "M" + drive + "-scan", "/M", c.master);
    store("C" + drive, "C" + drive + "-scan", "/C", c.other);
    Result<ComparisonResult> result = compare("M" + drive, "C" + drive);
    ASSERT_OK(result);
    EXPECT_EQ(result->missing_from_compare_count, c.missing);
    EXPECT_EQ(result->missing_from_compare.size(), c.missing);
    EXPECT_EQ(result->extra_on_compare_count, c.extra);
    EXPECT_EQ(result->matching_files, c.matching);
    // Compared exactly, because the expected values carry the percentage already rounded to three
    // decimals: 2 of 3 names gives 66.667, and 33 of 64 gives 51.563.
    EXPECT_EQ(result->match_percentage, c.percentage);
  }
}

TEST_F(CompareDrivesTest, TheWholeResultOfTwoLinuxMountedDrives) {
  ScanRow master_counts;
  master_counts.total_files = 4;
  master_counts.total_size_bytes = 4000;
  master_counts.karaoke_count = 2;
  master_counts.audio_count = 2;
  ScanRow other_counts;
  other_counts.total_files = 3;
  other_counts.total_size_bytes = 1500;
  other_counts.karaoke_count = 5;
  other_counts.corrupt_count = 1;
  store("KJ Master", "m1", "/media/dj/KJ Master",
        {{"/media/dj/KJ Master/Karaoke/SC/a.cdg", 100, "karaoke"},
         {"/media/dj/KJ Master/Karaoke/SC/b.CDG", 200, "karaoke"},
         {"/media/dj/KJ Master/shared.mp3", 300},
         {"/media/dj/KJ Master/readme", 5, "other"}},
        master_counts);
  // x.mp4 lies outside the drive path and has only three "/"-pieces, so it is counted under
  // (root).
  store("Gig", "c1", "/run/media/dj/Gig",
        {{"/run/media/dj/Gig/Music/shared.mp3", 300}, {"/run/media/dj/Gig/Music/new.mp3", 9}, {"/elsewhere/x.mp4", 1}},
        other_counts);

  // All six type rows come in a fixed order, with delta being master minus compare. Tallies keep
  // letter case, so .cdg and .CDG stay apart, and a larger count comes first. The 16.667 is 1
  // shared name out of 6 distinct names across both scans.
  Result<ComparisonResult> result = compare_drives("m1", "KJ Master", "c1", "Gig");
  ASSERT_OK(result);
  EXPECT_EQ(
      json::write_compact(*result),
      R"({"master_name":"KJ Master","master_path":"/media/dj/KJ Master","master_scan_id":"m1","compare_name":"Gig",)"
      R"("compare_path":"/run/media/dj/Gig","compare_scan_id":"c1","master_total_files":4,"compare_total_files":3,)"
      R"("master_total_bytes":4000,"compare_total_bytes":1500,"matching_files":1,"match_percentage":16.667,)"
      R"("missing_from_compare_count":3,"extra_on_compare_count":2,"type_comparison":[)"
      R"({"media_type":"Karaoke","master_count":2,"compare_count":5,"delta":-3},)"
      R"({"media_type":"Music Video","master_count":0,"compare_count":0,"delta":0},)"
      R"({"media_type":"Audio","master_count":2,"compare_count":0,"delta":2},)"
      R"({"media_type":"Visual","master_count":0,"compare_count":0,"delta":0},)"
      R"({"media_type":"Other","master_count":0,"compare_count":0,"delta":0},)"
      R"({"media_type":"Corrupt/Suspect","master_count":0,"compare_count":1,"delta":-1}],)"
      R"("missing_by_folder":[{"folder":"Karaoke","count":2},{"folder":"readme","count":1}],)"
      R"j("extra_by_folder":[{"folder":"Music","count":1},{"folder":"(root)","count":1}],)j"
      R"("missing_by_extension":[{"extension":".cdg","count":1},{"extension":".CDG","count":1},)"
      R"j({"extension":"(no ext)","count":1}],)j"
      R"("extra_by_extension":[{"extension":".mp3","count":1},{"extension":".mp4","count":1}],)"
      R"("missing_from_compare":[)"
      R"({"filename":"a.cdg","extension":"cdg","size_bytes":100,"media_type":"karaoke","path":"/media/dj/KJ Master/Karaoke/SC/a.cdg"},)"
      R"({"filename":"b.CDG","extension":"CDG","size_bytes":200,"media_type":"karaoke","path":"/media/dj/KJ Master/Karaoke/SC/b.CDG"},)"
      R"({"filename":"readme","extension":"","size_bytes":5,"media_type":"other","path":"/media/dj/KJ Master/readme"}],)"
      R"("extra_on_compare":[)"
      R"({"filename":"new.mp3","extension":"mp3","size_bytes":9,"media_type":"audio","path":"/run/media/dj/Gig/Music/new.mp3"},)"
      R"({"filename":"x.mp4","extension":"mp4","size_bytes":1,"media_type":"audio","path":"/elsewhere/x.mp4"}],"total_unique_files":6})");
}

// Libraries under a home folder and under /srv are keyed by the first component below each scan's
// path. The page's folder table shows those same keys and never the drive path's last component,
// Music.
TEST_F(CompareDrivesTest, ALibraryInAnyFolderIsCountedByTheFoldersBelowIt) {
  store("Music", "m1", "/home/dj/Music",
        {{"/home/dj/Music/Rock/a.mp3"},
         {"/home/dj/Music/Rock/Live/b.mp3"},
         {"/home/dj/Music/Pop/c.mp3"},
         {"/home/dj/Music/loose.mp3"}});
  store("lib", "c1", "/srv/lib", {{"/srv/lib/Karaoke/SC/x.cdg"}, {"/srv/lib/Karaoke/y.cdg"}, {"/srv/lib/z.mp3"}});
  Result<ComparisonResult> result = compare_drives("m1", "Music", "c1", "lib");
  ASSERT_OK(result);
  EXPECT_EQ(json::write_compact(result->missing_by_folder),
            R"([{"folder":"Rock","count":2},{"folder":"Pop","count":1},{"folder":"loose.mp3","count":1}])");
  EXPECT_EQ(json::write_compact(result->extra_by_folder),
            R"([{"folder":"Karaoke","count":2},{"folder":"z.mp3","count":1}])");
  // The report's folder table shows the same keys.
  const std::string page = render_comparison_page(*result, "2025-03-14");
  EXPECT_NE(page.find(R"(<div class="subsection-title">By Folder (3)</div>)"), std::string::npos);
  EXPECT_NE(page.find(R"(<td class="mono">Rock</td>)"), std::string::npos);
  EXPECT_NE(page.find(R"(<td class="mono">Karaoke</td>)"), std::string::npos);
  EXPECT_EQ(page.find(R"(<td class="mono">Music</td>)"), std::string::npos);
}

// x.mp3 twice and y.cdg make 2 distinct names, so matching is 2 at 100%. Nothing is missing or
// extra, and all six type deltas are zero because both sides read the same scans row.
TEST_F(CompareDrivesTest, AScanComparedWithItselfMatchesWhole) {
  ScanRow counts;
  counts.karaoke_count = 3;
  counts.other_count = 1;
  store("M", "M-scan", "/Volumes/M", {{"/Volumes/M/a/x.mp3"}, {"/Volumes/M/b/x.mp3"}, {"/Volumes/M/y.cdg"}}, counts);
  Result<ComparisonResult> result = compare_drives("M-scan", "M", "M-scan", "M");
  ASSERT_OK(result);
  EXPECT_EQ(result->matching_files, 2u);
  EXPECT_EQ(result->match_percentage, 100.0);
  EXPECT_EQ(result->missing_from_compare_count + result->extra_on_compare_count, 0u);
  ASSERT_EQ(result->type_comparison.size(), 6u);
  for (const TypeComparison& row : result->type_comparison) EXPECT_EQ(row.delta, 0) << row.media_type;
  EXPECT_TRUE(result->missing_by_folder.empty() && result->extra_by_folder.empty() &&
              result->missing_by_extension.empty() && result->extra_by_extension.empty());
}

TEST_F(CompareDrivesTest, TheReportSentenceCountsOutOfTheDistinctNamesThePercentageDividesBy) {
  // Totals from the scans rows and entries with repeated names: neither the
  // files of both drives nor the master's files plus the extra ones are the
  // distinct names.
  struct Case {
    const char* name;
    std::vector<TestFile> master;
    std::vector<TestFile> other;
    std::uint64_t master_total;
    const char* banner;
    const char* sentence;
  };
  // In the first case the master names are a, b, c and the compared ones a, b, d, e, so 2 match
  // out of 5 distinct, 40.0%. In the second, the scans row claims 1,200 files, yet the sentence
  // says 3 unique, and 2 of 3 is 66.7%. With no files at all, the result is 100.0% and zeros.
  const std::vector<Case> cases{
      {"names repeated on both sides",
       {{"/Volumes/M/a/a.mp3"}, {"/Volumes/M/b/a.mp3"}, {"/Volumes/M/b.mp3"}, {"/Volumes/M/c.mp3"}},
       {{"/Volumes/C/a.mp3"}, {"/Volumes/C/b.mp3"}, {"/Volumes/C/x/d.mp3"}, {"/Volumes/C/y/d.mp3"}, {"/Volumes/C/e.mp3"}},
       4,
       "40.0%",
       "2 matching files out of 5 unique files across both drives"},
      {"a scans row counting more files than it lists",
       {{"/Volumes/M/a.mp3"}, {"/Volumes/M/b.mp3"}},
       {{"/Volumes/C/a.mp3"}, {"/Volumes/C/b.mp3"}, {"/Volumes/C/c.mp3"}},
       1200,
       "66.7%",
       "2 matching files out of 3 unique files across both drives"},
      {"no file on either side", {}, {}, 0, "100.0%", "0 matching files out of 0 unique files across both drives"},
  };
  int round = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string suffix = std::to_string(round++);
    ScanRow master_counts;
    master_counts.total_files = c.master_total;
    ScanRow other_counts;
    // The compared scans row also overstates its files by seven, so neither total could yield the
    // expected denominator.
    other_counts.total_files = c.other.size() + 7;
    // Drive names are new each round while scan ids repeat, which works because each drive has its
    // own database.
    store("M" + suffix, "m", "/Volumes/M", c.master, master_counts);
    store("C" + suffix, "c", "/Volumes/C", c.other, other_counts);
    Result<ComparisonResult> result = compare_drives("m", "M" + suffix, "c", "C" + suffix);
    ASSERT_OK(result);
    const std::string page = render_comparison_page(*result, "2025-03-14");
    EXPECT_NE(page.find(std::string(R"(<div class="pct">)") + c.banner + "</div>"), std::string::npos);
    EXPECT_NE(page.find(std::string(R"(<div class="info">)") + c.sentence + "</div>"), std::string::npos);
  }
}

TEST_F(CompareDrivesTest, ListsStopAt200WhileTheCountsCoverEveryFile) {
  // 250 missing files over two folders and two extensions, 230 extra.
  store("M", "M-scan", "/Volumes/M",
        joined(joined(numbered("/Volumes/M/Pop", "a", 150), numbered("/Volumes/M/Rock", "b", 100, "cdg")),
               {{"/Volumes/M/Pop/both.mp3"}}));
  store("C", "C-scan", "/Volumes/C", joined(numbered("/Volumes/C/New", "c", 230), {{"/Volumes/C/both.mp3"}}));
  Result<ComparisonResult> result = compare();
  ASSERT_OK(result);
  EXPECT_EQ(result->missing_from_compare_count, 250u);
  // The missing list keeps stored order and stops at 200: all 150 Pop files, then b0 to b49 from
  // Rock. The counts and tallies still cover all 250.
  ASSERT_EQ(result->missing_from_compare.size(), 200u);
  EXPECT_EQ(result->missing_from_compare.front().filename, "a0.mp3");
  EXPECT_EQ(result->missing_from_compare[150].filename, "b0.cdg");
  EXPECT_EQ(result->missing_from_compare.back().filename, "b49.cdg");
  EXPECT_EQ(json::write_compact(result->missing_by_folder),
            R"([{"folder":"Pop","count":150},{"folder":"Rock","count":100}])");
  EXPECT_EQ(json::write_compact(result->missing_by_extension),
            R"([{"extension":".mp3","count":150},{"extension":".cdg","count":100}])");
  EXPECT_EQ(result->extra_on_compare_count, 230u);
  EXPECT_EQ(result->extra_on_compare.size(), 200u);
  EXPECT_EQ(json::write_compact(result->extra_by_folder), R"([{"folder":"New","count":230}])");
}

// Scans of many rows: each is read in many batches, more than are in flight
// at once, so batches are filled again and the readers wait for free ones;
// with two databases the two scans' batches interleave. The expectation is
// worked out here from the rows as stored.
TEST_F(CompareDrivesTest, ScansOfManyBatchesGiveEveryCountAndTheListsInScanOrder) {
  // Names cycle through five endings, upper-case .MP3 and none among them, and 97 artists. That
  // gives the extension tallies several keys and case variants.
  const auto name_of = [](int n) {
    static constexpr const char* kEndings[] = {".mp3", ".cdg", ".MP3", ".mp4", ""};
    return "Artist " + std::to_string(n % 97) + " - Song " + std::to_string(n) + kEndings[n % 5];
  };
  // Master names whose number is 5 modulo 89 are left out of the compared scan, and they become
  // its missing files.
  const auto lacks = [](int n) { return n % 89 == 5; };  // master names the compared scan lacks
  struct Scan {
    std::vector<TestFile> files;
    std::vector<std::string> folders;  // the folder each file is counted under
  };
  // Each file is recorded with the folder key comparison_folder should give it: the folder's first
  // component, or the file's own name when it lies on the drive itself.
  const auto add = [](Scan& scan, const std::string& drive, const std::string& folder, const std::string& name,
                      std::uint64_t size, const std::string& media_type) {
    scan.files.push_back({drive + "/" + (folder.empty() ? "" : folder + "/") + name, size, media_type});
    scan.folders.push_back(folder.empty() ? name : folder.substr(0, folder.find('/')));
  };
  static constexpr const char* kTypes[] = {"karaoke", "audio", "music_video", "other"};

  // 21,000 rows: names 0..17,999 in order, then 3,000 second copies of every
  // fifth name; one row in a thousand lies directly on the drive.
  Scan master;
  for (int i = 0; i < 21000; ++i) {
    // Rows from 18,000 on reuse names 1, 6, 11 and so on, so every fifth name appears twice in
    // different folders. i % 1000 == 999 puts a row directly on the drive.
    const int n = i < 18000 ? i : (i - 18000) * 5 + 1;
    const std::string folder = i % 1000 == 999 ? ""
                               : i < 6000      ? std::string("Karaoke/") + (i % 2 == 0 ? "SC" : "Zoom")
                               : i < 13000     ? "Music/Artist " + std::to_string(n % 97)
                               : i < 18000     ? "Videos"
                                               : "Copies/Set " + std::to_string(i % 3);
    add(master, "/Volumes/M", folder, name_of(n), i + 1, kTypes[i % 4]);
  }
  // The compared scan: the master's names it does not lack, in another
  // order, with an extra name after every 50 of them and one name in 500
  // held twice.
  Scan other;
  int shared = 0;
  int extras = 0;
  for (int k = 0; k < 18000; ++k) {
    // 7919 shares no factor with 18,000, so k * 7919 modulo 18,000 visits every number from 0 to
    // 17,999 once, in a different order from the master's.
    const int n = static_cast<int>(static_cast<long>(k) * 7919 % 18000);
    if (lacks(n)) continue;
    // Sizes follow each row's position in the compared scan, so a listed entry can be told apart
    // from others of the same name.
    const std::uint64_t size = 100000 + other.files.size();
    add(other, "/Volumes/C", k < 9000 ? "New/" + std::to_string(k % 7) : "Old", name_of(n), size, kTypes[k % 4]);
    // Every 500th k adds a second copy of that name under Again, one byte larger.
    if (k % 500 == 0) add(other, "/Volumes/C", "Again", name_of(n), size + 1, "audio");
    // After every 50 shared names, a name the master lacks is added. Every fourth such name ends
    // in .cdg. Its folder key is its own name, Requests or Incoming.
    if (++shared % 50 != 0) continue;
    const int e = extras++;
    const std::string extra = "Extra " + std::to_string(e) + (e % 4 == 0 ? ".cdg" : ".mp3");
    add(other, "/Volumes/C", e % 25 == 0 ? "" : e % 3 == 0 ? "Requests/Today" : "Incoming", extra, 7 * e, "karaoke");
  }

  // What the comparison must find, from the rows alone.
  struct Expected {
    std::uint64_t count = 0;
    std::map<std::string, std::uint64_t> by_folder;
    std::map<std::string, std::uint64_t> by_extension;
    std::vector<std::string> listed;
  };
  const auto file_name = [](const TestFile& file) { return file.path.substr(file.path.rfind('/') + 1); };
  const auto names_of = [&](const Scan& scan) {
    std::set<std::string> names;
    for (const TestFile& file : scan.files) names.insert(file_name(file));
    return names;
  };
  const auto entry_text = [](const std::string& filename, const std::string& extension, std::uint64_t size,
                             const std::string& media_type, const std::string& path) {
    return filename + " | " + extension + " | " + std::to_string(size) + " | " + media_type + " | " + path;
  };
  // Mirrors one side of the comparison. Each row whose name the other side lacks is counted and
  // tallied under its recorded folder key and extension label, and the first 200 of these in
  // stored order are listed.
  const auto lacking = [&](const Scan& scan, const std::set<std::string>& others) {
    Expected expected;
    for (std::size_t i = 0; i < scan.files.size(); ++i) {
      const TestFile& file = scan.files[i];
      const std::string filename = file_name(file);
      if (others.contains(filename)) continue;
      const std::size_t dot = filename.rfind('.');
      const std::string extension = dot == std::string::npos ? "" : filename.substr(dot + 1);
      ++expected.count;
      ++expected.by_folder[scan.folders[i]];
      ++expected.by_extension[extension.empty() ? "(no ext)" : "." + extension];
      if (expected.listed.size() < 200) {
        expected.listed.push_back(entry_text(filename, extension, file.size_bytes, file.media_type, file.path));
      }
    }
    return expected;
  };
  const std::set<std::string> master_names = names_of(master);
  const std::set<std::string> other_names = names_of(other);
  const Expected missing = lacking(master, other_names);
  const Expected extra = lacking(other, master_names);
  std::uint64_t matching = 0;
  for (const std::string& name : master_names) matching += other_names.contains(name);
  // Distinct names on either side, with shared ones counted once: the denominator of the
  // percentage.
  const double either = static_cast<double>(master_names.size() + other_names.size() - matching);
  // Both lists are cut, and the rows they list lie thousands of rows apart.
  ASSERT_GT(missing.count, 200u);
  ASSERT_GT(extra.count, 200u);

  const auto listed = [&](const std::vector<FileEntry>& entries) {
    std::vector<std::string> texts;
    for (const FileEntry& e : entries) {
      texts.push_back(entry_text(e.filename, e.extension, e.size_bytes, e.media_type, e.path));
    }
    return texts;
  };
  // Largest count first; the order among equal counts is not promised.
  const auto counted = [](const auto& deltas, auto key) {
    // Builds a map from a tally list while checking that no key repeats and that counts never rise
    // down the list.
    std::map<std::string, std::uint64_t> counts;
    for (std::size_t i = 0; i < deltas.size(); ++i) {
      EXPECT_EQ(counts.count(deltas[i].*key), 0u) << deltas[i].*key << " twice";
      counts[deltas[i].*key] = deltas[i].count;
      if (i > 0) {
        EXPECT_GE(deltas[i - 1].count, deltas[i].count) << deltas[i].*key << " out of order";
      }
    }
    return counts;
  };

  // The master's drive holds both scans, the other drive only the compared
  // one; each scans row counts the scan's files.
  ScanRow master_counts;
  master_counts.total_files = master.files.size();
  ScanRow other_counts;
  other_counts.total_files = other.files.size();
  // The master drive's database also holds the compared scan under its own id, so the second case
  // reads both scans from one database.
  store("Master", "master-scan", "/Volumes/M", master.files, master_counts);
  store("Master", "other-scan", "/Volumes/C", other.files, other_counts);
  store("Other", "other-scan", "/Volumes/C", other.files, other_counts);
  struct Case {
    const char* name;
    const char* other_drive;
  };
  const Case cases[] = {
      {"two databases, a reader for each", "Other"},
      {"both scans in one drive's database, one reader", "Master"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Result<ComparisonResult> result = compare_drives("master-scan", "Master", "other-scan", c.other_drive);
    ASSERT_OK(result);
    EXPECT_EQ(result->matching_files, matching);
    // NEAR rather than EQ, since the result is rounded to three decimals and can differ from the
    // exact ratio by at most 0.0005.
    EXPECT_NEAR(result->match_percentage, static_cast<double>(matching) / either * 100.0, 0.0005);
    EXPECT_EQ(result->missing_from_compare_count, missing.count);
    EXPECT_EQ(result->extra_on_compare_count, extra.count);
    EXPECT_EQ(counted(result->missing_by_folder, &FolderDelta::folder), missing.by_folder);
    EXPECT_EQ(counted(result->extra_by_folder, &FolderDelta::folder), extra.by_folder);
    EXPECT_EQ(counted(result->missing_by_extension, &ExtensionDelta::extension), missing.by_extension);
    EXPECT_EQ(counted(result->extra_by_extension, &ExtensionDelta::extension), extra.by_extension);
    // Compared whole, so order counts: the lists must be the first 200 lacking rows in stored
    // order, though those rows lie thousands of rows apart.
    EXPECT_EQ(listed(result->missing_from_compare), missing.listed);
    EXPECT_EQ(listed(result->extra_on_compare), extra.listed);
  }
}

// A scan id stored on another drive is not found on this one, whether it is given for the master
// or for the compared side.
TEST_F(CompareDrivesTest, FailuresStopAtTheFirstStep) {
  store("M", "M-scan", "/M", {{"/M/a.mp3"}});
  store("C", "C-scan", "/C", {{"/C/a.mp3"}, {"/C/b.mp3"}});
  EXPECT_ERR(compare_drives("C-scan", "M", "C-scan", "C"), "Scan not found: Query returned no rows");
  EXPECT_ERR(compare_drives("M-scan", "M", "M-scan", "C"), "Scan not found: Query returned no rows");
  // A drive never scanned gets an empty database, and its scan is not found.
  EXPECT_ERR(compare_drives("M-scan", "M", "x", "Never Scanned"), "Scan not found: Query returned no rows");
  // Looking up a drive never scanned still leaves its empty database, with the space written as an
  // underscore.
  EXPECT_TRUE(std::filesystem::exists(profiles() / "Never_Scanned.db"));

  write_file(profiles() / "Broken.db", kNotADatabase);
  // A database that cannot be opened gives the schema setup error.
  EXPECT_ERR(compare_drives("M-scan", "Broken", "C-scan", "C"), "Failed to initialize schema: file is not a database");

  Result<Connection> db = open_profile_db("C");
  ASSERT_OK(db);
  // A negative size in the compared scan's extra file fails the read with a row error naming
  // column 2.
  ASSERT_OK(db->execute("UPDATE media_files SET size_bytes = -1 WHERE filename = 'b.mp3'"));
  EXPECT_ERR(compare(), "Row error: Integer -1 is out of range at index 2");
}

TEST_F(CompareDrivesTest, ATextThatIsNotUtf8FailsWhereTheResultWouldShowIt) {
  // Both scans hold "/M/Pop/a.mp3" and "/C/Pop/a.mp3"; the compared scan also "/C/Rock/b.mp3".
  struct Case {
    const char* name;
    const char* update;  // run on the compared drive's database (and on the master's when `both`)
    const char* error;   // "" when the comparison succeeds
    bool both = false;
  };
  // The first case changes the shared name on both drives, so it still matches. The others change
  // only the extra file's name, path or extension, text the result would show, and each fails with
  // a row error naming that column.
  const Case cases[] = {
      {"a matching name, compared as bytes",
       "UPDATE media_files SET filename = CAST(X'61FF' AS TEXT) WHERE filename = 'a.mp3'", "", true},
      {"the name of an extra file", "UPDATE media_files SET filename = CAST(X'62FF' AS TEXT) WHERE filename = 'b.mp3'",
       "Row error: Invalid UTF-8 text at index: 0, name: filename"},
      {"a folder counted",
       "UPDATE media_files SET path = CAST(X'2F432F526FFF2F622E6D7033' AS TEXT) WHERE filename = 'b.mp3'",
       "Row error: Invalid UTF-8 text at index: 2, name: path"},
      {"an extension counted", "UPDATE media_files SET extension = CAST(X'6DFF' AS TEXT) WHERE filename = 'b.mp3'",
       "Row error: Invalid UTF-8 text at index: 1, name: extension"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string drive = std::to_string(&c - cases);
    store("M" + drive, "M" + drive + "-scan", "/M", {{"/M/Pop/a.mp3"}});
    store("C" + drive, "C" + drive + "-scan", "/C", {{"/C/Pop/a.mp3"}, {"/C/Rock/b.mp3"}});
    for (const std::string& name : {"C" + drive, "M" + drive}) {
      // The master's database is changed only when both is set.
      if (name[0] == 'M' && !c.both) continue;
      Result<Connection> db = open_profile_db(name);
      ASSERT_OK(db);
      ASSERT_OK(db->execute(c.update));
    }
    Result<ComparisonResult> result = compare("M" + drive, "C" + drive);
    // An empty expected error marks the case that must succeed.
    if (*c.error != '\0') {
      EXPECT_ERR(result, c.error);
      continue;
    }
    ASSERT_OK(result);
    EXPECT_EQ(result->matching_files, 1u);
    EXPECT_EQ(result->extra_on_compare_count, 1u);
    // The changed name belongs to a matched file, so it appears in no list or tally, and the
    // written JSON is still valid UTF-8.
    EXPECT_TRUE(text::is_valid_utf8(json::write_compact(*result)));
  }
}

}  // namespace
}  // namespace velmaris::db
