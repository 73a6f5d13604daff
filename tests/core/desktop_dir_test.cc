/*
 * Checks how the desktop folder is found. desktop_dir_in_user_dirs parses a user-dirs text for the
 * last XDG_DESKTOP_DIR assignment, and user_dirs_file picks that file from XDG_CONFIG_HOME or
 * HOME. desktop_dir combines them through a file system, falls back to Desktop in the home folder,
 * and creates the final folder with mode 0755 when it is missing. The fixture points HOME into a
 * temporary folder, unsets XDG_CONFIG_HOME and sets umask 022, restoring all three afterwards.
 * Failing cases check both the error text and that nothing on disk changed.
 */
#include "core/desktop_dir.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/fs/fault_injecting_file_system.h"
#include "support/assert_ok.h"
#include "support/temp_folder.h"

namespace velmaris {
namespace {

TEST(DesktopDirInUserDirsTest, ReadsTheLastAssignmentInTheFormsXdgUserDirsWrites) {
  const std::filesystem::path home = "/home/dj";
  struct Case {
    const char* text;
    std::optional<std::string> expected;
  };
  // Only a double-quoted value is accepted, and it must be absolute or start with $HOME followed
  // by its end or a slash. Spaces around the equals sign, a trailing comment, trailing slashes and
  // a CR are tolerated. Backslash escapes of quote, dollar and backslash are undone, while \n
  // stays as two characters. Other variables, backticks, an escaped $HOME, two strings, an empty
  // value and a relative value all give nullopt.
  const Case cases[] = {
      {"", std::nullopt},
      {"XDG_DOWNLOAD_DIR=\"$HOME/Downloads\"\n", std::nullopt},
      {"XDG_DESKTOP_DIR=\"$HOME/Desktop\"\n", "/home/dj/Desktop"},
      {"# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\nXDG_MUSIC_DIR=\"$HOME/Musik\"\n",
       "/home/dj/Schreibtisch"},
      {"XDG_DESKTOP_DIR=\"/srv/desks/dj\"", "/srv/desks/dj"},
      {"XDG_DESKTOP_DIR=\"$HOME\"\n", "/home/dj"},
      {"XDG_DESKTOP_DIR=\"$HOME/\"\n", "/home/dj"},
      {"XDG_DESKTOP_DIR=\"$HOME/Desk/\"\r\n", "/home/dj/Desk"},
      {"  XDG_DESKTOP_DIR = \"$HOME/Spaced\"  # a comment\n", "/home/dj/Spaced"},
      {"XDG_DESKTOP_DIR=\"$HOME/My \\\"Desk\\\" \\$5 \\\\ \\n\"\n", "/home/dj/My \"Desk\" $5 \\ \\n"},
      {"XDG_DESKTOP_DIR=\"$HOME/First\"\nXDG_DESKTOP_DIR=\"/second\"\n", "/second"},
      // The last assignment counts even when it cannot be used, as in a shell.
      {"XDG_DESKTOP_DIR=\"$HOME/First\"\nXDG_DESKTOP_DIR=\"Relative\"\n", std::nullopt},
      {"# XDG_DESKTOP_DIR=\"/commented\"\n", std::nullopt},
      {"XDG_DESKTOP_DIRS=\"/other/key\"\n", std::nullopt},
      {"XDG_DESKTOP_DIR=$HOME/Unquoted\n", std::nullopt},
      {"XDG_DESKTOP_DIR=\"$HOME/Unclosed\n", std::nullopt},
      {"XDG_DESKTOP_DIR=\"$HOMEWORK/Desk\"\n", std::nullopt},
      {"XDG_DESKTOP_DIR=\"$XDG_DATA_HOME/Desk\"\n", std::nullopt},
      {"XDG_DESKTOP_DIR=\"/home/$USER/Desk\"\n", std::nullopt},
      {"XDG_DESKTOP_DIR=\"/home/`id -un`/Desk\"\n", std::nullopt},
      {"XDG_DESKTOP_DIR=\"\\$HOME/Desk\"\n", std::nullopt},
      {"XDG_DESKTOP_DIR=\"/a\" \"/b\"\n", std::nullopt},
      {"XDG_DESKTOP_DIR=\"\"\n", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(std::string(c.text)));
    const std::optional<std::filesystem::path> found = desktop_dir_in_user_dirs(c.text, home);
    if (c.expected) {
      ASSERT_TRUE(found.has_value());
      EXPECT_EQ(found->string(), *c.expected);
    } else {
      EXPECT_EQ(found, std::nullopt);
    }
  }
  // An embedded NUL makes the value unusable; the explicit length 22 keeps the NUL, the b and the
  // closing quote in the string.
  EXPECT_EQ(desktop_dir_in_user_dirs(std::string("XDG_DESKTOP_DIR=\"/a\0b\"", 22), home), std::nullopt);
}

// HOME and XDG_CONFIG_HOME point into a temporary folder and are put back as
// they were afterwards; the umask is 022 meanwhile.
class DesktopDirTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Each variable is saved before it is changed; a null getenv result is kept as nullopt so
    // TearDown unsets it rather than setting it empty.
    for (const char* name : {"HOME", "XDG_CONFIG_HOME"}) {
      const char* value = std::getenv(name);
      saved_.push_back({name, value != nullptr ? std::optional<std::string>(value) : std::nullopt});
    }
    ::setenv("HOME", home_.c_str(), 1);
    ::unsetenv("XDG_CONFIG_HOME");
    // umask returns the previous mask, which is kept for TearDown; 022 fixes the mask applied to
    // folders made here, so the 0755 check does not depend on the runner's umask.
    saved_umask_ = ::umask(022);
  }
  void TearDown() override {
    for (const auto& [name, value] : saved_) {
      if (value) {
        ::setenv(name, value->c_str(), 1);
      } else {
        ::unsetenv(name);
      }
    }
    ::umask(saved_umask_);
  }

  testing::TempFolder temp_;
  // Declared after temp_, so temp_ is already constructed when home_ is computed from it.
  const std::filesystem::path home_ = temp_ / "home";
  fs::FaultInjectingFileSystem file_system_;

 private:
  // Pairs each variable name with its value before SetUp, or nullopt when it was unset.
  std::vector<std::pair<const char*, std::optional<std::string>>> saved_;
  mode_t saved_umask_ = 0;
};

TEST_F(DesktopDirTest, TheUserDirsFileNamesTheFolderElseDesktopInHomeAndAMissingOneIsCreated) {
  const std::string in_home = (home_ / ".config" / "user-dirs.dirs").string();
  const std::string in_config_home = (temp_ / "config" / "user-dirs.dirs").string();
  struct Case {
    const char* name;
    std::optional<std::string> config_home;                  // XDG_CONFIG_HOME; none: unset
    std::vector<std::pair<std::string, std::string>> files;  // user-dirs files and their texts
    std::string expected;                                    // relative to the temporary folder
  };
  // Expected paths are relative to temp_. In the last case, writing x beneath user-dirs.dirs turns
  // the file's place into a folder, and reading it then counts as no file.
  const Case cases[] = {
      {"no file", std::nullopt, {}, "home/Desktop"},
      {"the quoted $HOME form", std::nullopt, {{in_home, "XDG_DESKTOP_DIR=\"$HOME/Bureau\"\n"}}, "home/Bureau"},
      {"an absolute path",
       std::nullopt,
       {{in_home, "XDG_DESKTOP_DIR=\"" + (temp_ / "desks/dj").string() + "\"\n"}},
       "desks/dj"},
      {"a file that names no desktop", std::nullopt, {{in_home, "XDG_MUSIC_DIR=\"$HOME/Music\"\n"}}, "home/Desktop"},
      {"XDG_CONFIG_HOME before the home folder's",
       (temp_ / "config").string(),
       {{in_home, "XDG_DESKTOP_DIR=\"$HOME/Not This\"\n"}, {in_config_home, "XDG_DESKTOP_DIR=\"$HOME/Config\"\n"}},
       "home/Config"},
      {"a relative XDG_CONFIG_HOME is not used",
       "config",
       {{in_home, "XDG_DESKTOP_DIR=\"$HOME/Home Config\"\n"}, {in_config_home, "XDG_DESKTOP_DIR=\"$HOME/No\"\n"}},
       "home/Home Config"},
      {"a folder in the file's place", std::nullopt, {{in_home + "/x", ""}}, "home/Desktop"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from fresh home, config and desks trees, so a folder made by an earlier
    // case cannot satisfy a later one.
    std::filesystem::remove_all(home_);
    std::filesystem::remove_all(temp_ / "config");
    std::filesystem::remove_all(temp_ / "desks");
    std::filesystem::create_directories(home_);
    std::filesystem::create_directories(temp_ / "desks");
    if (c.config_home) {
      ::setenv("XDG_CONFIG_HOME", c.config_home->c_str(), 1);
    } else {
      ::unsetenv("XDG_CONFIG_HOME");
    }
    for (const auto& [file, text] : c.files) testing::write_test_file(file, text);

    Result<std::filesystem::path> desktop = desktop_dir(file_system_);
    ASSERT_OK(desktop);
    EXPECT_EQ(*desktop, temp_ / c.expected);
    struct stat made {};
    ASSERT_EQ(::stat(desktop->c_str(), &made), 0);
    EXPECT_TRUE(S_ISDIR(made.st_mode));
    // Masking with 07777 keeps the permission, setuid, setgid and sticky bits, so the mode must be
    // exactly 0755.
    EXPECT_EQ(made.st_mode & 07777, 0755u);
    // Found as it is the second time.
    const int folders_made = file_system_.count(fs::FsOp::kCreateFolder);
    ASSERT_OK(desktop_dir(file_system_));
    // The count is cumulative over the fixture's file system, so it is compared with the value
    // taken just before the second call.
    EXPECT_EQ(file_system_.count(fs::FsOp::kCreateFolder), folders_made);
  }
}

TEST_F(DesktopDirTest, WhatCannotBeTheDesktopIsReportedAndLeftAsItIs) {
  std::filesystem::create_directories(home_);
  // A file where the folder belongs.
  testing::write_test_file(home_ / "Desktop", "a file");
  // A regular file at home/Desktop gives the ENOTDIR text, and the file is neither removed nor
  // replaced.
  EXPECT_ERR(desktop_dir(file_system_), "Not a directory (os error 20)");
  EXPECT_EQ(testing::read_test_file(home_ / "Desktop"), "a file");

  // A link to a folder is the folder; a dangling one is left alone.
  std::filesystem::remove(home_ / "Desktop");
  std::filesystem::create_directories(temp_ / "real desk");
  std::filesystem::create_symlink(temp_ / "real desk", home_ / "Desktop");
  Result<std::filesystem::path> linked = desktop_dir(file_system_);
  ASSERT_OK(linked);
  // desktop_dir returns the link's own path, not the folder it points to.
  EXPECT_EQ(*linked, home_ / "Desktop");
  std::filesystem::remove(temp_ / "real desk");
  // Once its target is removed the link dangles; desktop_dir reports ENOENT rather than creating a
  // folder through the link or replacing it.
  EXPECT_ERR(desktop_dir(file_system_), "No such file or directory (os error 2)");
  EXPECT_TRUE(std::filesystem::is_symlink(home_ / "Desktop"));

  // Only the desktop folder itself is made, never a missing parent.
  testing::write_test_file(home_ / ".config" / "user-dirs.dirs", "XDG_DESKTOP_DIR=\"$HOME/Gone/Desktop\"\n");
  // home/Gone does not exist, so creating Gone/Desktop fails with ENOENT instead of creating the
  // parents.
  EXPECT_ERR(desktop_dir(file_system_), "No such file or directory (os error 2)");
  EXPECT_FALSE(std::filesystem::exists(home_ / "Gone"));

  std::filesystem::create_directories(home_ / "Gone");
  // With the parent present, every create-folder call now fails, and the EACCES text is passed
  // through as the result.
  file_system_.fail_always(fs::FsOp::kCreateFolder, EACCES);
  EXPECT_ERR(desktop_dir(file_system_), "Permission denied (os error 13)");
}

TEST_F(DesktopDirTest, AnUnusableHomeReadsNoUserDirsFileUnderTmp) {
  for (const char* home : {"", "relative/home"}) {
    SCOPED_TRACE(home);
    ::setenv("HOME", home, 1);
    // An unusable HOME gives no file at all, rather than one under /tmp.
    EXPECT_EQ(user_dirs_file(), std::nullopt);
  }
  ::setenv("XDG_CONFIG_HOME", (temp_ / "config").c_str(), 1);
  // HOME is still relative here, so an absolute XDG_CONFIG_HOME alone is enough to name the file.
  EXPECT_EQ(user_dirs_file(), temp_ / "config" / "user-dirs.dirs");
}

}  // namespace
}  // namespace velmaris
