/*
 * Tests for the content-duplicate finder and its helpers: the default hash thread count under a
 * CPU affinity mask, the extension-and-size quality score, and find_content_duplicates itself.
 * Files are written to disk and recorded as rows of a stored scan by the DedupTest fixture. The
 * finder then reads them through a FaultInjectingFileSystem, which logs every call and can fail
 * chosen ones. The tests check which rows form groups and how each group is ranked and totalled.
 * They also check which reads the size-and-partial-digest sieve makes before any full read, and
 * that one thread and many threads give the same report.
 */
#include "dedup/content_duplicates.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "core/fs/fault_injecting_file_system.h"
#include "core/json/codec.h"
#include "dedup/content_digest.h"
#include "dedup/dedup_test_fixture.h"
#include "dedup/md5.h"
#include "support/cpu_mask.h"

namespace velmaris::dedup {
namespace {

using fs::FaultInjectingFileSystem;
using fs::FsOp;

// Quality scores add one point per whole mebibyte, so kMiB - 1 bytes adds nothing and kMiB bytes
// adds one.
constexpr std::uint64_t kMiB = 1'048'576;

// Hashing under `taskset -c 0-1` must not start a thread per core of the
// machine.
TEST(HashThreadsTest, OneThreadPerCpuOfTheAffinityMask) {
  for (const int cpus : {1, 2, 3}) {
    SCOPED_TRACE(cpus);
    std::size_t threads = 0;
    // A false return from run_on_cpus skips that CPU count rather than failing it, so a machine
    // with fewer cores still passes.
    if (!velmaris::testing::run_on_cpus(cpus, [&] { threads = default_hash_threads(); })) continue;
    EXPECT_EQ(threads, static_cast<std::size_t>(cpus));
  }
}

TEST(QualityScoreTest, ExtensionsScoreExactlyAndTheSizeAddsWholeMebibytesUpToFifty) {
  // Extensions match exactly and case-sensitively: "MP3", ".mp3" and "mp3 " fall to the same 50 as
  // "" and "mpg". The size bonus is whole MiB capped at 50: mp3 at 10 MiB gives 70 + 10 = 80, and
  // wav at 10 MiB + 5 bytes gives 95 + 10 = 105. mp4 at 51 MiB gives 100 + 50 = 150. 3gp at 2^62
  // bytes gives 20 + 50 = 70, so a huge size neither overflows nor goes past the cap.
  const struct {
    const char* extension;
    std::uint64_t size;
    std::uint32_t score;
  } cases[] = {
      {"mp4", 0, 100},
      {"flac", 0, 100},
      {"mkv", 0, 95},
      {"wav", 0, 95},
      {"mov", 0, 90},
      {"webm", 0, 85},
      {"m4a", 0, 85},
      {"zip", 0, 80},
      {"aac", 0, 75},
      {"avi", 0, 70},
      {"mp3", 0, 70},
      {"cdg", 0, 70},
      {"ogg", 0, 65},
      {"flv", 0, 60},
      {"wmv", 0, 40},
      {"wma", 0, 40},
      {"3gp", 0, 20},
      {"mpg", 0, 50},
      {"mpeg", 0, 50},
      {"", 0, 50},
      {"MP3", 0, 50},
      {".mp3", 0, 50},
      {"mp3 ", 0, 50},
      {"mp3", kMiB - 1, 70},
      {"mp3", kMiB, 71},
      {"mp3", 10 * kMiB, 80},
      {"wav", 10 * kMiB + 5, 105},
      {"mp4", 50 * kMiB, 150},
      {"mp4", 51 * kMiB, 150},
      {"3gp", std::uint64_t{1} << 62, 70},
  };
  for (const auto& c : cases) {
    // Labels a failing row with its extension and size, since the loop body is shared by all
    // cases.
    SCOPED_TRACE(std::string(c.extension) + " " + std::to_string(c.size));
    EXPECT_EQ(quality_score(c.extension, c.size), c.score);
  }
}

// Runs the finder on scan "s1" of drive "Drive". The file system is kept as a member so that a
// test can arm failures before find() and read the call log after it.
class ContentDuplicatesTest : public DedupTest {
 protected:
  ContentDuplicateReport find(std::size_t threads = 4) {
    // The thread count is passed explicitly so that one test can compare a one-thread run with an
    // eight-thread run.
    Result<ContentDuplicateReport> report = find_content_duplicates(file_system_, "s1", "Drive", threads);
    EXPECT_TRUE(report.has_value()) << report.error();
    // On an error, the failed expectation is recorded and an empty report is returned, so later
    // checks fail instead of dereferencing an error.
    return report ? *report : ContentDuplicateReport{};
  }

  // The paths of each group, in group order.
  static std::vector<std::vector<std::string>> paths_of(const ContentDuplicateReport& report) {
    std::vector<std::vector<std::string>> groups;
    for (const ContentDuplicateGroup& group : report.groups) {
      groups.emplace_back();
      for (const DuplicateFile& file : group.files) groups.back().push_back(file.path);
    }
    return groups;
  }

  // Counts each operation and keeps the path of every call, which the tests use to prove which
  // files were never opened.
  FaultInjectingFileSystem file_system_;
};

TEST_F(ContentDuplicatesTest, RanksTheCopiesOfAGroupByExtensionThenQueryOrder) {
  const std::string bytes = random_bytes(10 * kMiB, 1);
  const std::string first = make_file("A/song.mp3", bytes);
  const std::string second = make_file("B/song (1).mp3", bytes);
  const std::string best = make_file("C/song.wav", bytes);
  // Same size as the three copies but different seed, so it shares the size bucket and must still
  // be left out by content.
  const std::string other = make_file("D/other.mp3", random_bytes(10 * kMiB, 2));
  // The second row carries content tag "dj_service" and the third the extension "wav"; the others
  // take the fixture defaults.
  store_files("Drive", "s1",
              {{first, 10 * kMiB},
               {second, 10 * kMiB, "mp3", false, "audio", "dj_service"},
               {best, 10 * kMiB, "wav"},
               {other, 10 * kMiB}});

  const ContentDuplicateReport report = find();
  ASSERT_EQ(report.groups.size(), 1u);
  const ContentDuplicateGroup& group = report.groups[0];
  // The wav copy scores 95 + 10 = 105 and ranks first. The two mp3 copies tie at 70 + 10 = 80 and
  // keep the order their rows were stored in.
  EXPECT_EQ(paths_of(report), (std::vector<std::vector<std::string>>{{best, first, second}}));
  EXPECT_EQ(group.files[0].quality_score, 105u);
  EXPECT_EQ(group.files[1].quality_score, 80u);
  EXPECT_EQ(group.files[2].content_tag, "dj_service");
  // The group hash is the hex MD5 of the whole content, not of the partial digest used to sieve.
  EXPECT_EQ(group.hash, to_hex([&] {
              Md5 digest;
              digest.update(bytes);
              return digest.finish();
            }()));
  // Every copy but one is waste: 3 copies of 10 MiB leave 20 MiB wasted and 2 duplicates.
  // files_scanned counts all 4 rows, including the lone file.
  EXPECT_EQ(group.wasted_bytes, 20 * kMiB);
  EXPECT_EQ(group.best_quality_index, 0u);
  EXPECT_EQ(report.total_duplicate_count, 2u);
  EXPECT_EQ(report.total_wasted_bytes, 20 * kMiB);
  EXPECT_EQ(report.files_scanned, 4u);
  EXPECT_EQ(report.groups_found, 1u);
}

// Each case: two files recorded with the same size. Whether their partial
// digests agreed shows in whether any full read was made.
TEST_F(ContentDuplicatesTest, TheSieveReadsTheSizeOnDiskTheHeadAndOnlyAboveTheThresholdTheTail) {
  // The partial digest covers the size on disk, the first 65,536 bytes and, only above 131,072
  // bytes, the last 65,536. At 131,072 bytes the last byte is outside the head, so the partial
  // digests agree and a full read is needed. At 131,073 bytes the last byte is in the tail, so the
  // partial digests differ and no full read is made. Byte 65,536 of a 131,073-byte file lies in
  // neither range, so it also needs a full read. In the last case the sizes on disk differ, so the
  // digests differ without a full read.
  const struct {
    const char* name;
    std::size_t size_a;
    std::size_t size_b;
    std::size_t changed_byte;  // in b; npos: none
    bool full_read;
    bool grouped;
  } cases[] = {
      {"131,072 bytes, last byte differs: no tail read", 131'072, 131'072, 131'071, true, false},
      {"131,073 bytes, last byte differs: in the tail", 131'073, 131'073, 131'072, false, false},
      {"131,073 bytes, the one byte between head and tail differs", 131'073, 131'073, 65'536, true, false},
      {"equal heads and tails, different middle", 400'000, 400'000, 200'000, true, false},
      {"identical", 400'000, 400'000, std::string::npos, true, true},
      {"same recorded size, sizes on disk differ, same head", 5'000, 5'001, std::string::npos, false, false},
  };
  // Each case gets its own drive database and folder, so rows of earlier cases never join a later
  // group.
  int drive = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string bytes = random_bytes(std::max(c.size_a, c.size_b), 7);
    std::string b = bytes.substr(0, c.size_b);
    // Flips the lowest bit of one byte of b, leaving its length unchanged.
    if (c.changed_byte != std::string::npos) b[c.changed_byte] = static_cast<char>(b[c.changed_byte] ^ 1);
    const std::string folder = "case" + std::to_string(drive);
    const std::string drive_name = "Drive" + std::to_string(drive++);
    // Both rows are recorded with size_a, so they always share a recorded size and reach the
    // digest step even when their sizes on disk differ.
    store_files(drive_name, "s1",
                {{make_file(folder + "/a.mp3", bytes.substr(0, c.size_a)), c.size_a},
                 {make_file(folder + "/b.mp3", b), c.size_a}});
    // A fresh file system per case keeps the read count to this case alone; a kRead call is taken
    // as the sign of a full read.
    FaultInjectingFileSystem file_system;

    Result<ContentDuplicateReport> report = find_content_duplicates(file_system, "s1", drive_name, 2);
    ASSERT_OK(report);
    EXPECT_EQ(report->groups.size(), c.grouped ? 1u : 0u);
    EXPECT_EQ(file_system.count(FsOp::kRead) > 0, c.full_read);
  }
}

TEST_F(ContentDuplicatesTest, PathsThatNameOneFileCountOnceAndOtherKindsOfFileDropOut) {
  const std::string bytes = random_bytes(70'000, 3);
  const std::string original = make_file("Music/song.mp3", bytes);
  const std::string hard_link = (drive_ / "Music/song hard link.mp3").string();
  // The hard link and the original are one file on disk; the hard link's row is stored first and
  // is the path that stays.
  ASSERT_EQ(::link(original.c_str(), hard_link.c_str()), 0);
  const std::string symbolic_link = (drive_ / "Music/song link.mp3").string();
  std::filesystem::create_symlink(original, symbolic_link);
  const std::string copy = make_file("Backup/song.mp3", bytes);
  // A FIFO behind a recorded link: opening it to read would wait for a writer.
  const std::string fifo = (drive_ / "pipe").string();
  // The FIFO is only reachable through the symlink recorded as pipe.mp3, so the finder must see
  // through the link and skip it without opening it.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  const std::string fifo_link = (drive_ / "Music/pipe.mp3").string();
  std::filesystem::create_symlink(fifo, fifo_link);
  // A file and its link alone: no duplicate.
  const std::string lonely = make_file("Other/lonely.mp3", random_bytes(80'000, 4));
  const std::string lonely_link = (drive_ / "Other/lonely link.mp3").string();
  // A file and a symlink to it are one file, so this pair must not form a group.
  std::filesystem::create_symlink(lonely, lonely_link);

  store_files("Drive", "s1",
              {{hard_link, 70'000},
               {symbolic_link, 70'000},
               {fifo_link, 70'000},
               {original, 70'000},
               {copy, 70'000},
               {lonely, 80'000},
               {lonely_link, 80'000}});

  const ContentDuplicateReport report = find();
  // Only hard_link and copy remain: original and symbolic_link name the hard link's file, and the
  // FIFO drops out. With 70,000 bytes wasted, files_scanned still counts all 7 rows.
  EXPECT_EQ(paths_of(report), (std::vector<std::vector<std::string>>{{hard_link, copy}}));
  EXPECT_EQ(report.total_wasted_bytes, 70'000u);
  EXPECT_EQ(report.files_scanned, 7u);
}

TEST_F(ContentDuplicatesTest, CorruptUnreadableVanishedAndUnsharedRowsTakeNoPart) {
  const std::string bytes = random_bytes(60'000, 5);
  const std::string a = make_file("a.mp3", bytes);
  const std::string b = make_file("b.mp3", bytes);
  const std::string corrupt = make_file("corrupt.mp3", bytes);
  const std::string gone = make_file("gone.mp3", bytes);
  const std::string unshared = make_file("unshared.mp3", random_bytes(61'000, 6));
  // The corrupt flag is set on the corrupt row only.
  store_files("Drive", "s1",
              {{a, 60'000}, {corrupt, 60'000, "mp3", true}, {gone, 60'000}, {b, 60'000}, {unshared, 61'000}});
  // A row with a non-numeric size that points at a's path. It must be skipped rather than fail the
  // run or add a third copy of a.
  exec_on("Drive",
          "INSERT INTO media_files (id, scan_id, filename, path, extension, size_bytes, media_type)"
          " VALUES ('bad', 's1', 'x.mp3', '" +
              a + "', 'mp3', 'sixty thousand', 'audio')");
  // Removed after its row was stored, so the row names a file that has vanished.
  std::filesystem::remove(gone);

  const ContentDuplicateReport report = find();
  EXPECT_EQ(paths_of(report), (std::vector<std::vector<std::string>>{{a, b}}));
  // Neither the corrupt row nor the unreadable row is counted.
  EXPECT_EQ(report.files_scanned, 4u);  // a, gone, b, unshared
  // A size no other row shares is never opened.
  for (const fs::FsCall& call : file_system_.calls()) {
    EXPECT_NE(call.first, unshared);
    EXPECT_NE(call.first, corrupt);
  }
}

TEST_F(ContentDuplicatesTest, AGroupWhoseFullReadsFailButForOneCopyVanishes) {
  const std::string bytes = random_bytes(300'000, 8);
  const std::string a = make_file("a.mp3", bytes);
  const std::string b = make_file("b.mp3", bytes);
  const std::string c = make_file("c.mp3", bytes);
  store_files("Drive", "s1", {{a, 300'000}, {b, 300'000}, {c, 300'000}});
  // Full reads of a and c fail, leaving b as the only confirmed copy, and a group of one is not
  // reported.
  file_system_.fail_path(FsOp::kRead, a, EIO);
  file_system_.fail_path(FsOp::kRead, c, EIO);

  const ContentDuplicateReport report = find();
  EXPECT_TRUE(report.groups.empty());
  // All three rows count as scanned even though no group survives.
  EXPECT_EQ(report.files_scanned, 3u);
  EXPECT_EQ(report.total_duplicate_count, 0u);
}

TEST_F(ContentDuplicatesTest, ShortReadsGiveTheSamePartialDigest) {
  const std::string bytes = random_bytes(200'001, 9);
  const std::string file = make_file("big.mp3", bytes);
  Md5 expected;
  // Multiplying the byte table out would invite a misread, so the existing comment is taken as it
  // stands.
  const std::array<char, 8> size = {0x41, 0x0d, 0x03, 0, 0, 0, 0, 0};  // 200,001 little-endian
  expected.update(std::string_view(size.data(), size.size()));
  // The expected digest hashes the 8-byte size, then the head of 65,536 bytes, then the last
  // 65,536 bytes, in that order.
  expected.update(std::string_view(bytes).substr(0, 65'536));
  expected.update(std::string_view(bytes).substr(200'001 - 65'536));
  const Md5Digest want = expected.finish();

  for (const std::size_t limit : {0u, 1'000u, 65'535u}) {
    SCOPED_TRACE(limit);
    FaultInjectingFileSystem short_reads;
    // Makes each read return at most this many bytes. The digest must still match, so
    // partial_digest has to keep reading until each range is full.
    short_reads.set_max_read_size(limit);
    std::optional<Md5Digest> partial = partial_digest(short_reads, file);
    ASSERT_TRUE(partial.has_value());
    EXPECT_EQ(*partial, want);
  }
}

TEST_F(ContentDuplicatesTest, HashingInParallelGivesWhatOneThreadGives) {
  // A few hundred files: groups of true copies, near copies and lone files
  // over a handful of sizes, some above the tail threshold.
  std::vector<StoredFile> files;
  // 131,073 is one byte above the tail threshold, and the other sizes fall below or above it.
  const std::size_t sizes[] = {3'000, 70'000, 131'073, 150'000};
  for (int i = 0; i < 300; ++i) {
    const std::size_t size = sizes[i % 4];
    // Seeds repeat every 37 files and sizes every 4, so files 148 apart hold the same bytes and
    // form true groups of two or three.
    std::string bytes = random_bytes(size, static_cast<std::uint32_t>(i % 37));
    // Every eleventh file has its middle byte flipped. At 131,073 bytes that is byte 65,536,
    // between head and tail, and at 150,000 bytes byte 75,000 is also outside both. These near
    // copies therefore pass the sieve and must be split by the full read.
    if (i % 11 == 0) bytes[size / 2] = static_cast<char>(bytes[size / 2] ^ 1);
    const char* extension = (i % 3 == 0) ? "wav" : "mp3";
    files.push_back({make_file("f/" + std::to_string(i) + "." + extension, bytes), size, extension});
  }
  store_files("Drive", "s1", files);

  const ContentDuplicateReport one = find(1);
  const ContentDuplicateReport many = find(8);
  // Guards against a vacuous comparison in which both runs find nothing.
  EXPECT_GT(one.groups.size(), 20u);
  // Comparing the serialized reports requires the same groups in the same order, with the same
  // file order and totals.
  EXPECT_EQ(json::write_compact(many), json::write_compact(one));
}

TEST_F(ContentDuplicatesTest, AnUnknownScanGivesAnEmptyReportAndAFailingStepAnError) {
  store_files("Drive", "s1", {{make_file("a.mp3", "aa"), 2}, {make_file("b.mp3", "aa"), 2}});
  // An unknown scan id is not an error: it gives a report with every list empty and every count
  // zero.
  Result<ContentDuplicateReport> unknown = find_content_duplicates(file_system_, "no such scan", "Drive");
  ASSERT_OK(unknown);
  EXPECT_EQ(json::write_compact(*unknown),
            R"({"groups":[],"total_duplicate_count":0,"total_wasted_bytes":0,"files_scanned":0,"groups_found":0})");

  // From here every media_files row fails to read while the scans table stays readable.
  break_file_rows("Drive");
  EXPECT_ERR(find_content_duplicates(file_system_, "s1", "Drive"), "Row error: database disk image is malformed");
  // No file was opened, so the row error ends the run before any file is touched.
  EXPECT_EQ(file_system_.count(FsOp::kOpen), 0);
}

}  // namespace
}  // namespace velmaris::dedup
