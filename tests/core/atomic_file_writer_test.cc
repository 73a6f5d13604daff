#include "core/atomic_file_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "core/fs/fault_injecting_file_system.h"
#include "core/fs/posix_file_system.h"
#include "core/fs/temporary_files.h"
#include "core/os_error.h"
#include "core/store_file.h"
#include "support/assert_ok.h"
#include "support/temp_folder.h"

namespace velmaris {
namespace {

using testing::read_test_file;
using testing::write_test_file;

std::vector<std::string> names_in(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
  return names;
}

// The target changes only at commit, all at once; a writer given up before
// (dropped, or after a failed write) leaves the target and no temporary file.
TEST(AtomicFileWriterTest, TheTargetChangesOnlyAtCommit) {
  testing::TempFolder temp;
  const std::filesystem::path target = temp / "out.json";
  write_test_file(target, "old");
  fs::FaultInjectingFileSystem file_system;
  {
    Result<AtomicFileWriter> dropped = AtomicFileWriter::create(file_system, target);
    ASSERT_OK(dropped);
    ASSERT_OK(dropped->append("new, "));
    EXPECT_EQ(read_test_file(target), "old");
  }
  EXPECT_EQ(names_in(temp.path()), std::vector<std::string>{"out.json"});

  file_system.fail_nth(fs::FsOp::kWrite, 3, ENOSPC);  // counted over the file system's life
  Result<AtomicFileWriter> failed = AtomicFileWriter::create(file_system, target);
  ASSERT_OK(failed);
  ASSERT_OK(failed->append("new, "));
  EXPECT_ERR(failed->append("more"), os_error_text(ENOSPC));
  EXPECT_FALSE(failed->append("again"));
  EXPECT_FALSE(failed->commit());
  EXPECT_EQ(read_test_file(target), "old");
  EXPECT_EQ(names_in(temp.path()), std::vector<std::string>{"out.json"});

  Result<AtomicFileWriter> written = AtomicFileWriter::create(file_system, target);
  ASSERT_OK(written);
  ASSERT_OK(written->append("new, "));
  ASSERT_OK(written->append("complete"));
  ASSERT_OK(written->commit());
  EXPECT_EQ(read_test_file(target), "new, complete");
  EXPECT_EQ(names_in(temp.path()), std::vector<std::string>{"out.json"});
}

// What a process killed before its rename left in a folder (a writer's
// temporary file, a move's temporary folder) is removed by the first writer
// into that folder in this process; never what another writer still holds.
// The folder is listed once per run, however many writers write into it, on
// however many threads.
TEST(AtomicFileWriterTest, TheFirstWriterIntoAFolderRemovesItsLeftoversOnce) {
  testing::TempFolder temp;
  const std::filesystem::path folder = temp / "Reports";
  write_test_file(folder / ".old.html.velmaris-tmp-0123456789abcdef", "a killed report");
  write_test_file(folder / ".Live.velmaris-tmp-fedcba9876543210" / "1.mp3", "a killed move's");
  write_test_file(folder / ".old.html.velmaris-tmp-XYZ", "the user's");
  auto held = fs::create_temporary_beside(fs::PosixFileSystem::instance(), folder / "other.html", 0644);
  ASSERT_OK(held);
  fs::FaultInjectingFileSystem file_system;

  constexpr int kWriters = 8;
  std::vector<std::string> expected = {".old.html.velmaris-tmp-XYZ", held->name.filename()};
  std::vector<Status> results(kWriters, Ok());
  std::vector<std::thread> writers;
  for (int i = 0; i < kWriters; ++i) {
    const std::string name = "report " + std::to_string(i) + ".html";
    expected.push_back(name);
    writers.emplace_back([&, i, name] {
      Result<AtomicFileWriter> writer = AtomicFileWriter::create(file_system, folder / name);
      if (!writer) {
        results[i] = Err(writer.error());
        return;
      }
      results[i] = writer->append(name);
      if (results[i]) results[i] = writer->commit();
    });
  }
  for (std::thread& writer : writers) writer.join();
  for (const Status& result : results) EXPECT_OK(result);
  const auto listings_of_folder = [&] {
    int listings = 0;
    for (const fs::FsCall& call : file_system.calls()) {
      if (call.op == fs::FsOp::kListFolder && call.first == folder) ++listings;
    }
    return listings;
  };
  EXPECT_EQ(listings_of_folder(), 1);
  std::vector<std::string> names = names_in(folder);
  std::sort(names.begin(), names.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(names, expected);

  // Met once in this run, however spelled: what is left there now waits for
  // the next run.
  write_test_file(folder / ".new.html.velmaris-tmp-00000000000000ff", "");
  ASSERT_OK(replace_file_atomic(file_system, folder / "." / "report 0.html", "again"));
  EXPECT_EQ(listings_of_folder(), 1);
  EXPECT_TRUE(std::filesystem::exists(folder / ".new.html.velmaris-tmp-00000000000000ff"));
}

}  // namespace
}  // namespace velmaris
