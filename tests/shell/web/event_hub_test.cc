/*
 * Tests the event-stream side of the shell. format_event_frame turns an event name and a payload
 * into the text of one frame, and EventHub fans each emitted frame out to every stream connected
 * at that moment. A stream is pulled with take(), which returns the frames queued since the last
 * take: an empty vector while the stream is open, nullopt once it is closed. A stream whose queue
 * is full is closed and removed. disconnect and close_all also close streams, and on_ready
 * registers a one-shot callback for when frames wait or the stream closes.
 */
#include "shell/web/event_hub.h"

#include <thread>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace velmaris::shell::web {
namespace {


// A closed stream (nullopt) gives an empty list here just as an open, empty one does, so the tests
// check has_value separately wherever the difference matters.
std::vector<std::string> texts(const std::optional<std::vector<EventFrame>>& frames) {
  std::vector<std::string> out;
  if (frames) {
    for (const EventFrame& frame : *frames) out.push_back(*frame);
  }
  return out;
}

TEST(FormatEventFrameTest, WritesEventAndDataLines) {
  struct Case {
    std::string_view payload;
    std::string_view frame;
  };
  // Each payload line gets its own "data: " prefix, and CRLF, a lone CR and a lone LF all split
  // lines. So "a\r\nb\rc" gives three data lines, and a trailing newline leaves one empty data
  // line before the blank line that ends the frame.
  const Case cases[] = {
      {R"({"scan_id":"a","count":3})", "event: scan-progress\ndata: {\"scan_id\":\"a\",\"count\":3}\n\n"},
      {"null", "event: scan-progress\ndata: null\n\n"},
      {"", "event: scan-progress\ndata: \n\n"},
      {"a\nb", "event: scan-progress\ndata: a\ndata: b\n\n"},
      {"a\r\nb\rc", "event: scan-progress\ndata: a\ndata: b\ndata: c\n\n"},
      {"a\n", "event: scan-progress\ndata: a\ndata: \n\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.payload);
    EXPECT_EQ(format_event_frame("scan-progress", c.payload), c.frame);
  }
}

TEST(EventHubTest, EveryConnectedStreamGetsEveryEventInOrder) {
  EventHub hub;
  hub.emit("before", "0");  // nobody listens: dropped
  auto first = hub.connect();
  auto second = hub.connect();
  hub.emit("a", "1");
  hub.emit("b", "2");
  const std::vector<std::string> expected = {"event: a\ndata: 1\n\n", "event: b\ndata: 2\n\n"};
  EXPECT_EQ(texts(first->take()), expected);
  EXPECT_EQ(texts(second->take()), expected);
  // Taken once: nothing is left, and the stream is still open.
  const auto again = first->take();
  ASSERT_TRUE(again.has_value());
  EXPECT_TRUE(again->empty());
}

TEST(EventHubTest, AStreamThatFallsBehindIsClosedWithoutHoldingUpOthers) {
  // With a limit of 2 and slow never taking, the third emit finds slow's queue already holding two
  // frames.
  EventHub hub(/*queue_limit=*/2);
  auto slow = hub.connect();
  auto fast = hub.connect();
  hub.emit("e", "1");
  hub.emit("e", "2");
  // Taking here empties fast's queue, so the third emit fits for fast while it overflows for slow.
  EXPECT_EQ(texts(fast->take()).size(), 2u);
  hub.emit("e", "3");  // the slow stream's queue is full

  // The overflow closes slow and removes it from the hub's count instead of blocking the emit or
  // dropping frames for fast.
  EXPECT_TRUE(slow->closed());
  EXPECT_FALSE(slow->take().has_value());
  EXPECT_EQ(hub.stream_count(), 1u);
  EXPECT_EQ(texts(fast->take()), std::vector<std::string>{"event: e\ndata: 3\n\n"});
}

TEST(EventHubTest, DisconnectAndCloseAllEndStreams) {
  EventHub hub;
  auto gone = hub.connect();
  auto kept = hub.connect();
  hub.disconnect(gone);
  EXPECT_TRUE(gone->closed());
  EXPECT_EQ(hub.stream_count(), 1u);
  hub.emit("e", "1");
  EXPECT_FALSE(gone->take().has_value());

  hub.close_all();
  EXPECT_FALSE(kept->take().has_value());
  EXPECT_EQ(hub.stream_count(), 0u);
  // After close_all, connect still returns a stream, but it comes back already closed and is not
  // counted.
  auto late = hub.connect();
  EXPECT_TRUE(late->closed());
  EXPECT_EQ(hub.stream_count(), 0u);
}

// The callback is told once, and only when there is something to take.
TEST(EventHubTest, AWaitingStreamIsToldOfAnEmitAndOfItsClose) {
  EventHub hub;
  auto stream = hub.connect();
  int told = 0;
  stream->on_ready([&] { ++told; });
  EXPECT_EQ(told, 0);
  // The emit runs on another thread, and join makes sure its callback has run before the count is
  // read.
  std::thread emitter([&] { hub.emit("e", "1"); });
  emitter.join();
  EXPECT_EQ(told, 1);
  hub.emit("e", "2");  // told already: no second call
  EXPECT_EQ(told, 1);
  // Frames waiting: told at once.
  stream->on_ready([&] { ++told; });
  EXPECT_EQ(told, 2);
  EXPECT_EQ(texts(stream->take()), (std::vector<std::string>{"event: e\ndata: 1\n\n", "event: e\ndata: 2\n\n"}));

  // A later callback replaces one not yet called.
  int replaced = 0;
  stream->on_ready([&] { ++replaced; });
  stream->on_ready([&] { ++told; });
  // Closing calls the callback that replaced the first one, so only told moves.
  hub.close_all();
  EXPECT_EQ(replaced, 0);
  EXPECT_EQ(told, 3);
  EXPECT_FALSE(stream->take().has_value());
}

}  // namespace
}  // namespace velmaris::shell::web
