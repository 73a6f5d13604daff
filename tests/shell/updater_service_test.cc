#include "shell/updater_service.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "core/fs/posix_file_system.h"
#include "support/assert_ok.h"
#include "support/temp_folder.h"
#include "updater/fake_https.h"
#include "updater/test_signer.h"

namespace velmaris::shell {
namespace {

constexpr const char* kManifestUrl = "https://u.invalid/linux-x86_64.json";
constexpr const char* kPackageUrl = "https://u.invalid/velmaris";
const std::string kOld = "old build";
const std::string kNew = "new build, verified";

class RecordingEvents final : public ipc::EventSink {
 public:
  void emit(std::string_view event, std::string payload) override {
    events.push_back(std::string(event) + " " + payload);
  }
  std::vector<std::string> events;
};

// Runs the service's work only when the test says so, so a download can be
// held while another call arrives.
class HeldWork {
 public:
  UpdaterService::Launch launcher() {
    return [this](std::function<void()> work) { queued_.push_back(std::move(work)); };
  }
  void run_all() {
    while (!queued_.empty()) {
      auto work = std::move(queued_.front());
      queued_.pop_front();
      work();
    }
  }

 private:
  std::deque<std::function<void()>> queued_;
};

// The answer a resolver received: the JSON text, or "error: {text}".
struct Answer {
  std::optional<std::string> text;
  ipc::Resolver resolver() {
    return [this](Result<std::string> result) { text = result ? *result : "error: " + result.error(); };
  }
};

class UpdaterServiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    executable_ = folder_ / "velmaris";
    testing::write_test_file(executable_, kOld);
    https_.answers[kManifestUrl] = updater::FakeHttps::body(nlohmann::json{
        {"version", "0.8.0"},
        {"notes", "Notes"},
        {"platforms", {{"linux-x86_64", {{"url", kPackageUrl}, {"signature", signer_.signature_base64(kNew)}}}}}}
                                                                .dump());
    https_.answers[kPackageUrl] = updater::FakeHttps::body(kNew);
  }

  testing::TestSigner signer_;
  testing::TempFolder folder_;
  std::filesystem::path executable_;
  updater::FakeHttps https_;
  RecordingEvents events_;
  HeldWork work_;
  updater::Updater updater_{updater::UpdaterSettings{.endpoint = "https://u.invalid/{{target}}-{{arch}}.json",
                                                     .public_key = signer_.public_key_base64(),
                                                     .target = "linux",
                                                     .arch = "x86_64",
                                                     .current_version = "0.7.2",
                                                     .executable = folder_ / "velmaris"},
                            https_, fs::PosixFileSystem::instance()};

  UpdaterService service_{updater_, events_, work_.launcher()};
};

TEST_F(UpdaterServiceTest, CheckHandsOutAHandleThatDownloadAndInstallTakes) {
  Answer check;
  service_.check(check.resolver());
  EXPECT_FALSE(check.text);  // the work runs off the calling thread
  work_.run_all();
  ASSERT_TRUE(check.text);
  const auto update = nlohmann::json::parse(*check.text);
  EXPECT_EQ(update["currentVersion"], "0.7.2");
  EXPECT_EQ(update["version"], "0.8.0");
  EXPECT_EQ(update["date"], nullptr);
  EXPECT_EQ(update["body"], "Notes");
  EXPECT_EQ(update["rawJson"]["version"], "0.8.0");
  const unsigned rid = update["rid"];

  Answer installed;
  service_.download_and_install(rid, installed.resolver());
  work_.run_all();
  EXPECT_EQ(installed.text, "null");
  EXPECT_EQ(testing::read_test_file(executable_), kNew);
  const std::string prefix = "updater-progress {\"rid\":" + std::to_string(rid) + ",";
  ASSERT_GE(events_.events.size(), 3u);
  EXPECT_EQ(events_.events.front(),
            prefix + "\"event\":\"Started\",\"data\":{\"contentLength\":" + std::to_string(kNew.size()) + "}}");
  EXPECT_EQ(events_.events[1], prefix + "\"event\":\"Progress\",\"data\":{\"chunkLength\":7}}");
  EXPECT_EQ(events_.events.back(), prefix + "\"event\":\"Finished\"}");
}

TEST_F(UpdaterServiceTest, HandlesOneInstallAtATimeAndOnlyAfterADownload) {
  Answer check;
  service_.check(check.resolver());
  work_.run_all();
  const unsigned rid = nlohmann::json::parse(*check.text)["rid"];

  Answer early_install;
  service_.install(rid, early_install.resolver());
  work_.run_all();
  EXPECT_EQ(early_install.text, "error: The update has not been downloaded");

  Answer first, second;
  service_.download(rid, first.resolver());  // held
  service_.download_and_install(rid, second.resolver());
  EXPECT_EQ(second.text, "error: An update is already being installed");
  work_.run_all();
  EXPECT_EQ(first.text, "null");
  EXPECT_EQ(testing::read_test_file(executable_), kOld);  // downloaded, not installed

  Answer install;
  service_.install(rid, install.resolver());
  work_.run_all();
  EXPECT_EQ(install.text, "null");
  EXPECT_EQ(testing::read_test_file(executable_), kNew);

  EXPECT_TRUE(service_.close(rid));
  Answer closed;
  service_.download(rid, closed.resolver());
  EXPECT_EQ(closed.text, "error: Update resource " + std::to_string(rid) + " not found");
}

TEST_F(UpdaterServiceTest, ClosingADownloadedUpdateRemovesItsFile) {
  Answer check;
  service_.check(check.resolver());
  work_.run_all();
  const unsigned rid = nlohmann::json::parse(*check.text)["rid"];
  Answer downloaded;
  service_.download(rid, downloaded.resolver());
  work_.run_all();
  ASSERT_EQ(downloaded.text, "null");
  EXPECT_EQ(testing::tree_snapshot(folder_.path()).size(), 2u);  // the executable and the verified package
  EXPECT_TRUE(service_.close(rid));
  EXPECT_EQ(testing::tree_snapshot(folder_.path()), (std::map<std::string, std::string>{{"velmaris", "file:" + kOld}}));
}

}  // namespace
}  // namespace velmaris::shell
