#pragma once

// Where native code sends events to the page ("scan-progress"). Each host
// provides one: the desktop window evaluates the bridge's event function,
// velmaris-web writes to its /events streams.

#include <string>
#include <string_view>

namespace velmaris::ipc {

class EventSink {
 public:
  virtual ~EventSink() = default;
  // Sends one event with its payload as compact JSON text. Thread-safe; never
  // blocks on the page; an event with no listener is dropped.
  virtual void emit(std::string_view event, std::string payload_json) = 0;
};

// An event sink that drops everything.
class NullEventSink final : public EventSink {
 public:
  void emit(std::string_view, std::string) override {}
};

}  // namespace velmaris::ipc
