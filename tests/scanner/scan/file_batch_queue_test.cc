#include "scanner/scan/file_batch_queue.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "support/assert_ok.h"

namespace velmaris::scanner {
namespace {

ScannedFile file_named(int i) {
  ScannedFile file;
  file.id = "id-" + std::to_string(i);
  file.path = "/Volumes/DJ/" + std::to_string(i) + ".mp3";
  return file;
}

// Every id the consumer takes, batch by batch, recycling each batch.
std::vector<std::vector<std::string>> drain(FileBatchQueue& queue) {
  std::vector<std::vector<std::string>> batches;
  while (std::unique_ptr<ScannedFileBuffer> batch = queue.pop()) {
    std::vector<std::string>& ids = batches.emplace_back();
    EXPECT_OK(batch->for_each([&](const BufferedFile& file) -> Status {
      ids.emplace_back(file.id);
      return Ok();
    }));
    queue.recycle(std::move(batch));
  }
  return batches;
}

TEST(FileBatchQueueTest, HandsOverEveryFileInOrderOnAnotherThread) {
  FileBatchQueue queue(4096, nullptr);  // a batch of a few dozen files
  std::vector<std::vector<std::string>> batches;
  std::thread consumer([&] {
    ASSERT_TRUE(queue.wait_for_start());
    batches = drain(queue);
  });
  for (int i = 0; i < 1000; ++i) queue.add_file(file_named(i));
  queue.close();
  consumer.join();

  std::vector<std::string> ids;
  for (const std::vector<std::string>& batch : batches) ids.insert(ids.end(), batch.begin(), batch.end());
  ASSERT_EQ(ids.size(), 1000u);
  for (int i = 0; i < 1000; ++i) EXPECT_EQ(ids[i], "id-" + std::to_string(i));
  EXPECT_GT(batches.size(), 10u) << "handed over in batches, not at the end";
}

TEST(FileBatchQueueTest, TheGateOpensWhenAskedOrAtTheEnd) {
  struct Case {
    const char* name;
    std::uint64_t open_at;  // files added when may_start first says yes; 0: never
    bool expect_open_before_close;
  };
  const Case cases[] = {{"opened at the third hand-over", 3, true}, {"never asked open", 0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::uint64_t> asked;
    FileBatchQueue queue(1, [&](std::uint64_t files) {  // every file is a batch
      asked.push_back(files);
      return c.open_at != 0 && files >= c.open_at;
    });
    for (int i = 0; i < 5; ++i) queue.add_file(file_named(i));
    if (c.expect_open_before_close) {
      EXPECT_TRUE(queue.wait_for_start());  // returns at once: the gate is open
      EXPECT_EQ(asked, (std::vector<std::uint64_t>{1, 2, 3})) << "not asked again once open";
    } else {
      EXPECT_EQ(asked, (std::vector<std::uint64_t>{1, 2, 3, 4, 5}));
    }
    queue.close();
    EXPECT_TRUE(queue.wait_for_start());
    EXPECT_EQ(drain(queue).size(), 5u);
  }
}

TEST(FileBatchQueueTest, AbandonedQueueDropsWhatItHoldsAndWhatComes) {
  FileBatchQueue queue(1, nullptr);
  queue.add_file(file_named(0));
  queue.abandon();
  queue.add_file(file_named(1));
  queue.close();
  EXPECT_TRUE(queue.abandoned());
  EXPECT_FALSE(queue.wait_for_start());
  EXPECT_EQ(queue.pop(), nullptr);
}

}  // namespace
}  // namespace velmaris::scanner
