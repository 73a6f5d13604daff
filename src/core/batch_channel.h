#pragma once

// Hands batches of work from producer threads to one consumer and the empty
// batches back, so that a fixed set of buffers is filled again and again
// (no allocation, no fresh memory per batch) and producers wait when the
// consumer falls behind.
//
//   BatchChannel<RowBatch> channel(8, producers);
//   producer:  while (...) { Batch* b = channel.take_empty(); if (!b) break; fill(*b); channel.send(b); }
//              channel.producer_done();   // always, also after a failure
//   consumer:  while (Batch* b = channel.receive()) { use(*b); channel.give_back(b); }
//
// Batches of one producer reach the consumer in the order it sent them.
// Thread-safe.

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

namespace velmaris {

template <class Batch>
class BatchChannel {
 public:
  BatchChannel(std::size_t batches, std::size_t producers) : producers_left_(producers) {
    for (std::size_t i = 0; i < batches; ++i) {
      storage_.push_back(std::make_unique<Batch>());
      empty_.push_back(storage_.back().get());
    }
  }

  // An empty batch to fill (as the consumer left it: a reused batch keeps
  // its contents and their capacity), waiting for one; nullptr once closed.
  Batch* take_empty() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return closed_ || !empty_.empty(); });
    if (closed_) return nullptr;
    Batch* batch = empty_.back();
    empty_.pop_back();
    return batch;
  }

  // Hands a filled batch to the consumer (after close, takes it back as
  // empty).
  void send(Batch* batch) {
    {
      std::lock_guard lock(mutex_);
      if (closed_) {
        empty_.push_back(batch);
      } else {
        full_.push_back(batch);
      }
    }
    changed_.notify_all();
  }

  // A producer has sent its last batch.
  void producer_done() {
    {
      std::lock_guard lock(mutex_);
      --producers_left_;
    }
    changed_.notify_all();
  }

  // The next filled batch, waiting for one; nullptr once every producer is
  // done and every batch sent has been received.
  Batch* receive() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return !full_.empty() || producers_left_ == 0; });
    if (full_.empty()) return nullptr;
    Batch* batch = full_.front();
    full_.pop_front();
    return batch;
  }

  void give_back(Batch* batch) {
    {
      std::lock_guard lock(mutex_);
      empty_.push_back(batch);
    }
    changed_.notify_all();
  }

  // The consumer stops: producers waiting for an empty batch, and later
  // ones, get nullptr.
  void close() {
    {
      std::lock_guard lock(mutex_);
      closed_ = true;
    }
    changed_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::unique_ptr<Batch>> storage_;
  std::vector<Batch*> empty_;
  std::deque<Batch*> full_;
  std::size_t producers_left_;
  bool closed_ = false;
};

}  // namespace velmaris
