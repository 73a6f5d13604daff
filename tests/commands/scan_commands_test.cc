/*
 * Tests the scan commands on a registry of their own, without the shared command fixture. SetUp
 * points HOME at a temporary folder and registers the scan commands. call looks a command up and
 * invokes it with the argument text and a context that carries RecordingEvents. The tests check
 * the pool each command runs on, that a quick scan of 1000 files sends progress events at 500 and
 * 1000, and how the process-wide cancel flag behaves. TearDown clears that flag so the next test
 * starts without it.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "commands/all_commands.h"
#include "commands/process_end.h"
#include "support/assert_ok.h"
#include "support/temp_folder.h"

namespace velmaris::commands {
namespace {

using ::testing::ElementsAre;
using ::testing::StartsWith;
using velmaris::testing::TempFolder;
using velmaris::testing::write_test_file;

// Keeps each emitted event as its name, a space and its payload. The lock lets emit be called from
// any thread.
class RecordingEvents final : public ipc::EventSink {
 public:
  void emit(std::string_view event, std::string payload_json) override {
    std::lock_guard lock(mutex_);
    events.push_back(std::string(event) + " " + payload_json);
  }
  std::vector<std::string> events;

 private:
  std::mutex mutex_;
};

class ScanCommandsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The previous HOME is kept, if it was set, so TearDown can restore it.
    if (const char* home = std::getenv("HOME")) saved_home_ = home;
    ::setenv("HOME", home_.path().c_str(), 1);
    register_scan_commands(registry_);
  }
  void TearDown() override {
    if (saved_home_) ::setenv("HOME", saved_home_->c_str(), 1);
    (void)process_scans().begin();  // clears the flag, as the next scan's start would
  }

  Result<std::string> call(std::string_view name, std::string arguments) {
    const ipc::BoundCommand* command = registry_.find(name);
    if (command == nullptr) return Err("not bound: {}", name);
    // An unknown name gives an error result rather than a null dereference.
    return command->invoke(ipc::JsonArgs{std::move(arguments)}, ipc::CommandContext{events_});
  }

  std::optional<std::string> saved_home_;
  TempFolder home_;
  TempFolder drives_;
  ipc::Registry registry_;
  RecordingEvents events_;
};

TEST_F(ScanCommandsTest, ScanDriveRunsOnTheBlockingPoolAndSendsProgressEvents) {
  ASSERT_NE(registry_.find("scan_drive"), nullptr);
  EXPECT_EQ(registry_.find("scan_drive")->runs, ipc::Runs::kBlocking);
  EXPECT_EQ(registry_.find("cancel_scan")->runs, ipc::Runs::kTask);

  const std::filesystem::path root = drives_ / "Drive";
  // 1000 one-byte files give total_size_bytes 1000. Progress is reported every 500 files, so
  // exactly two events arrive.
  for (int i = 0; i < 1000; ++i) write_test_file(root / "f" / (std::to_string(i) + ".mp3"), "x");
  Result<std::string> reply = call("scan_drive", R"({"path":")" + root.string() + R"(","quickScan":true})");
  ASSERT_OK(reply);
  EXPECT_THAT(*reply, StartsWith(R"({"drive_name":"Drive","drive_path":")" + root.string() +
                                 R"(","total_files":1000,"total_size_bytes":1000,)"));
  ASSERT_EQ(events_.events.size(), 2u);
  EXPECT_THAT(events_.events[0], StartsWith(R"(scan-progress {"files_scanned":500,"current_path":")"));
  EXPECT_THAT(events_.events[1], StartsWith(R"(scan-progress {"files_scanned":1000,"current_path":")"));
  // The last event's current_path ends in one of the mp3 files.
  EXPECT_THAT(events_.events[1], ::testing::EndsWith(R"(.mp3","phase":"scanning"})"));
}

TEST_F(ScanCommandsTest, BadArgumentLeavesTheFlagAlone) {
  // Sets the flag first, so the test can see that a refused argument does not clear it the way a
  // started scan would.
  process_scans().cancel();
  Result<std::string> reply = call("scan_drive", "{}");
  ASSERT_FALSE(reply.has_value());
  EXPECT_THAT(reply.error(), StartsWith("invalid args `path` for command `scan_drive`"));
  EXPECT_TRUE(process_scans().cancel_flag().load());

  reply = call("scan_drive", R"({"path":7})");
  ASSERT_FALSE(reply.has_value());
  EXPECT_EQ(reply.error(),
            "invalid args `path` for command `scan_drive`: invalid type: integer `7`, expected a string");
}

TEST_F(ScanCommandsTest, CancelScanSetsTheProcessFlag) {
  Result<std::string> reply = call("cancel_scan", "{}");
  ASSERT_OK(reply);
  EXPECT_EQ(*reply, R"("Scan cancellation requested")");
  EXPECT_TRUE(process_scans().cancel_flag().load());

  // The next scan clears it and runs.
  write_test_file(drives_ / "Next" / "a.mp3", "x");
  ASSERT_OK(call("scan_drive", R"({"path":")" + (drives_ / "Next").string() + R"("})"));
  // Starting the scan cleared the flag set by cancel_scan, and the scan ran to completion.
  EXPECT_FALSE(process_scans().cancel_flag().load());
}

TEST_F(ScanCommandsTest, WalkErrorsAreTheCommandsErrors) {
  const std::string missing = (drives_ / "Missing").string();
  EXPECT_ERR(call("scan_drive", R"({"path":")" + missing + R"("})"), "Path does not exist: " + missing);
  EXPECT_ERR(call("scan_drive", R"({"path":"a\u0000b"})"), std::string("Path does not exist: a\0b", 24));
  // The failed scan created no profile database named after the missing folder.
  EXPECT_FALSE(std::filesystem::exists(home_ / ".velmaris" / "profiles" / "Missing.db"));
}

}  // namespace
}  // namespace velmaris::commands
