/*
 * Tests Updater with a FakeHttps that answers by URL and a FaultInjectingFileSystem that fails
 * chosen operations. check fills the endpoint template and reads the manifest. download fetches
 * and verifies the package without touching the executable, and install replaces the executable
 * while keeping its mode. Any signature, network or disk failure must leave the bin folder
 * byte-for-byte as before. The deadlines recorded by the fake show the time limits Updater sets.
 */
#include "updater/updater.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <map>

#include "core/fs/fault_injecting_file_system.h"
#include "support/assert_ok.h"
#include "support/temp_folder.h"
#include "updater/fake_https.h"
#include "updater/minisign.h"
#include "updater/test_signer.h"

namespace velmaris::updater {
namespace {

constexpr const char* kManifestUrl = "https://u.invalid/updater/linux-x86_64/latest.json";
constexpr const char* kPackageUrl = "https://u.invalid/velmaris-0.8.0";
const std::string kOld = "#!old velmaris 0.7.2\n";
const std::string kNew = "#!new velmaris 0.8.0, a little longer than the old one\n";

class UpdaterInstall : public ::testing::Test {
 protected:
  void SetUp() override {
    // The executable sits alone in bin, so a snapshot of bin also reveals stray staging files.
    executable_ = folder_ / "bin" / "velmaris";
    testing::write_test_file(executable_, kOld);
    // A non-default mode lets the install test show that the mode is carried over.
    std::filesystem::permissions(executable_, std::filesystem::perms(0750));
    // The package answer is set for every test; only the check test adds a manifest.
    https_.answers[kPackageUrl] = package_answer();
  }

  Updater make_updater(fs::FileSystem& file_system) {
    return Updater(UpdaterSettings{.endpoint = "https://u.invalid/updater/{{target}}-{{arch}}/latest.json",
                                   .public_key = signer_.public_key_base64(),
                                   .target = "linux",
                                   .arch = "x86_64",
                                   .current_version = "0.7.2",
                                   .executable = executable_},
                   https_, file_system);
  }

  // A minimal release: notes and pub_date stay empty.
  Release release(std::string signature) const {
    Release r;
    r.version = "0.8.0";
    r.url = kPackageUrl;
    r.signature = std::move(signature);
    return r;
  }
  static FakeHttps::Answer package_answer() { return FakeHttps::body(kNew); }

  // The folder holds the executable alone, with the old bytes.
  void expect_untouched() {
    // Any leftover temporary file or changed byte makes this map differ.
    EXPECT_EQ(testing::tree_snapshot(folder_ / "bin"),
              (std::map<std::string, std::string>{{"velmaris", "file:" + kOld}}));
  }

  testing::TempFolder folder_;
  std::filesystem::path executable_;
  FakeHttps https_;
  testing::TestSigner signer_;
};

TEST_F(UpdaterInstall, CheckFindsTheReleaseAtTheFilledEndpoint) {
  https_.answers[kManifestUrl] =
      FakeHttps::body(std::string(R"({"version":"0.8.0","platforms":{"linux-x86_64":{"url":")") + kPackageUrl +
                      R"(","signature":"c2ln"}}})");
  fs::FaultInjectingFileSystem file_system;
  Updater updater = make_updater(file_system);
  auto found = updater.check();
  ASSERT_OK(found);
  ASSERT_TRUE(found->has_value());
  EXPECT_EQ((*found)->url, kPackageUrl);
  // However the server answers, a check ends within 30 s.
  EXPECT_EQ(https_.deadlines.at(kManifestUrl), (Deadline{.base = std::chrono::seconds(30)}));

  https_.answers.erase(kManifestUrl);  // the server answers 404
  auto missing = updater.check();
  ASSERT_FALSE(missing);
  // A failed manifest request is reported as kNoValidRelease rather than as an HTTP error.
  EXPECT_EQ(missing.error(), kNoValidRelease);
}

TEST_F(UpdaterInstall, AVerifiedPackageReplacesTheExecutableKeepingItsMode) {
  fs::FaultInjectingFileSystem file_system;
  Updater updater = make_updater(file_system);
  std::vector<std::string> events;
  std::uint64_t received = 0;
  auto package =
      updater.download(release(signer_.signature_base64(kNew)),
                       DownloadEvents{.started =
                                          [&](std::optional<std::uint64_t> length) {
                                            // value_or(0) is for an unknown length; here the fake
                                            // reports the body size.
                                            events.push_back("Started " + std::to_string(length.value_or(0)));
                                          },
                                      .progress = [&](std::uint64_t chunk) { received += chunk; },
                                      .finished = [&] { events.push_back("Finished"); }});
  ASSERT_OK(package);
  EXPECT_EQ(events, (std::vector<std::string>{"Started " + std::to_string(kNew.size()), "Finished"}));
  // 30 s, plus the package's size at 50 KiB/s.
  EXPECT_EQ(https_.deadlines.at(kPackageUrl), (Deadline{.base = std::chrono::seconds(30), .bytes_per_second = 51'200}));
  EXPECT_EQ(received, kNew.size());
  EXPECT_EQ(testing::read_test_file(executable_), kOld);  // nothing installed yet

  ASSERT_OK(updater.install(std::move(*package)));
  EXPECT_EQ(testing::tree_snapshot(folder_ / "bin"),
            (std::map<std::string, std::string>{{"velmaris", "file:" + kNew}}));
  struct stat status {};
  ASSERT_EQ(::stat(executable_.c_str(), &status), 0);
  // Masking with 07777 keeps the permission and special bits and drops the file-type bits.
  EXPECT_EQ(status.st_mode & 07777, 0750u);
}

TEST_F(UpdaterInstall, EveryFailureLeavesTheExecutableAsItWas) {
  testing::TestSigner other;
  struct Case {
    const char* name;
    std::string signature;
    std::function<void(FakeHttps&, fs::FaultInjectingFileSystem&)> arrange;
    std::string error;  // empty: any text
  };
  const std::vector<Case> cases = {
      {"a changed byte",
       signer_.signature_base64(kNew.substr(0, kNew.size() - 1) + "?"),
       {},
       std::string(kVerifyFailed)},
      {"another key", other.signature_base64(kNew), {}, std::string(kOtherKey)},
      {"bad signature encoding", "not base64", {}, std::string(kInvalidEncoding)},
      {"an interrupted download", signer_.signature_base64(kNew),
       [](FakeHttps& https, fs::FaultInjectingFileSystem&) { https.answers[kPackageUrl].fail_after = 20; }, ""},
      {"a missing package", signer_.signature_base64(kNew),
       [](FakeHttps& https, fs::FaultInjectingFileSystem&) { https.answers.erase(kPackageUrl); },
       "Download request failed: status 404"},
      {"a full disk", signer_.signature_base64(kNew),
       [](FakeHttps&, fs::FaultInjectingFileSystem& file_system) { file_system.fail_nth(fs::FsOp::kWrite, 2, ENOSPC); },
       "No space left on device (os error 28)"},
      {"an unwritable folder", signer_.signature_base64(kNew),
       [](FakeHttps&, fs::FaultInjectingFileSystem& file_system) { file_system.fail_always(fs::FsOp::kOpen, EACCES); },
       "Permission denied (os error 13)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The answer is restored each pass because earlier cases may have erased or altered it.
    https_.answers[kPackageUrl] = package_answer();
    // A fresh file system per case keeps faults from carrying over.
    fs::FaultInjectingFileSystem file_system;
    if (c.arrange) c.arrange(https_, file_system);
    Updater updater = make_updater(file_system);
    // Empty DownloadEvents shows the callbacks are optional.
    auto package = updater.download(release(c.signature), {});
    ASSERT_FALSE(package);
    if (!c.error.empty()) {
      EXPECT_EQ(package.error(), c.error);
    }
    expect_untouched();
  }
}

TEST_F(UpdaterInstall, AFailedInstallKeepsTheOldFile) {
  fs::FaultInjectingFileSystem file_system;
  Updater updater = make_updater(file_system);
  auto package = updater.download(release(signer_.signature_base64(kNew)), {});
  ASSERT_OK(package);
  // The fault is armed only after the download succeeds, so it strikes during install.
  file_system.fail_always(fs::FsOp::kSync, EIO);
  Status installed = updater.install(std::move(*package));
  ASSERT_FALSE(installed);
  expect_untouched();
}

TEST_F(UpdaterInstall, NothingIsDownloadedForAnUnwritableFolder) {
  fs::FaultInjectingFileSystem file_system;
  file_system.fail_always(fs::FsOp::kOpen, EROFS);
  Updater updater = make_updater(file_system);
  auto package = updater.download(release(signer_.signature_base64(kNew)), {});
  ASSERT_FALSE(package);
  EXPECT_EQ(package.error(), "Read-only file system (os error 30)");
  // No request at all means download checks the folder is writable before fetching anything.
  EXPECT_EQ(https_.requests, 0);
}

}  // namespace
}  // namespace velmaris::updater
