#pragma once

// Shared pieces of the cleanup wizard's tests: a drive folder with its
// activity log beside it, a fixed clock in UTC, the manifest as read back,
// and free space for the survey.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/clock.h"
#include "core/fs/fault_injecting_file_system.h"
#include "drivehealth/drive_system.h"
#include "organize/wizard/undo_manifest.h"
#include "organize/wizard/wizard_actions.h"
#include "profiles/activity_log.h"
#include "support/temp_folder.h"
#include "support/utc_zone.h"

namespace velmaris::organize::testing {

using namespace std::chrono_literals;
using velmaris::testing::read_test_file;
using velmaris::testing::TempFolder;
using velmaris::testing::write_test_file;

// 2025-03-14 14:05:09 UTC.
inline const TimePoint kCallTime = TimePoint(std::chrono::sys_days(std::chrono::year(2025) / 3 / 14)) + 14h + 5min + 9s;

inline void make_folder(const std::filesystem::path& folder) { std::filesystem::create_directories(folder); }

inline std::vector<std::string> sorted(std::vector<std::string> texts) {
  std::ranges::sort(texts);
  return texts;
}

// statvfs answers of our choosing, for the survey; nothing else is read.
class SpaceOnly final : public drivehealth::DriveSystem {
 public:
  std::optional<std::uint64_t> free_bytes;

  Result<std::string> read_file(const std::string&) const override { return Err("not used"); }
  Result<std::string> real_path(const std::string&) const override { return Err("not used"); }
  Result<std::vector<std::string>> list_folder(const std::string&) const override { return Err("not used"); }
  Result<drivehealth::VolumeSpace> volume_space(const std::string&) const override {
    if (!free_bytes) return Err("Permission denied (os error 13)");
    return drivehealth::VolumeSpace{.total_bytes = 1u << 30, .free_bytes = *free_bytes};
  }
};

class WizardTest : public ::testing::Test {
 protected:
  void SetUp() override { make_folder(drive_); }

  WizardSeams seams() { return WizardSeams{file_system_, clock_, log_}; }
  std::string drive() const { return drive_.string(); }
  std::string at(const std::string& relative) const { return (drive_ / relative).string(); }

  // The manifest's entries; empty when it is missing or unreadable.
  std::vector<UndoEntry> manifest() const {
    auto parsed = parse_undo_manifest(read_test_file(drive_ / kUndoManifestName));
    return parsed ? *parsed : std::vector<UndoEntry>{};
  }

  std::vector<ActivityEntry> activity() { return profiles::read_activity_log(file_system_, log_, 100); }

  velmaris::testing::UtcZone zone_;
  TempFolder temp_;
  const std::filesystem::path drive_ = temp_ / "DJ Drive";
  const std::filesystem::path log_ = temp_ / "activity_log.json";
  fs::FaultInjectingFileSystem file_system_;
  FixedClock clock_{kCallTime};
};

}  // namespace velmaris::organize::testing
