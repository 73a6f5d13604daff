#pragma once

// Commands end to end on a fresh HOME: arguments decoded from the page's
// JSON, results written as the page reads them.

#include <optional>
#include <string>
#include <string_view>
#include <utility>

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

  // The command's compact JSON answer, or its rejection text.
  Result<std::string> call(std::string_view name, std::string args) {
    std::optional<Result<std::string>> answer = harness_.call_json(name, std::move(args));
    if (!answer) return Err("not dispatched");
    return *answer;
  }

  ipc::testing::DispatchHarness harness_;
};

}  // namespace velmaris::commands
