/*
 * Keeps one process-wide map from (device, inode) to the current holders of that file, guarded by
 * one mutex; for_writer and for_sweep add to it through take, and release, run by the destructor
 * or a move assignment, takes away again.
 */
#include "core/fs/live_temporaries.h"

#include <map>
#include <mutex>
#include <utility>

namespace velmaris::fs {
namespace {

// writers counts the writer holds; swept marks the one sweep hold.
struct Holders {
  int writers = 0;
  bool swept = false;
};

using InodeKey = std::pair<std::uint64_t, std::uint64_t>;

// The files held right now: an entry goes with its last hold.
struct Record {
  std::mutex mutex;
  std::map<InodeKey, Holders> holders;
};

Record& record() {
  static Record the_record;
  return the_record;
}

}  // namespace

std::optional<LiveTemporaryHold> LiveTemporaryHold::for_writer(const FileStatus& status) {
  return take(Holder::kWriter, status);
}

std::optional<LiveTemporaryHold> LiveTemporaryHold::for_sweep(const FileStatus& status) {
  return take(Holder::kSweep, status);
}

std::optional<LiveTemporaryHold> LiveTemporaryHold::take(Holder holder, const FileStatus& status) {
  Record& held = record();
  const std::lock_guard lock(held.mutex);
  // A new entry (no writers, not swept) is never refused, so operator[] adds an entry only for a
  // hold that is then taken.
  Holders& holders = held.holders[{status.device, status.inode}];
  if (holders.swept || (holder == Holder::kSweep && holders.writers > 0)) return std::nullopt;
  if (holder == Holder::kWriter) {
    ++holders.writers;
  } else {
    holders.swept = true;
  }
  return LiveTemporaryHold(holder, status.device, status.inode);
}

// The moved-from hold becomes kNone, so its destructor lets nothing go.
LiveTemporaryHold::LiveTemporaryHold(LiveTemporaryHold&& other) noexcept
    : holder_(std::exchange(other.holder_, Holder::kNone)), device_(other.device_), inode_(other.inode_) {}

LiveTemporaryHold& LiveTemporaryHold::operator=(LiveTemporaryHold&& other) noexcept {
  if (this != &other) {
    release();
    holder_ = std::exchange(other.holder_, Holder::kNone);
    device_ = other.device_;
    inode_ = other.inode_;
  }
  return *this;
}

void LiveTemporaryHold::release() {
  if (holder_ == Holder::kNone) return;
  Record& held = record();
  const std::lock_guard lock(held.mutex);
  const auto found = held.holders.find({device_, inode_});
  if (found != held.holders.end()) {
    Holders& holders = found->second;
    if (holder_ == Holder::kWriter) {
      --holders.writers;
    } else {
      holders.swept = false;
    }
    // The last hold gone, the entry goes too: two writers letting go leave 1 writer, then erase
    // the entry.
    if (holders.writers == 0 && !holders.swept) held.holders.erase(found);
  }
  holder_ = Holder::kNone;
}

}  // namespace velmaris::fs
