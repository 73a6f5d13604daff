#pragma once

// A drive in a temporary folder, named GIGS, with helpers to write its
// VirtualDJ database and the files its entries name.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>

#include "support/temp_folder.h"

namespace velmaris::virtualdj {

class VirtualDjDriveTest : public ::testing::Test {
 protected:
  std::filesystem::path database() const { return drive_ / "VirtualDJ" / "database.xml"; }
  std::filesystem::path backup() const { return drive_ / "VirtualDJ" / "database.xml.bak"; }

  void write_database(const std::string& bytes) const { testing::write_test_file(database(), bytes); }
  std::string read_database() const { return testing::read_test_file(database()); }

  // A database of VirtualDJ's shape holding one song per raw FilePath value.
  static std::string database_of(std::initializer_list<std::string_view> raw_paths) {
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<VirtualDJ_Database Version=\"8.2\">\n";
    for (std::string_view path : raw_paths) text += song(path);
    return text + "</VirtualDJ_Database>\n";
  }
  static std::string song(std::string_view raw_path) {
    return " <Song FilePath=\"" + std::string(raw_path) +
           "\" FileSize=\"4033123\">\n  <Tags Author=\"A &amp; B\" />\n </Song>\n";
  }

  // Creates an empty file (and its folders).
  static void touch(const std::filesystem::path& file) { testing::write_test_file(file, ""); }

  testing::TempFolder temp_;
  const std::filesystem::path drive_ = temp_ / "GIGS";
};

}  // namespace velmaris::virtualdj
