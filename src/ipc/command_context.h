#pragma once

#include "ipc/event_sink.h"

namespace velmaris::ipc {

// What the host lends a command while it runs. A handler that needs it takes
// `const CommandContext&` as its first parameter.
struct CommandContext {
  EventSink& events;
};

}  // namespace velmaris::ipc
