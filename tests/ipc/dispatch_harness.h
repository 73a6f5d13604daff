#pragma once

#include <future>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "ipc/dispatch.h"

namespace velmaris::ipc::testing {

// A registry, runtime and dispatcher for one test; `call` waits for the answer.
class DispatchHarness {
 public:
  explicit DispatchHarness(RuntimeOptions options = {.worker_threads = 2}) : runtime_(options) {}

  Registry& registry() { return registry_; }
  Runtime& runtime() { return runtime_; }
  Dispatcher& dispatcher() { return dispatcher_; }

  // The call's answer, or nullopt when the dispatcher did not take the name.
  std::optional<Result<std::string>> call(std::string_view name, IpcArgs args) {
    auto answer = std::make_shared<std::promise<Result<std::string>>>();
    std::future<Result<std::string>> future = answer->get_future();
    const bool taken = dispatcher_.dispatch_command(
        name, std::move(args), [answer](Result<std::string> result) { answer->set_value(std::move(result)); });
    if (!taken) return std::nullopt;
    return future.get();
  }

  std::optional<Result<std::string>> call_json(std::string_view name, std::string text) {
    return call(name, JsonArgs{std::move(text)});
  }

 private:
  Registry registry_;
  Runtime runtime_;
  NullEventSink events_;
  Dispatcher dispatcher_{registry_, runtime_, events_};
};

}  // namespace velmaris::ipc::testing
