/*
 * Tests LogLineCounter and count_log_files. LogLineCounter reads an rsync -avh --progress log
 * given in pieces, and count_log_files feeds it a log file through a FileSystem. Text goes in
 * through add, which may cut a line or a UTF-8 sequence anywhere, and finish is called once the
 * text ends so a last unended line is read. count then gives the file count, the file being copied
 * with its last percent, how the run ended, and the error lines. Each table case runs whole and
 * also in pieces of 1, 2 and 7 bytes, and every run must give the same result.
 */
#include "sync/sync_log_count.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "core/fs/fault_injecting_file_system.h"
#include "core/fs/posix_file_system.h"
#include "support/temp_folder.h"

namespace velmaris::sync {
namespace {

// Feeds log to a fresh counter in pieces of piece bytes, the last one shorter; the default npos
// sends it in one piece. An empty log makes no add call, only finish.
LogCount count_text(std::string_view log, std::size_t piece = std::string_view::npos) {
  LogLineCounter counter;
  while (!log.empty()) {
    const std::size_t size = std::min(piece, log.size());
    counter.add(log.substr(0, size));
    log.remove_prefix(size);
  }
  counter.finish();
  return counter.count();
}

// The log of `rsync -avh --progress` copying a.mp3 and Karaoke/b.mp3.
constexpr std::string_view kTwoFileLog =
    "sending incremental file list\n"
    "./\n"
    "a.mp3\n"
    "\r          4.10M 100%  120.00MB/s    0:00:00 (xfr#1, to-chk=1/3)\n"
    "Karaoke/\n"
    "Karaoke/b.mp3\n"
    "\n"
    "sent 8.21M bytes  received 54 bytes  5.47M bytes/sec\n"
    "total size is 8.20M  speedup is 1.00\n";

// Each piece size a log may arrive in: whole, and cut at every few bytes.
constexpr std::size_t kPieces[] = {std::string_view::npos, 1, 2, 7};

// A line counts when it names a non-folder entry, when it is a created directory line, or when it
// is a progress line without xfr#. Folders ending in /, headers, statistics, empty lines,
// completed progress lines and rsync's messages do not count. A receiver failure whose path names
// a listed file takes one off the count and leaves current_file as it was. In the full-disk case,
// a.mp3 and b.mp4 give 2, and the write failure on b.mp4 leaves 1.
TEST(SyncLogCountTest, CountsTheFileNamesOfAnRsyncLogAndNamesTheFileBeingCopied) {
  const struct {
    std::string_view name;
    std::string_view log;
    std::uint64_t files;
    std::string_view current_file;
    std::optional<std::uint32_t> percent;
  } cases[] = {
      {"two files", kTwoFileLog, 2, "Karaoke/b.mp3", std::nullopt},
      {"empty log", "", 0, "", std::nullopt},
      {"only a header", "sending incremental file list\n", 0, "", std::nullopt},
      {"leading spaces", "   a.mp3\n", 1, "a.mp3", std::nullopt},
      {"a created folder counts", "created directory /media/B/Music\na.mp3\n", 2, "a.mp3", std::nullopt},
      // A file still being copied: its progress line has no xfr# yet, and
      // counts, but the file is the line that names it.
      {"progress of the file being copied", "a.mp3\n\r     32.77K   1%    5.21MB/s    0:00:00", 2, "a.mp3", 1},
      {"progress segments of a large file, oldest first",
       "video.mp4\n\r   32.77K   0%  200.00kB/s    0:17:28\r   12.09M   5%   11.52MB/s    0:00:16"
       "\r   98.30M  49%   12.01MB/s    0:00:08",
       2, "video.mp4", 49},
      // rsync writes a segment in pieces: one cut short has no figure yet.
      {"the last segment cut short", "a.mp3\n\r   32.77K   0%  5.21MB/s  0:00:00\r   12.0", 2, "a.mp3", 0},
      {"only progress segments", "\r   32.77K   0%  200.00kB/s    0:17:28\r   12.09M   5%   11.52MB/s    0:00:16", 1,
       "", 5},
      // Progress segments joined by carriage returns are one line.
      {"carriage-return progress segments of a copied file",
       "b.mp3\n\r   32.77K   1%  5.21MB/s  0:00:00\r    2.50M 100%  108.37MB/s  0:00:00 (xfr#3, to-chk=0/5)\n", 1,
       "b.mp3", 100},
      {"the next file has no figure yet", "a.mp3\n\r    2.50M 100%  108.37MB/s  0:00:00 (xfr#1, to-chk=1/5)\nb.mp3\n",
       2, "b.mp3", std::nullopt},
      {"a name with a percent sign", "a.mp3\nrock 100% live.mp3\n", 2, "rock 100% live.mp3", std::nullopt},
      {"statistics lines",
       "Number of files: 5\nTotal file size: 2.50M bytes\nFile list size: 0\nLiteral data: 0 bytes\n"
       "Matched data: 0 bytes\nrsync error: some files vanished\n",
       0, "", std::nullopt},
      // rsync's messages are never counted.
      {"a vanished file", "a.mp3\nfile has vanished: \"/media/A/b.mp3\"\n", 1, "a.mp3", std::nullopt},
      {"a folder in the way",
       "sending incremental file list\ncould not make way for new regular file: a.mp3\n"
       "cannot delete non-empty directory: a.mp3\nc.mp3\n"
       "\r              2 100%    0.00kB/s    0:00:00 (xfr#1, to-chk=2/5)\n",
       1, "c.mp3", 100},
      {"a folder rsync could not make",
       "Karaoke/\nrsync: [generator] recv_generator: mkdir \"/media/B/Karaoke\" failed: Read-only file system (30)\n"
       "*** Skipping any contents from this failed directory ***\n",
       0, "", std::nullopt},
      // A file listed, then refused by the receiver: not copied, not counted.
      {"a file the receiver could not create",
       "Beyonc\u00e9 - Caf\u00e9.mp3\n\r              1 100%    0.00kB/s    0:00:00 (xfr#1, to-chk=2/4)\n"
       "rsync: [receiver] mkstemp \"/media/B/.Beyonc\u00e9 - Caf\u00e9.mp3.HbvNaF\" failed: Read-only file system (30)\n",
       0, "Beyonc\u00e9 - Caf\u00e9.mp3", 100},
      {"a file the receiver could not rename into place",
       "a.mp3\nb.mp3\nrsync: [receiver] rename \"/media/B/.a.mp3.Xy12Ab\" -> \"a.mp3\": Permission denied (13)\n", 1,
       "b.mp3", std::nullopt},
      // The latest listed name the path ends with: Karaoke/b.mp3, then b.mp3.
      {"two files of one name",
       "b.mp3\nKaraoke/b.mp3\nc.mp3\n"
       "rsync: [receiver] mkstemp \"/media/B/Karaoke/.b.mp3.AAAAAA\" failed: Read-only file system (30)\n"
       "rsync: [receiver] mkstemp \"/media/B/.b.mp3.BBBBBB\" failed: Read-only file system (30)\n",
       1, "c.mp3", std::nullopt},
      {"a failure about a file not listed", "a.mp3\nrsync: [receiver] write failed on \"/media/B/z.mp3\": Bad (5)\n", 1,
       "a.mp3", std::nullopt},
      // A full disk: rsync writes its message after the progress figures of
      // the file it stopped in.
      {"a message after progress figures",
       "a.mp3\n\r   3.00M 100%   28.88MB/s    0:00:00 (xfr#1, to-chk=1/3)\nb.mp4\n"
       "\r         32.77K   1%  307.69kB/s    0:00:09  rsync: [receiver] write failed on \"/media/B/b.mp4\": No "
       "space left on device (28)\n",
       1, "b.mp4", 1},
      {"a message right after the time of a progress segment",
       "b.mp4\n\r         32.77K   1%  307.69kB/s    0:00:09[receiver] write failed\n", 1, "b.mp4", 1},
      {"names that hold rsync's words",
       "Karaoke/could not make way for new regular file: x.mp3\nLive/rsync: [receiver] write failed.mp3\n"
       "failed to sync.mp3\nskipping intro.mp3\n",
       4, "skipping intro.mp3", std::nullopt},
      {"prefixes are case-sensitive", "number one.mp3\ntotally.mp3\nsending.mp3\n", 2, "totally.mp3", std::nullopt},
      {"a CRLF line", "a.mp3\r\nb.mp3\r\n", 2, "b.mp3", std::nullopt},
      {"no line feed at the end", "a.mp3\nb.mp3", 2, "b.mp3", std::nullopt},
      {"a carriage return ending the last unended line", "a.mp3\nb.mp3\r", 2, "b.mp3", std::nullopt},
      {"Unicode white space beyond ASCII", "\u00a0\u3000Caf\u00e9.mp3\u2003\n\u2028\n", 1, "Caf\u00e9.mp3",
       std::nullopt},
      {"a folder entry after trimming", "Karaoke/ \u00a0\n", 0, "", std::nullopt},
      // rsync writes names as they are on disk: bytes that are not UTF-8 read
      // as U+FFFD, and reading goes on.
      {"a name that is not UTF-8", "a.mp3\nCaf\xe9.mp3\nc.mp3\n", 3, "c.mp3", std::nullopt},
      {"invalid UTF-8 in the last unended line", "a.mp3\nb\xc3", 2, "b\uFFFD", std::nullopt},
      {"a failure about a name that is not UTF-8",
       "Caf\xe9.mp3\nrsync: [receiver] mkstemp \"/media/B/.Caf\xe9.mp3.HbvNaF\" failed: Read-only file system (30)\n", 0,
       "Caf\uFFFD.mp3", std::nullopt},
  };
  // current_file is the latest named line. Its percent is the figure of the last whole segment
  // after it: a segment cut short keeps the earlier 0, and a new name resets it to none. Trimming
  // removes Unicode white space such as no-break, ideographic and em spaces, and a line of only
  // U+2028 is empty. Bytes that are not UTF-8, such as a lone 0xe9 or a cut-off 0xc3, read as
  // U+FFFD, and a failure that names such a file still matches it.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Pieces of 1 and 2 bytes split é and each \r\n pair between add calls. The counter must carry
    // the partial line and the partial sequence across calls, so a split é still comes out as é,
    // not U+FFFD.
    for (const std::size_t piece : kPieces) {
      SCOPED_TRACE(piece);
      const LogCount count = count_text(c.log, piece);
      EXPECT_EQ(count.files, c.files);
      EXPECT_EQ(count.current_file, c.current_file);
      // nullopt, meaning no figure after the latest name, and 0, meaning a segment read 0%, must
      // stay distinct.
      EXPECT_EQ(count.current_file_percent, c.percent);
    }
  }
}

// The log of a run that reached rsync's end with exit 23: one folder it could
// not read, the summary, and rsync's closing error.
constexpr std::string_view kUnreadableFolderLog =
    "sending incremental file list\n"
    "rsync: [sender] opendir \"/media/A/locked\" failed: Permission denied (13)\n"
    "./\n"
    "c.mp3\n"
    "\r              2 100%    0.00kB/s    0:00:00 (xfr#1, to-chk=3/5)\n"
    "locked/\n"
    "\n"
    "sent 264 bytes  received 106 bytes  740.00 bytes/sec\n"
    "total size is 4  speedup is 0.01\n"
    "rsync error: some files/attrs were not transferred (see previous errors) (code 23) at main.c(1338) "
    "[sender=3.2.7]\n";

// The ending is kSummary when the log ends with an empty line, a sent line and a total size line,
// and kSummaryAndError when an rsync error line follows them. An rsync warning there keeps
// kSummary. A file listed after the summary, lines ending in /, or a sent line of another shape
// gives kUnfinished. The kept lines include rsync:, rsync error:, rsync warning:, file has
// vanished and both folder-in-the-way messages. A message written after progress figures is kept
// from its rsync: start, so the full-disk case keeps three.
TEST(SyncLogCountTest, TellsHowTheRunEndedAndKeepsItsErrorLines) {
  // 25 opendir lines: error_lines stops at kKeptErrorLines, while error_line_count still counts
  // all 25.
  std::string many_errors = "sending incremental file list\n";
  for (int i = 1; i <= 25; ++i) many_errors += "rsync: [sender] opendir \"/A/" + std::to_string(i) + "\" failed\n";
  const struct {
    std::string_view name;
    std::string log;
    LogEnding ending;
    std::vector<std::string> first_errors;  // the first two kept
    std::size_t kept;
    std::uint64_t error_count;
  } cases[] = {
      {"the summary closes the run", std::string(kTwoFileLog), LogEnding::kSummary, {}, 0, 0},
      {"an error after the summary",
       std::string(kUnreadableFolderLog),
       LogEnding::kSummaryAndError,
       {"rsync: [sender] opendir \"/media/A/locked\" failed: Permission denied (13)",
        "rsync error: some files/attrs were not transferred (see previous errors) (code 23) at main.c(1338) "
        "[sender=3.2.7]"},
       2,
       2},
      // Exit 24: a warning is not an error.
      {"a warning after the summary",
       "a.mp3\nfile has vanished: \"/media/A/b.mp3\"\n\nsent 9 bytes  received 35 bytes  88.00 bytes/sec\n"
       "total size is 3  speedup is 0.07\nrsync warning: some files vanished before they could be transferred "
       "(code 24)\n",
       LogEnding::kSummary,
       {"file has vanished: \"/media/A/b.mp3\"",
        "rsync warning: some files vanished before they could be transferred (code 24)"},
       2,
       2},
      {"stopped half-way",
       "sending incremental file list\na.mp3\n\r   12.09M   5%   11.52MB/s    0:00:16",
       LogEnding::kUnfinished,
       {},
       0,
       0},
      {"ended by a signal",
       "a.mp3\nrsync error: received SIGINT, SIGTERM, or SIGHUP (code 20) at rsync.c(713) [sender=3.2.7]\n",
       LogEnding::kUnfinished,
       {"rsync error: received SIGINT, SIGTERM, or SIGHUP (code 20) at rsync.c(713) [sender=3.2.7]"},
       1,
       1},
      {"a total without the sent line", "a.mp3\ntotal size is 3  speedup is 0.07\n", LogEnding::kUnfinished, {}, 0, 0},
      {"the summary's lines without the empty line before them",
       "a.mp3\nsent 9 bytes  received 35 bytes  88.00 bytes/sec\ntotal size is 3  speedup is 0.07\n",
       LogEnding::kUnfinished,
       {},
       0,
       0},
      // rsync was killed right after listing them.
      {"folders named like the summary",
       "a.mp3\n\nsent 1 bytes  received 2 bytes  3 bytes/sec/\ntotal size is 4  speedup is 1.00/\n",
       LogEnding::kUnfinished,
       {},
       0,
       0},
      {"a full disk",
       "b.mp4\n\r         32.77K   1%  307.69kB/s    0:00:09  rsync: [receiver] write failed on \"/media/B/b.mp4\": No "
       "space left on device (28)\nrsync error: error in file IO (code 11) at receiver.c(657) [receiver=3.5.0]\n\n"
       "rsync: [sender] write error: Broken pipe (32)\n",
       LogEnding::kUnfinished,
       {"rsync: [receiver] write failed on \"/media/B/b.mp4\": No space left on device (28)",
        "rsync error: error in file IO (code 11) at receiver.c(657) [receiver=3.5.0]"},
       3,
       3},
      {"a folder in the way",
       "sending incremental file list\ncould not make way for new regular file: a.mp3\n"
       "cannot delete non-empty directory: a.mp3\nc.mp3\n\nsent 186 bytes  received 134 bytes  640.00 bytes/sec\n"
       "total size is 6  speedup is 0.02\nrsync error: some files/attrs were not transferred (see previous errors) "
       "(code 23) at main.c(1394) [sender=3.5.0]\n",
       LogEnding::kSummaryAndError,
       {"could not make way for new regular file: a.mp3", "cannot delete non-empty directory: a.mp3"},
       3,
       3},
      {"a file listed after a summary", std::string(kTwoFileLog) + "c.mp3\n", LogEnding::kUnfinished, {}, 0, 0},
      {"a statistics line that only looks like the summary",
       "a.mp3\nsent 3 files\ntotal size is 3  speedup is 1\n",
       LogEnding::kUnfinished,
       {},
       0,
       0},
      {"more error lines than are kept",
       many_errors,
       LogEnding::kUnfinished,
       {"rsync: [sender] opendir \"/A/1\" failed", "rsync: [sender] opendir \"/A/2\" failed"},
       kKeptErrorLines,
       25},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (const std::size_t piece : kPieces) {
      SCOPED_TRACE(piece);
      const LogCount count = count_text(c.log, piece);
      EXPECT_EQ(count.ending, c.ending);
      // The size is asserted first so the loop below never indexes past a shorter error_lines. At
      // most the first two kept lines are compared.
      ASSERT_EQ(count.error_lines.size(), c.kept);
      for (std::size_t i = 0; i < c.first_errors.size(); ++i) EXPECT_EQ(count.error_lines[i], c.first_errors[i]);
      EXPECT_EQ(count.error_line_count, c.error_count);
    }
  }
}

TEST(SyncLogCountTest, ReadsALogFileOfLongLinesInPieces) {
  testing::TempFolder temp;
  const std::string long_name = std::string(20000, 'x') + ".mp3";
  // kTwoFileLog, then 500 more names and a name of over 20,000 bytes, so lines span the pieces
  // that count_log_files reads.
  std::string log(kTwoFileLog);
  for (int i = 0; i < 500; ++i) log += "Folder/song " + std::to_string(i) + ".mp3\n";
  log += long_name + "\n\r  1.00K 100%  0.00kB/s  0:00:00 (xfr#501, to-chk=0/503)\n";
  testing::write_test_file(temp / "sync.log", log);

  // With no fault set, the file system only records each call, which the loop below checks.
  fs::FaultInjectingFileSystem file_system;
  const LogCount count = count_log_files(file_system, temp / "sync.log");
  EXPECT_TRUE(count.found);
  // 2 names from kTwoFileLog, plus 500, plus the long name make 503; the closing progress line has
  // xfr#, so it does not count. The names after the summary make the ending kUnfinished.
  EXPECT_EQ(count.files, 503u);
  EXPECT_EQ(count.current_file, long_name);
  EXPECT_EQ(count.ending, LogEnding::kUnfinished);
  // Only read: nothing opened for writing, nothing written or renamed.
  for (const fs::FsCall& call : file_system.calls()) {
    EXPECT_TRUE(call.op == fs::FsOp::kStat || call.op == fs::FsOp::kOpen || call.op == fs::FsOp::kRead)
        << fs::fs_op_name(call.op);
  }

  // A missing log gives found false and an empty count rather than an error.
  const LogCount missing = count_log_files(file_system, temp / "gone.log");
  EXPECT_FALSE(missing.found);
  EXPECT_EQ(missing.files, 0u);
  EXPECT_EQ(missing.current_file, "");
}

// A video that copies for an hour: thousands of progress segments on one
// line, of which only the figure of the last is kept.
TEST(SyncLogCountTest, AFileOfManyProgressSegmentsKeepsItsNameAndOneFigure) {
  testing::TempFolder temp;
  std::string log = "sending incremental file list\nConcert.mp4\n";
  // 50,000 segments on one unended line. The last segment, i = 49999, gives 49999 * 100 / 50000 =
  // 99 by integer division. The line counts once beside Concert.mp4, which makes 2.
  for (int i = 0; i < 50000; ++i) {
    log += "\r    " + std::to_string(i) + ".00M  " + std::to_string(i * 100 / 50000) + "%   11.52MB/s    0:17:28";
  }
  testing::write_test_file(temp / "sync.log", log);
  const LogCount count = count_log_files(fs::PosixFileSystem::instance(), temp / "sync.log");
  EXPECT_EQ(count.files, 2u);
  EXPECT_EQ(count.current_file, "Concert.mp4");
  EXPECT_EQ(count.current_file_percent, 99u);
}

// A failed read keeps what was counted before it: a.mp3 counts, while neither the long y line nor
// last.mp3 does.
TEST(SyncLogCountTest, AReadErrorKeepsTheLinesBeforeIt) {
  testing::TempFolder temp;
  testing::write_test_file(temp / "sync.log", "a.mp3\n" + std::string(9000, 'y') + "\nlast.mp3\n");
  fs::FaultInjectingFileSystem file_system;
  file_system.fail_nth(fs::FsOp::kRead, 2, EIO);
  const LogCount count = count_log_files(file_system, temp / "sync.log");
  EXPECT_EQ(count.files, 1u);
  EXPECT_EQ(count.current_file, "a.mp3");
}

}  // namespace
}  // namespace velmaris::sync
