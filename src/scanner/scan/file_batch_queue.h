#pragma once

// Hands a walk's recorded files from the walking thread to the thread that
// stores them, in batches of packed records (ScannedFileBuffer), in walk
// order. Drained batches come back for reuse, so the memory held is the
// batches not yet stored plus a few spare ones.
//
// Thread safety: add_file and close belong to the producer's thread, pop and
// recycle to the consumer's; abandon may be called from either.

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

#include "scanner/scan/scanned_file_buffer.h"
#include "scanner/walker/walk_drive.h"

namespace velmaris::scanner {

class FileBatchQueue final : public ScannedFileSink {
 public:
  // The size that fills one 2 MiB block (a huge page) with its room to spare.
  static constexpr std::size_t kDefaultBatchBytes = (2 << 20) - 64 * 1024;

  // A batch is handed over once its records take `batch_bytes` or more.
  explicit FileBatchQueue(std::size_t batch_bytes);
  FileBatchQueue(const FileBatchQueue&) = delete;
  FileBatchQueue& operator=(const FileBatchQueue&) = delete;

  // Producer: appends a copy of `file`, handing over the batch when full.
  // Dropped once the queue is abandoned.
  void add_file(const ScannedFile& file) override;
  // Producer: hands over the last batch and ends the queue.
  void close();

  // Either side: ends the queue at once; the batches not yet taken are
  // dropped, later files are ignored and pop returns null.
  void abandon();
  bool abandoned() const;

  // Consumer: the next batch, blocking until one comes; null once the queue
  // is closed and drained, or abandoned.
  std::unique_ptr<ScannedFileBuffer> pop();
  // Consumer: gives back a drained batch for reuse.
  void recycle(std::unique_ptr<ScannedFileBuffer> batch);

  std::uint64_t files_added() const { return files_added_; }  // producer's thread only

 private:
  void hand_over(bool last);
  std::unique_ptr<ScannedFileBuffer> fresh_batch();

  const std::size_t batch_bytes_;
  std::unique_ptr<ScannedFileBuffer> filling_;  // producer's own
  std::uint64_t files_added_ = 0;

  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::unique_ptr<ScannedFileBuffer>> ready_;
  std::vector<std::unique_ptr<ScannedFileBuffer>> spare_;
  bool closed_ = false;
  bool abandoned_ = false;
};

}  // namespace velmaris::scanner
