#pragma once

// Commands end to end, as the page calls them: every command registered, a
// fresh HOME per test, arguments as JSON text, the answer as JSON text or the
// rejection text.

#include <optional>
#include <string>
#include <string_view>

#include "commands/all_commands.h"
#include "db/profile_test_fixture.h"
#include "ipc/dispatch_harness.h"

namespace velmaris::commands {

class CommandTest : public db::ProfileTest {
 protected:
  void SetUp() override {
    db::ProfileTest::SetUp();
    register_all_commands(harness_.registry());
  }

  Result<std::string> call(std::string_view name, std::string args) {
    std::optional<Result<std::string>> answer = harness_.call_json(name, std::move(args));
    if (!answer) return Err("not dispatched");
    return *answer;
  }

  ipc::testing::DispatchHarness harness_;
};

}  // namespace velmaris::commands
