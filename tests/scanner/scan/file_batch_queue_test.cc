/*
 * Tests a queue that carries scanned files from a producer thread to a consumer in batches. The
 * consumer pops batches until pop gives null, reads each batch's files and hands the buffer back
 * through recycle. One test checks that every file arrives in order and in several batches; the
 * other checks that an abandoned queue yields nothing.
 */
#include "scanner/scan/file_batch_queue.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "support/assert_ok.h"

namespace velmaris::scanner {
namespace {

// The id and path follow from i, so arrival order can be checked by id alone.
ScannedFile file_named(int i) {
  ScannedFile file;
  file.id = "id-" + std::to_string(i);
  file.path = "/Volumes/DJ/" + std::to_string(i) + ".mp3";
  return file;
}

// Every id the consumer takes, batch by batch, recycling each batch.
std::vector<std::vector<std::string>> drain(FileBatchQueue& queue) {
  std::vector<std::vector<std::string>> batches;
  // pop gives null once the queue is closed and drained, which ends the loop.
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
  FileBatchQueue queue(4096);  // a batch of a few dozen files
  std::vector<std::vector<std::string>> batches;
  std::thread consumer([&] { batches = drain(queue); });
  for (int i = 0; i < 1000; ++i) queue.add_file(file_named(i));
  queue.close();
  consumer.join();

  std::vector<std::string> ids;
  for (const std::vector<std::string>& batch : batches) ids.insert(ids.end(), batch.begin(), batch.end());
  ASSERT_EQ(ids.size(), 1000u);
  for (int i = 0; i < 1000; ++i) EXPECT_EQ(ids[i], "id-" + std::to_string(i));
  // More than ten batches shows the files were handed over while the producer ran, not all at
  // close.
  EXPECT_GT(batches.size(), 10u) << "handed over in batches, not at the end";
}

TEST(FileBatchQueueTest, AbandonedQueueDropsWhatItHoldsAndWhatComes) {
  FileBatchQueue queue(1);
  queue.add_file(file_named(0));
  // After abandon, the file already added and the one added later are both dropped, so pop gives
  // null even though close comes later.
  queue.abandon();
  queue.add_file(file_named(1));
  queue.close();
  EXPECT_TRUE(queue.abandoned());
  EXPECT_EQ(queue.pop(), nullptr);
}

}  // namespace
}  // namespace velmaris::scanner
