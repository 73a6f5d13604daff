/*
 * Formats server-sent event frames and fans them out from one EventHub to many EventStream queues.
 * emit formats each event once and shares the same frame pointer with every stream. Each stream
 * guards its queue with its own lock and wakes its reader through a one-shot ready callback, which
 * runs outside that lock. When push returns false, because a stream is closed or overflowed, emit
 * drops that stream from the hub.
 */
#include "shell/web/event_hub.h"

#include <algorithm>
#include <utility>

namespace velmaris::shell::web {

std::string format_event_frame(std::string_view event, std::string_view payload) {
  std::string frame = "event: ";
  frame.append(event);
  frame.push_back('\n');
  // Server-sent events end a line at "\r\n", "\r" or "\n".
  std::size_t start = 0;
  while (true) {
    // Splits at every break: "a\r\nb" gives "data: a" and "data: b", with CRLF counted as one
    // break. A trailing "\n" yields a final empty data line.
    const std::size_t end = payload.find_first_of("\r\n", start);
    frame.append("data: ");
    frame.append(payload.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
    frame.push_back('\n');
    if (end == std::string_view::npos) break;
    start = end + 1;
    if (payload[end] == '\r' && start < payload.size() && payload[start] == '\n') ++start;
  }
  frame.push_back('\n');
  return frame;
}

EventStream::EventStream(std::size_t queue_limit) : queue_limit_(queue_limit) {}

std::optional<std::vector<EventFrame>> EventStream::take() {
  std::lock_guard lock(mutex_);
  if (closed_) return std::nullopt;
  std::vector<EventFrame> out(std::make_move_iterator(frames_.begin()),
                              std::make_move_iterator(frames_.end()));
  frames_.clear();
  return out;
}

void EventStream::on_ready(std::function<void()> ready) {
  {
    std::lock_guard lock(mutex_);
    // The callback is stored only while nothing is pending. Otherwise it runs at once below, after
    // the lock is released.
    if (!closed_ && frames_.empty()) {
      ready_ = std::move(ready);
      return;
    }
    // Clears any earlier callback so it cannot fire later as well.
    ready_ = nullptr;
  }
  ready();
}

bool EventStream::push(EventFrame frame) {
  bool queued = false;
  std::function<void()> ready;
  {
    std::lock_guard lock(mutex_);
    if (closed_) return false;
    // At the limit the stream closes and drops its queue instead of growing. The waiting callback
    // still runs, so the reader sees the close.
    if (frames_.size() >= queue_limit_) {
      closed_ = true;
      frames_.clear();
    } else {
      frames_.push_back(std::move(frame));
      queued = true;
    }
    // Taking the callback out makes it run at most once.
    ready = std::move(ready_);
    ready_ = nullptr;
  }
  if (ready) ready();
  return queued;
}

void EventStream::close() {
  std::function<void()> ready;
  {
    std::lock_guard lock(mutex_);
    closed_ = true;
    frames_.clear();
    ready = std::move(ready_);
    ready_ = nullptr;
  }
  if (ready) ready();
}

bool EventStream::closed() const {
  std::lock_guard lock(mutex_);
  return closed_;
}

EventHub::EventHub(std::size_t queue_limit) : queue_limit_(queue_limit) {}

void EventHub::emit(std::string_view event, std::string payload_json) {
  // The frame is formatted once and shared by every stream.
  const auto frame = std::make_shared<const std::string>(format_event_frame(event, payload_json));
  std::lock_guard lock(mutex_);
  // push takes each stream's lock while the hub's lock is held, so any ready callback it runs also
  // runs under the hub's lock.
  std::erase_if(streams_, [&](const std::shared_ptr<EventStream>& stream) { return !stream->push(frame); });
}

std::shared_ptr<EventStream> EventHub::connect() {
  auto stream = std::make_shared<EventStream>(queue_limit_);
  std::lock_guard lock(mutex_);
  if (closed_) {
    // After close_all, new streams are handed out already closed and never enter the list.
    stream->close();
  } else {
    streams_.push_back(stream);
  }
  return stream;
}

void EventHub::disconnect(const std::shared_ptr<EventStream>& stream) {
  // Closes the stream even when emit has already dropped it from the list.
  stream->close();
  std::lock_guard lock(mutex_);
  std::erase(streams_, stream);
}

void EventHub::close_all() {
  std::vector<std::shared_ptr<EventStream>> streams;
  {
    std::lock_guard lock(mutex_);
    closed_ = true;
    // Swapping the list out lets the streams be closed, and their callbacks run, without the hub's
    // lock held.
    streams.swap(streams_);
  }
  for (const auto& stream : streams) stream->close();
}

std::size_t EventHub::stream_count() const {
  std::lock_guard lock(mutex_);
  return streams_.size();
}

}  // namespace velmaris::shell::web
