#include "core/atomic_file_writer.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "core/fs/fault_injecting_file_system.h"
#include "core/os_error.h"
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

}  // namespace
}  // namespace velmaris
