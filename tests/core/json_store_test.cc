/*
 * Tests the JSON store on disk, which works through an injectable file system. write_json_store
 * writes a value as indented JSON. read_json_store returns a nested result: the outer error
 * reports a failed step, and the inner value is empty when the file is absent. update_json_store
 * reads the value and hands it to a change callback, which is never called when the read fails.
 * Each failure names its step (read, parse or write) along with a text. A DuplicateKeys choice
 * either refuses repeated keys or keeps the last one.
 */
#include "core/json_store.h"

#include <cerrno>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "core/fs/fault_injecting_file_system.h"
#include "core/json/record.h"
#include "support/temp_folder.h"

namespace velmaris {

struct StoredTag {
  std::string file_path;
  std::vector<std::string> tags;
};
// The fields listed here become the object keys file_path and tags, in this order, as the expected
// text below shows.
VELMARIS_RECORD(StoredTag, file_path, tags);

namespace {

using testing::read_test_file;
using testing::TempFolder;
using testing::write_test_file;

class JsonStoreTest : public ::testing::Test {
 protected:
  std::filesystem::path store() const { return temp_.path() / "tags" / "file_tags.json"; }
  TempFolder temp_;
  // Each test gets a fresh fixture, so a failure injected in one test does not carry into another.
  fs::FaultInjectingFileSystem file_system_;
};

TEST_F(JsonStoreTest, WritesPrettyAndReadsBackStrictly) {
  const std::vector<StoredTag> tags{{"/a.mp3", {"gig", "slow"}}, {"/b.mp4", {}}};
  ASSERT_TRUE(write_json_store(file_system_, store(), tags).has_value());
  // Expected layout: two-space indent, one array element per line, an empty array as [], and no
  // trailing newline.
  EXPECT_EQ(read_test_file(store()),
            "[\n  {\n    \"file_path\": \"/a.mp3\",\n    \"tags\": [\n      \"gig\",\n      \"slow\"\n    ]\n  },\n"
            "  {\n    \"file_path\": \"/b.mp4\",\n    \"tags\": []\n  }\n]");
  // kFail refuses repeated keys. None are repeated here, so this strict read must succeed.
  auto read = read_json_store<std::vector<StoredTag>>(file_system_, store(), json::DuplicateKeys::kFail);
  ASSERT_TRUE(read.has_value());
  ASSERT_TRUE(read->has_value());
  EXPECT_EQ((**read)[0].tags, (std::vector<std::string>{"gig", "slow"}));
}

TEST_F(JsonStoreTest, SaysWhichStepFailed) {
  // A missing file is not an error: the outer result succeeds and holds an empty inner value.
  auto missing = read_json_store<std::vector<StoredTag>>(file_system_, store(), json::DuplicateKeys::kFail);
  ASSERT_TRUE(missing.has_value());
  EXPECT_FALSE(missing->has_value());

  write_test_file(store(), R"([{"file_path":"/a","file_path":"/b","tags":[]}])");
  auto repeated = read_json_store<std::vector<StoredTag>>(file_system_, store(), json::DuplicateKeys::kFail);
  ASSERT_FALSE(repeated.has_value());
  EXPECT_EQ(repeated.error().step, StoreStep::kParse);
  EXPECT_EQ(repeated.error().text, "duplicate field `file_path`");
  // With kLastWins, the second file_path, "/b", is kept.
  auto last_wins = read_json_store<std::vector<StoredTag>>(file_system_, store(), json::DuplicateKeys::kLastWins);
  ASSERT_TRUE(last_wins.has_value());
  EXPECT_EQ((**last_wins)[0].file_path, "/b");

  // Invalid UTF-8 is caught while reading the file, before any parsing, so the step reported is
  // kRead.
  write_test_file(store(), "[{\"file_path\":\"/\xff\",\"tags\":[]}]");
  auto not_utf8 = read_json_store<std::vector<StoredTag>>(file_system_, store(), json::DuplicateKeys::kFail);
  ASSERT_FALSE(not_utf8.has_value());
  EXPECT_EQ(not_utf8.error().step, StoreStep::kRead);
  EXPECT_EQ(not_utf8.error().text, "stream did not contain valid UTF-8");

  // A store that cannot be parsed is never rewritten by an update.
  const std::string broken = R"([{"file_path":"/a"}])";
  write_test_file(store(), broken);
  auto updated = update_json_store<std::vector<StoredTag>>(
      file_system_, store(), json::DuplicateKeys::kLastWins, [](std::vector<StoredTag>&) -> StoreResult<void> {
        ADD_FAILURE() << "change called on an unreadable store";
        return {};
      });
  ASSERT_FALSE(updated.has_value());
  EXPECT_EQ(updated.error().step, StoreStep::kParse);
  EXPECT_EQ(read_test_file(store()), broken);

  // From here every rename fails with ENOSPC. The write reports kWrite with the system's message
  // and code, and the earlier file content survives.
  file_system_.fail_always(fs::FsOp::kRename, ENOSPC);
  auto unwritable = write_json_store(file_system_, store(), std::vector<StoredTag>{});
  ASSERT_FALSE(unwritable.has_value());
  EXPECT_EQ(unwritable.error().step, StoreStep::kWrite);
  EXPECT_EQ(unwritable.error().text, "No space left on device (os error 28)");
  EXPECT_EQ(read_test_file(store()), broken);
}

// Eight threads each add twenty distinct entries to the same file through update_json_store. The
// final read must hold all 160, so one update's read, change and write must not interleave with
// another's.
TEST_F(JsonStoreTest, ConcurrentUpdatesLoseNothing) {
  constexpr int kThreads = 8;
  constexpr int kUpdatesEach = 20;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < kUpdatesEach; ++i) {
        auto updated = update_json_store<std::vector<StoredTag>>(
            file_system_, store(), json::DuplicateKeys::kLastWins, [&](std::vector<StoredTag>& tags) {
              // Each name combines the thread and the iteration, so all 160 entries differ and a
              // lost update shows up as a short count.
              tags.push_back({std::to_string(t) + "/" + std::to_string(i), {}});
              return StoreResult<void>();
            });
        EXPECT_TRUE(updated.has_value());
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  auto read = read_json_store<std::vector<StoredTag>>(file_system_, store(), json::DuplicateKeys::kFail);
  ASSERT_TRUE(read.has_value() && read->has_value());
  EXPECT_EQ((**read).size(), static_cast<std::size_t>(kThreads * kUpdatesEach));
}

}  // namespace
}  // namespace velmaris
