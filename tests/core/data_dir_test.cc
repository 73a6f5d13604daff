/*
 * Checks that data_dir() derives its folder from HOME. An absolute, valid UTF-8 HOME gets
 * .velmaris appended, with a trailing slash dropped. Anything else falls back to /tmp/.velmaris:
 * unset, empty, relative, or not valid UTF-8. The fixture puts HOME back after each test, and a
 * second test checks that the call only computes the path and creates nothing.
 */
#include "core/data_dir.h"

#include <cstdlib>
#include <optional>
#include <string>

#include <gtest/gtest.h>

namespace velmaris {
namespace {

// Restores HOME as it was, whatever the test set.
class DataDirTest : public testing::Test {
 protected:
  void SetUp() override {
    // An unset HOME is remembered as nullopt, so TearDown unsets it again instead of setting it to
    // an empty string.
    if (const char* home = std::getenv("HOME")) saved_home_ = home;
  }
  void TearDown() override {
    if (saved_home_) {
      ::setenv("HOME", saved_home_->c_str(), 1);
    } else {
      ::unsetenv("HOME");
    }
  }

 private:
  std::optional<std::string> saved_home_;
};

TEST_F(DataDirTest, FollowsAbsoluteUtf8HomeElseTmp) {
  struct Case {
    std::optional<std::string> home;  // nullopt: HOME unset
    std::string expected;
  };
  const Case cases[] = {
      {"/home/dj", "/home/dj/.velmaris"},
      {"/home/dj/", "/home/dj/.velmaris"},
      {"/home/Zo\xC3\xAB", "/home/Zo\xC3\xAB/.velmaris"},
      {"/", "/.velmaris"},
      {std::nullopt, "/tmp/.velmaris"},
      {"", "/tmp/.velmaris"},
      {"home/dj", "/tmp/.velmaris"},
      {".", "/tmp/.velmaris"},
      {"~", "/tmp/.velmaris"},
      {"/home/\xFF", "/tmp/.velmaris"},
      {"/home/\xC3", "/tmp/.velmaris"},
  };
  for (const Case& c : cases) {
    // The trace names the HOME value, or says it is unset, so a failing case shows which input
    // broke.
    SCOPED_TRACE(c.home ? testing::PrintToString(*c.home) : "unset");
    if (c.home) {
      ASSERT_EQ(::setenv("HOME", c.home->c_str(), 1), 0);
    } else {
      ASSERT_EQ(::unsetenv("HOME"), 0);
    }
    EXPECT_EQ(data_dir(), std::filesystem::path(c.expected));
  }
}

TEST_F(DataDirTest, DoesNotCreateTheFolder) {
  const char* home = std::getenv("HOME");
  ASSERT_NE(home, nullptr);  // the test runner gives every process a temporary HOME
  const std::filesystem::path folder = data_dir();
  EXPECT_EQ(folder, std::filesystem::path(home) / ".velmaris");
  EXPECT_FALSE(std::filesystem::exists(folder));
}

}  // namespace
}  // namespace velmaris
