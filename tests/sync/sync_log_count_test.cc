#include "sync/sync_log_count.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "core/fs/fault_injecting_file_system.h"
#include "core/fs/posix_file_system.h"
#include "support/temp_folder.h"

namespace velmaris::sync {
namespace {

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
    "sent 8.21M bytes  received 54 bytes  5.47M bytes/sec\n"
    "total size is 8.20M  speedup is 1.00\n";

TEST(SyncLogCountTest, CountsTheFileNamesOfAnRsyncLog) {
  const struct {
    std::string_view name;
    std::string_view log;
    std::uint64_t files;
    std::string_view last_file;
  } cases[] = {
      {"two files", kTwoFileLog, 2, "Karaoke/b.mp3"},
      {"empty log", "", 0, ""},
      {"only a header", "sending incremental file list\n", 0, ""},
      {"leading spaces", "   a.mp3\n", 1, "a.mp3"},
      {"a created folder counts", "created directory /media/B/Music\na.mp3\n", 2, "a.mp3"},
      // A file still being copied: its progress line has no xfr# yet.
      {"progress of the file being copied", "a.mp3\n\r     32.77K   1%    5.21MB/s    0:00:00", 2,
       "32.77K   1%    5.21MB/s    0:00:00"},
      // Progress segments joined by carriage returns are one line.
      {"carriage-return progress segments",
       "b.mp3\n\r   32.77K   1%  5.21MB/s  0:00:00\r    2.50M 100%  108.37MB/s  0:00:00 (xfr#3, to-chk=0/5)\n", 1,
       "b.mp3"},
      {"statistics lines",
       "Number of files: 5\nTotal file size: 2.50M bytes\nFile list size: 0\nLiteral data: 0 bytes\n"
       "Matched data: 0 bytes\nrsync error: some files vanished\n",
       0, ""},
      {"prefixes are case-sensitive", "number one.mp3\ntotally.mp3\nsending.mp3\n", 2, "totally.mp3"},
      {"a CRLF line", "a.mp3\r\nb.mp3\r\n", 2, "b.mp3"},
      {"no line feed at the end", "a.mp3\nb.mp3", 2, "b.mp3"},
      {"Unicode white space beyond ASCII", "\u00a0\u3000Caf\u00e9.mp3\u2003\n\u2028\n", 1, "Caf\u00e9.mp3"},
      {"a folder entry after trimming", "Karaoke/ \u00a0\n", 0, ""},
      // Reading stops at the first line that is not UTF-8; the lines before it count.
      {"cut at invalid UTF-8", "a.mp3\nb\xff.mp3\nc.mp3\n", 1, "a.mp3"},
      {"invalid UTF-8 in the last unended line", "a.mp3\nb\xc3", 1, "a.mp3"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (const std::size_t piece : {std::string_view::npos, std::size_t{1}, std::size_t{2}, std::size_t{7}}) {
      SCOPED_TRACE(piece);
      const LogCount count = count_text(c.log, piece);
      EXPECT_EQ(count.files, c.files);
      EXPECT_EQ(count.last_file, c.last_file);
    }
  }
}

TEST(SyncLogCountTest, ReadsALogFileOfLongLinesInPieces) {
  testing::TempFolder temp;
  const std::string long_name = std::string(20000, 'x') + ".mp3";
  std::string log(kTwoFileLog);
  for (int i = 0; i < 500; ++i) log += "Folder/song " + std::to_string(i) + ".mp3\n";
  log += long_name + "\n\r  1.00K 100%  0.00kB/s  0:00:00 (xfr#501, to-chk=0/503)\n";
  testing::write_test_file(temp / "sync.log", log);

  fs::FaultInjectingFileSystem file_system;
  const LogCount count = count_log_files(file_system, temp / "sync.log");
  EXPECT_EQ(count.files, 503u);
  EXPECT_EQ(count.last_file, long_name);
  // Only read: nothing opened for writing, nothing written or renamed.
  for (const fs::FsCall& call : file_system.calls()) {
    EXPECT_TRUE(call.op == fs::FsOp::kStat || call.op == fs::FsOp::kOpen || call.op == fs::FsOp::kRead)
        << fs::fs_op_name(call.op);
  }

  const LogCount missing = count_log_files(file_system, temp / "gone.log");
  EXPECT_EQ(missing.files, 0u);
  EXPECT_EQ(missing.last_file, "");
}

TEST(SyncLogCountTest, AReadErrorKeepsTheLinesBeforeIt) {
  testing::TempFolder temp;
  testing::write_test_file(temp / "sync.log", "a.mp3\n" + std::string(9000, 'y') + "\nlast.mp3\n");
  fs::FaultInjectingFileSystem file_system;
  file_system.fail_nth(fs::FsOp::kRead, 2, EIO);
  const LogCount count = count_log_files(file_system, temp / "sync.log");
  EXPECT_EQ(count.files, 1u);
  EXPECT_EQ(count.last_file, "a.mp3");
}

}  // namespace
}  // namespace velmaris::sync
