#pragma once

// The dispatcher: matches a call's name against the bound commands and starts
// the command where its row says it runs.

#include <string_view>

#include "ipc/command_context.h"
#include "ipc/ipc_call.h"
#include "ipc/registry.h"
#include "ipc/runtime.h"

namespace velmaris::ipc {

class Dispatcher {
 public:
  // Keeps references to all three; they must outlive the dispatcher and every
  // call it started.
  Dispatcher(const Registry& registry, Runtime& runtime, EventSink& events);

  // Returns false, and does nothing else, when `name` matches no bound command
  // byte for byte (the host then rejects the call with "Command {} not found").
  // Otherwise takes the call and returns true at once: a main-thread command
  // (get_app_info) is answered before this returns; every other command runs on
  // the runtime and answers `resolver` exactly once, from that thread, with its
  // compact JSON or its error text. An exception thrown by a command rejects
  // its call with "Task error: {what}" and affects no other call.
  bool dispatch_command(std::string_view name, IpcArgs args, Resolver resolver);

 private:
  const Registry& registry_;
  Runtime& runtime_;
  CommandContext context_;
};

// The host's text for a name that matches no command.
std::string command_not_found(std::string_view name);

}  // namespace velmaris::ipc
