#pragma once

// A library folder and a quarantine folder side by side in a temporary
// folder, with a quarantine that works on them through a fault-injecting
// file system, a fixed clock and suffixes the test chooses.

#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "core/clock.h"
#include "core/fs/fault_injecting_file_system.h"
#include "corrupt/quarantine.h"
#include "support/temp_folder.h"

namespace velmaris::corrupt {

class QuarantineTest : public ::testing::Test {
 protected:
  QuarantineTest() { std::filesystem::create_directories(quarantine_folder_); }

  // Suffixes handed out in this order; after them "ffffffff" and on.
  void queue_suffixes(std::vector<std::string> suffixes) {
    std::lock_guard lock(suffix_mutex_);
    suffixes_.insert(suffixes_.end(), suffixes.begin(), suffixes.end());
  }

  Quarantine quarantine() {
    return Quarantine(file_system_, quarantine_folder_, clock_, [this] {
      std::lock_guard lock(suffix_mutex_);
      if (suffixes_.empty()) return std::string("ffffffff");
      std::string next = suffixes_.front();
      suffixes_.pop_front();
      return next;
    });
  }

  // A file of the library, made with `bytes`; its path as text.
  std::string library_file(const std::string& relative, const std::string& bytes = "audio") {
    const std::filesystem::path file = library_ / relative;
    testing::write_test_file(file, bytes);
    return file.string();
  }

  std::string manifest_text() const { return testing::read_test_file(quarantine_folder_ / "manifest.jsonl"); }
  std::filesystem::path manifest_path() const { return quarantine_folder_ / "manifest.jsonl"; }
  std::string in_quarantine(const std::string& name) const { return (quarantine_folder_ / name).string(); }

  testing::TempFolder temp_;
  const std::filesystem::path library_ = temp_ / "library";
  const std::filesystem::path quarantine_folder_ = temp_ / "data" / "quarantine";
  fs::FaultInjectingFileSystem file_system_;
  // 2025-03-01T14:05:09.123456+00:00
  FixedClock clock_{TimePoint(std::chrono::seconds(1740837909)) + std::chrono::microseconds(123456)};

 private:
  std::mutex suffix_mutex_;
  std::deque<std::string> suffixes_;
};

}  // namespace velmaris::corrupt
