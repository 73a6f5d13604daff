/*
 * Looks up a call's command and starts it inline, on the runtime's workers or on its blocking
 * pool, as its row says; every path goes through run_and_resolve, which turns any exception into a
 * rejection.
 */
#include "ipc/dispatch.h"

#include <exception>
#include <memory>
#include <utility>

#include <fmt/format.h>

namespace velmaris::ipc {
namespace {

// Runs one command and answers its call; an exception becomes the rejection
// "Task error: {what}".
void run_and_resolve(const BoundCommand& command, const IpcArgs& args, const CommandContext& context,
                     const Resolver& resolver) {
  // The lambda called at once lets the result and both catch branches yield one Result, so the
  // resolver runs in one place, outside the try.
  Result<std::string> answer = [&]() -> Result<std::string> {
    try {
      return command.invoke(args, context);
    } catch (const std::exception& error) {
      return Err("Task error: {}", error.what());
    } catch (...) {
      return Err("Task error: unknown exception");
    }
  }();
  resolver(std::move(answer));
}

}  // namespace

std::string command_not_found(std::string_view name) { return fmt::format("Command {} not found", name); }

Dispatcher::Dispatcher(const Registry& registry, Runtime& runtime, EventSink& events)
    : registry_(registry), runtime_(runtime), context_{events} {}

bool Dispatcher::dispatch_command(std::string_view name, IpcArgs args, Resolver resolver) {
  const BoundCommand* command = registry_.find(name);
  // The resolver stays unused, so the host answers the unknown name itself.
  if (command == nullptr) return false;

  switch (command->runs) {
    case Runs::kMainThread:
      run_and_resolve(*command, args, context_, resolver);
      break;
    case Runs::kTask:
      // The command and context are captured by pointer, so the registry and this dispatcher must
      // outlive the task.
      runtime_.spawn([command, context = &context_, args = std::move(args), resolver = std::move(resolver)] {
        run_and_resolve(*command, args, *context, resolver);
      });
      break;
    case Runs::kBlocking:
      runtime_.spawn_blocking(
          [command, context = &context_, args = std::move(args), resolver = std::move(resolver)] {
            run_and_resolve(*command, args, *context, resolver);
          });
      break;
  }
  return true;
}

}  // namespace velmaris::ipc
