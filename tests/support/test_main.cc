#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "core/process/exit_status_keeper.h"

// Every test process gets a fresh temporary HOME, so no test touches the real
// data folder, and no XDG_CONFIG_HOME, so the user's own settings (the
// desktop folder) play no part.
//
// A test that starts a sync starts this program again as the waiting parent
// of its rsync, as the application does with its own executable.
int main(int argc, char** argv) {
  if (const auto kept = velmaris::process::run_exit_status_keeper(argc, argv)) return *kept;
  std::string home_template =
      (std::filesystem::temp_directory_path() / "velmaris-test-home-XXXXXX").string();
  char* home = ::mkdtemp(home_template.data());
  if (home != nullptr) ::setenv("HOME", home, 1);
  ::unsetenv("XDG_CONFIG_HOME");
  ::testing::InitGoogleTest(&argc, argv);
  const int status = RUN_ALL_TESTS();
  if (home != nullptr) {
    std::error_code ignored;
    std::filesystem::remove_all(home_template, ignored);
  }
  return status;
}
