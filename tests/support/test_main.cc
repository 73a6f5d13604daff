#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

// Every test process gets a fresh temporary HOME, so no test touches the real
// data folder, and no XDG_CONFIG_HOME, so the user's own settings (the
// desktop folder) play no part.
int main(int argc, char** argv) {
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
