// The catalogue as the application registers it: exact names only, the row
// details that callers rely on, and get_app_info.

#include <set>
#include <string>

#include <gtest/gtest.h>

#include "commands/all_commands.h"
#include "ipc/catalogue.h"
#include "support/assert_ok.h"
#include "ipc/dispatch_harness.h"

namespace velmaris::ipc {
namespace {

// A repeated name fails the insert and is reported by name. Any Runs value other than kMainThread
// or kTask is counted as blocking. Together with the 112 distinct names, the three counts (1 + 25
// + 86) pin the catalogue's shape.
TEST(CatalogueTest, HoldsEveryCommandOnceWithItsWayOfRunning) {
  std::set<std::string_view> names;
  int main_thread = 0, task = 0, blocking = 0;
  for (const CatalogueRow& row : kCatalogue) {
    EXPECT_TRUE(names.insert(row.name).second) << "repeated: " << row.name;
    (row.runs == Runs::kMainThread ? main_thread : row.runs == Runs::kTask ? task : blocking)++;
  }
  EXPECT_EQ(names.size(), 112u);
  EXPECT_EQ(main_thread, 1);
  // Blocking also: every command that may wait for a machine-wide lock
  // (wizard_rename_folder and sync_clear_state among them), whose wait must
  // hold no worker.
  EXPECT_EQ(task, 25);
  EXPECT_EQ(blocking, 86);
}

// Parameter types are pinned at compile time through static_assert on Params. kKeys gives the JSON
// key at each position in the same order. For example, check_request takes four strings, with
// "title" first and "scanId" fourth.
TEST(CatalogueTest, RowsKeepTheirKeyOrderAndKinds) {
  using command::execute_reorg_phase;
  static_assert(std::is_same_v<execute_reorg_phase::Params, std::tuple<ReorgPlan, json::Usize>>);
  EXPECT_EQ(execute_reorg_phase::kKeys[0], "plan");
  EXPECT_EQ(execute_reorg_phase::kKeys[1], "phaseIndex");
  static_assert(std::is_same_v<command::move_duplicate_files::Params, std::tuple<StringPairList>>);
  static_assert(std::is_same_v<command::check_request::Params,
                               std::tuple<std::string, std::string, std::string, std::string>>);
  EXPECT_EQ(command::check_request::kKeys[0], "title");
  EXPECT_EQ(command::check_request::kKeys[3], "scanId");
  static_assert(std::is_same_v<command::get_audit_trail::Params,
                               std::tuple<std::optional<std::string>, std::optional<json::Usize>>>);
  static_assert(std::is_same_v<command::get_hardware_recommendations::Params,
                               std::tuple<std::string, std::string, std::uint64_t, double, std::string>>);
  static_assert(std::is_same_v<command::get_upcoming_gigs::Params, std::tuple<std::uint32_t>>);
  EXPECT_EQ(command::get_app_info::kRuns, Runs::kMainThread);
  EXPECT_EQ(command::scan_drive::kRuns, Runs::kBlocking);
  EXPECT_EQ(command::set_file_tags::kRuns, Runs::kTask);
}

class RegisteredCatalogueTest : public ::testing::Test {
 protected:
  // Registers the application's own handlers, so these tests run against the real bindings rather
  // than test rows.
  RegisteredCatalogueTest() { commands::register_all_commands(harness_.registry()); }
  testing::DispatchHarness harness_;
};

// The callback must have fired by the time dispatch_command returns, for every kind of argument.
// That includes extra keys, text that is not JSON, and a bytes payload. Each one answers the same
// fixed info object.
TEST_F(RegisteredCatalogueTest, GetAppInfoAnswersAtOnceWhateverItIsSent) {
  const char* kAppInfo = R"({"name":"Velmaris","version":"0.7.2","codename":"Velmaris"})";
  const IpcArgs sent[] = {JsonArgs{"{}"}, JsonArgs{R"({"x":[1,2],"name":null})"}, JsonArgs{"not json"},
                          BytesPayload{"\x00\xff"}};
  for (const IpcArgs& args : sent) {
    std::optional<Result<std::string>> answer;
    ASSERT_TRUE(harness_.dispatcher().dispatch_command("get_app_info", args,
                                                       [&](Result<std::string> result) { answer = result; }));
    ASSERT_TRUE(answer.has_value()) << "not answered before dispatch returned";
    ASSERT_OK(*answer);
    EXPECT_EQ(**answer, kAppInfo);
  }
}

// Case changes, trailing space or newline, prefixes and the empty string all miss. A miss returns
// false and never runs the callback. command_not_found builds the text "Command <name> not found".
TEST_F(RegisteredCatalogueTest, OnlyExactNamesMatch) {
  const char* not_found[] = {"Get_App_Info", "get_app_info ", "get_app_inf", "get_app", "", "get_app_info\n",
                             "nonexistent"};
  for (const char* name : not_found) {
    SCOPED_TRACE(name);
    bool resolved = false;
    EXPECT_FALSE(harness_.dispatcher().dispatch_command(name, JsonArgs{"{}"},
                                                        [&](Result<std::string>) { resolved = true; }));
    EXPECT_FALSE(resolved);
    EXPECT_EQ(command_not_found(name), std::string("Command ") + name + " not found");
  }
}

// A catalogue row with no bound handler dispatches exactly like an unknown name, returning false.
TEST_F(RegisteredCatalogueTest, CatalogueNamesWithoutAHandlerAreNotFound) {
  for (const CatalogueRow& row : kCatalogue) {
    if (harness_.registry().find(row.name) != nullptr) continue;
    SCOPED_TRACE(row.name);
    EXPECT_FALSE(harness_.dispatcher().dispatch_command(row.name, JsonArgs{"{}"}, [](Result<std::string>) {}));
  }
}

}  // namespace
}  // namespace velmaris::ipc
