#include "scanner/scan/file_batch_queue.h"

#include <utility>

namespace velmaris::scanner {
namespace {

// Spare batches kept for reuse; more are freed.
constexpr std::size_t kSpareBatches = 2;

// Room beyond a batch's size in its block, so that the record that completes
// a batch still fits (a record holds a path of at most a few pages).
constexpr std::size_t kRecordRoom = 64 * 1024;

}  // namespace

FileBatchQueue::FileBatchQueue(std::size_t batch_bytes) : batch_bytes_(batch_bytes) {}

std::unique_ptr<ScannedFileBuffer> FileBatchQueue::fresh_batch() {
  {
    std::lock_guard lock(mutex_);
    if (!spare_.empty()) {
      std::unique_ptr<ScannedFileBuffer> batch = std::move(spare_.back());
      spare_.pop_back();
      return batch;
    }
  }
  return std::make_unique<ScannedFileBuffer>(batch_bytes_ + kRecordRoom);
}

void FileBatchQueue::add_file(const ScannedFile& file) {
  if (!filling_) filling_ = fresh_batch();
  filling_->add_file(file);
  ++files_added_;
  if (filling_->used_bytes() >= batch_bytes_) hand_over(false);
}

void FileBatchQueue::hand_over(bool last) {
  std::lock_guard lock(mutex_);
  if (abandoned_) {
    // Nobody will take it: keep the batch for the next files, emptied.
    if (filling_) filling_->clear();
    return;
  }
  if (filling_ && filling_->size() > 0) ready_.push_back(std::move(filling_));
  if (last) closed_ = true;
  changed_.notify_all();
}

void FileBatchQueue::close() { hand_over(true); }

void FileBatchQueue::abandon() {
  std::lock_guard lock(mutex_);
  abandoned_ = true;
  ready_.clear();
  spare_.clear();
  changed_.notify_all();
}

bool FileBatchQueue::abandoned() const {
  std::lock_guard lock(mutex_);
  return abandoned_;
}

std::unique_ptr<ScannedFileBuffer> FileBatchQueue::pop() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [&] { return abandoned_ || closed_ || !ready_.empty(); });
  if (abandoned_ || ready_.empty()) return nullptr;
  std::unique_ptr<ScannedFileBuffer> batch = std::move(ready_.front());
  ready_.pop_front();
  return batch;
}

void FileBatchQueue::recycle(std::unique_ptr<ScannedFileBuffer> batch) {
  batch->clear();
  std::lock_guard lock(mutex_);
  if (!abandoned_ && spare_.size() < kSpareBatches) spare_.push_back(std::move(batch));
}

}  // namespace velmaris::scanner
