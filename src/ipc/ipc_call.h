#pragma once

// One IPC call as the hosts hand it to the dispatcher.

#include <functional>
#include <string>
#include <variant>

#include "core/result.h"

namespace velmaris::ipc {

// The call's arguments as JSON text (normally an object; a host passes "{}"
// for an empty body). The text is parsed on a worker, never on the caller's
// thread.
struct JsonArgs {
  std::string text;
};

// Raw bytes sent in place of an arguments object. No command reads them.
struct BytesPayload {
  std::string bytes;
};

using IpcArgs = std::variant<JsonArgs, BytesPayload>;

// Answers one call exactly once: the command's compact JSON text, or the
// rejection text. May be called on any thread (a worker, or the dispatching
// thread itself for get_app_info and for argument texts rejected at once).
using Resolver = std::function<void(Result<std::string>)>;

}  // namespace velmaris::ipc
