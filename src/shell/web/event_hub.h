#pragma once

// Fans native events out to every connected /events stream of velmaris-web.
// emit never blocks on a client: each stream has a bounded queue, and a
// stream that falls that far behind is closed (its client sees the stream end
// and may reconnect) rather than holding events or memory for it.
//
// Thread-safe: emit, connect, disconnect and close_all may be called from any
// thread.

#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ipc/event_sink.h"

namespace velmaris::shell::web {

// One event as it goes on the wire: "event: <name>\ndata: <payload>\n\n". A
// payload with line breaks is sent as one "data:" line per line, which the
// page's EventSource joins back with "\n".
std::string format_event_frame(std::string_view event, std::string_view payload);

using EventFrame = std::shared_ptr<const std::string>;

// The queue of one connected stream.
class EventStream {
 public:
  explicit EventStream(std::size_t queue_limit);
  EventStream(const EventStream&) = delete;
  EventStream& operator=(const EventStream&) = delete;

  // The queued frames in order (none when nothing is queued), taken off the
  // queue; nullopt once the stream is closed. Never waits.
  std::optional<std::vector<EventFrame>> take();

  // Calls `ready` once, when a frame is queued or the stream closes: at once,
  // on this thread, when either holds already; otherwise on the thread that
  // queues or closes, outside the stream's lock. Replaces a callback given
  // before that has not been called.
  void on_ready(std::function<void()> ready);

  // Queues a frame. Returns false, queueing nothing, when the stream is
  // closed; closes the stream (dropping what it held) and returns false when
  // its queue is full.
  bool push(EventFrame frame);

  // Ends the stream: next() returns nullopt from now on.
  void close();
  bool closed() const;

 private:
  const std::size_t queue_limit_;
  mutable std::mutex mutex_;
  std::function<void()> ready_;
  std::deque<EventFrame> frames_;
  bool closed_ = false;
};

class EventHub final : public ipc::EventSink {
 public:
  static constexpr std::size_t kDefaultQueueLimit = 1024;

  explicit EventHub(std::size_t queue_limit = kDefaultQueueLimit);
  EventHub(const EventHub&) = delete;
  EventHub& operator=(const EventHub&) = delete;

  // Queues the event on every connected stream; streams that are closed or
  // overflow are dropped from the hub.
  void emit(std::string_view event, std::string payload_json) override;

  // A new stream that receives every event emitted from now on. After
  // close_all the stream is closed from the start.
  std::shared_ptr<EventStream> connect();

  // Removes and closes a stream (its client went away).
  void disconnect(const std::shared_ptr<EventStream>& stream);

  // Closes every stream and refuses new ones (the server is stopping).
  void close_all();

  std::size_t stream_count() const;

 private:
  const std::size_t queue_limit_;
  mutable std::mutex mutex_;
  std::vector<std::shared_ptr<EventStream>> streams_;
  bool closed_ = false;
};

}  // namespace velmaris::shell::web
